#pragma once
// The secondary window `Form2`: a small modeless window that plays one role at a time — the
// splash window during start-up, the report and help viewer, and the address-writing and
// factory-reset dialogs. Widgets only; nothing is bound to an operation.

#include <QSize>
#include <QWidget>

class QFrame;
class QKeyEvent;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace caption::app {

class Form2 : public QWidget {
  Q_OBJECT
 public:
  // A top-level window (its own title bar) even with a parent; the parent keeps it above
  // itself and deletes it.
  explicit Form2(QWidget* parent = nullptr);

  // Splash role: only the label "欢迎使用多功能字幕机" in a window of 5300 x 2000 twips,
  // without a caption; shows the window (modeless).
  void showSplash();
  // Report role: caption `title`, `text` (CR LF or a lone CR is a line break) in the
  // read-only text box `RichTextBox1` sized
  // `boxTwips` (width x height in twips, each at least 600), the window that size plus a margin;
  // the splash labels and the dialog frames hidden. Shows the window (modeless) and raises it.
  void showReport(const QString& title, const QString& text,
                  const QSize& boxTwips = QSize(8300, 8600));

  // Moves the window (with its frame) as little as needed to lie wholly on its screen's free
  // area; a window larger than that area keeps its top left corner on it.
  void keepOnScreen();

  QLabel* splashLabel() const { return splashLabel_; }    // "欢迎使用多功能字幕机"
  QLabel* loadingLabel() const { return loadingLabel_; }  // "正在加载设置，请稍候。。。"
  QPlainTextEdit* richTextBox1() const { return richTextBox1_; }
  // Address role: `Label3` "输入十进制0-62地址码：", `Text1` (reset to "0"), `Command1` "写入地址" as
  // the default button and the note `Label4` with `note`. Shows the window (modeless).
  void showAddressDialog(const QString& note);
  // Factory-reset role: the frame `Frame1` "请选择恢复出厂选项" with both boxes cleared, `Combo1` at
  // `baudIndex` and disabled, `Label5` set to `baudLabel`. Shows the window (modeless).
  void showFactoryDialog(int baudIndex, const QString& baudLabel);

  // The address-writing controls' frame and the factory-reset frame "请选择恢复出厂选项".
  QFrame* addressFrame() const { return addressFrame_; }
  QGroupBox* frame1() const { return frame1_; }
  QLabel* label3() const { return label3_; }
  QLineEdit* text1() const { return text1_; }
  QPushButton* command1() const { return command1_; }
  QLabel* label4() const { return label4_; }
  QCheckBox* check1(int i) const { return check1_[i]; }      // 0 clear power-on, 1 change rate
  QComboBox* combo1() const { return combo1_; }              // "1200".."115200"
  QLabel* label5() const { return label5_; }
  QPushButton* command2(int i) const { return command2_[i]; }  // 0 "退出", 1 "确定"
  // "关闭" under the report's text box: a report can be closed without a title bar.
  QPushButton* closeButton() const { return closeButton_; }

 protected:
  // Escape closes the report and the dialogs (not the splash window).
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void hideRoles();
  void buildAddressControls();
  void buildFactoryControls();

  QLabel* splashLabel_ = nullptr;
  QLabel* loadingLabel_ = nullptr;
  QPlainTextEdit* richTextBox1_ = nullptr;
  QFrame* addressFrame_ = nullptr;
  QGroupBox* frame1_ = nullptr;
  QLabel* label3_ = nullptr;
  QLineEdit* text1_ = nullptr;
  QPushButton* command1_ = nullptr;
  QLabel* label4_ = nullptr;
  QCheckBox* check1_[2] = {};
  QComboBox* combo1_ = nullptr;
  QLabel* label5_ = nullptr;
  QPushButton* command2_[2] = {};
  QPushButton* closeButton_ = nullptr;
};

}  // namespace caption::app

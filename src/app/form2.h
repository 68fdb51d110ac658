#pragma once
// The secondary window `Form2`: a small modeless window that plays one role at a time — the
// splash window during start-up, the report and help viewer, and (contents to come) the
// address-writing and factory-reset dialogs. Widgets only; nothing is bound to an operation.

#include <QSize>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QPlainTextEdit;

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

  QLabel* splashLabel() const { return splashLabel_; }    // "欢迎使用多功能字幕机"
  QLabel* loadingLabel() const { return loadingLabel_; }  // "正在加载设置，请稍候。。。"
  QPlainTextEdit* richTextBox1() const { return richTextBox1_; }
  // The address-writing controls' frame and the factory-reset frame "请选择恢复出厂选项";
  // hidden and empty for now.
  QFrame* addressFrame() const { return addressFrame_; }
  QGroupBox* frame1() const { return frame1_; }

 private:
  void hideRoles();

  QLabel* splashLabel_ = nullptr;
  QLabel* loadingLabel_ = nullptr;
  QPlainTextEdit* richTextBox1_ = nullptr;
  QFrame* addressFrame_ = nullptr;
  QGroupBox* frame1_ = nullptr;
};

}  // namespace caption::app

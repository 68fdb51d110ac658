#pragma once
// The main window's widgets: every control at its place, with its caption, and nothing bound
// to an operation yet. Controls are reached through accessors named after them (`Command25(1)`
// is command25(1)); an index outside a control array throws std::out_of_range.
// Places are given in twips and converted with px(). The window is 12000 x 7900 twips with its
// frame; the client area is that less a classic fixed frame (kFrameWidthTwips x
// kFrameHeightTwips): 11880 x 7450 twips (792 x 497 logical pixels).

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPointer>
#include <QWidget>
#include <array>

#include "app/station_look.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStyle;
class QTreeWidget;

namespace caption::app {

class RoundedShape;
class LineShape;

// A classic fixed single frame: 4 px borders and a 22 px title bar (in twips).
inline constexpr int kFrameWidthTwips = 120;
inline constexpr int kFrameHeightTwips = 450;

// The language of Qt's own texts in the windows (the standard buttons of message boxes, the file
// dialogs): Chinese, as the window's own texts are, in every locale. Call after the command line
// is read (its help and errors follow the locale). False when Qt's translations
// (qt6-translations-l10n) are not installed: those texts stay English.
bool useStationLanguage();
// Background of the window and of the layout row (a light neutral grey).
QColor inactiveBorderColor();
// Background of the open other-functions panel.
QColor inactiveTitleBarColor();

class MainWindow : public QWidget {
  Q_OBJECT
 public:
  explicit MainWindow(QWidget* parent = nullptr);

  // ---- top rows ----
  QPushButton* command11(int i) const { return command11_.at(i); }  // 0..2
  QPushButton* command5() const { return command5_; }
  QPushButton* command8() const { return command8_; }
  QGroupBox* frame2() const { return frame2_; }
  QRadioButton* option2(int i) const { return option2_.at(i); }  // 0..2
  QLineEdit* text1() const { return text1_; }
  QPushButton* command4() const { return command4_; }
  QCheckBox* check1() const { return check1_; }

  // ---- the text panel Frame4 and its layout row Frame7 ----
  QGroupBox* frame4() const { return frame4_; }
  QPlainTextEdit* richTextBox1() const { return richTextBox1_; }
  QLineEdit* text18() const { return text18_; }
  QLabel* autoCloseLabel() const { return autoCloseLabel_; }  // "秒后自动关闭"
  QCheckBox* check5() const { return check5_; }
  QFrame* frame7() const { return frame7_; }
  // The captions of the layout row, 0..4: "行距", "水平偏移", "垂直位置", "亮度", "背景".
  QLabel* frame7Label(int i) const { return frame7Labels_.at(i); }
  QComboBox* combo5() const { return combo5_; }
  QLineEdit* text4() const { return text4_; }
  QLineEdit* text21() const { return text21_; }
  QComboBox* combo26() const { return combo26_; }
  QComboBox* combo21() const { return combo21_; }
  QPushButton* command25(int i) const { return command25_.at(i); }  // 0..1

  // ---- the other panels (empty for now) ----
  QGroupBox* frame12() const { return frame12_; }
  QGroupBox* frame8() const { return frame8_; }
  QGroupBox* frame15() const { return frame15_; }

  // ---- the scroll-parameter panel Frame15 (scroll_params_panel.cpp) ----
  QLabel* label12(int i) const { return label12_.at(i); }    // 0..10; 8 and 10 hidden
  QComboBox* combo7(int i) const { return combo7_.at(i); }   // 0..8; 7 and 8 hidden
  QLineEdit* text16() const { return text16_; }              // "滚动垂直位置"
  QLineEdit* text17() const { return text17_; }              // "循环间歇时间(秒)"
  QCheckBox* check6() const { return check6_; }              // "保存"
  QPushButton* command45() const { return command45_; }      // "设置"
  QPushButton* command10() const { return command10_; }      // "返回"

  // ---- the device-list panel Frame13 ----
  QGroupBox* frame13() const { return frame13_; }
  QTreeWidget* listView1() const { return listView1_; }
  QLabel* label4() const { return label4_; }
  QLabel* label6() const { return label6_; }
  QLineEdit* text8(int i) const { return text8_.at(i); }  // 0..1
  QPushButton* command19() const { return command19_; }
  QPushButton* command22() const { return command22_; }
  QPushButton* command23() const { return command23_; }
  QGroupBox* frame9() const { return frame9_; }
  QLabel* label25() const { return label25_; }
  QPushButton* command28() const { return command28_; }
  // The service controls beyond the right edge of the window, reached with the keyboard focus:
  // `Command18` "下载字库", `Command16` and its kind list `Combo6` "0".."4".
  QPushButton* command18() const { return command18_; }
  QPushButton* command16() const { return command16_; }
  QComboBox* combo6() const { return combo6_; }

  // ---- the other-functions panel Frame1 ----
  QFrame* frame1() const { return frame1_; }
  QFrame* frame3(int i) const { return frame3_.at(i); }          // 0..3
  RoundedShape* shape1(int i) const { return shape1_.at(i); }    // 0..3
  QLabel* label2(int i) const { return label2_.at(i); }          // 0..20
  QLabel* label19() const { return label19_; }
  RoundedShape* shape3() const { return shape3_; }
  LineShape* line3() const { return line3_; }
  LineShape* line5() const { return line5_; }

  // ---- notice box, other-functions toggle ----
  QLabel* text11() const { return text11_; }
  QLabel* label8() const { return label8_; }
  RoundedShape* shape2() const { return shape2_; }

  // ---- pop-up selectors (hidden combo boxes) ----
  QComboBox* combo1() const { return combo1_; }    // "关闭", "COM1".."COM12"
  QComboBox* combo2() const { return combo2_; }    // "1200".."115200"
  QComboBox* combo8() const { return combo8_; }    // the seven send-mode names
  QComboBox* combo20() const { return combo20_; }  // the 18 display-item choices

  // Enables `combo`, lays it as a zero-high strip along the bottom edge of `anchor` (any widget
  // on screen; the strip is as wide as the anchor, or as the longest entry if wider) and opens
  // its drop-down list, which so drops from the anchor. The combo box shows nothing of itself; when the list closes (a
  // pick or a click elsewhere) it is hidden again. A pick emits the combo's `activated` as
  // usual. Nothing happens for a combo without entries or a null argument.
  void popUp(QComboBox* combo, QWidget* anchor);

  // Other-functions item `Label2(i)`, i 0..20: red text when `on`, else the palette's
  // button-text colour. Throws std::out_of_range for another i.
  void setItemHighlighted(int i, bool on);
  bool itemHighlighted(int i) const;

  // The notice box `Text11`: a line break followed by `text`, shown on top of the other
  // controls; hideNotice hides it (its text stays).
  void setNotice(const QString& text);
  void hideNotice();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildTopRow();
  void buildTextPanel();
  void buildLayoutRow();
  void buildOtherPanels();
  void buildScrollParamsPanel();
  void buildDeviceListPanel();
  void buildDeviceListEditRow();
  void buildOtherFunctionsPanel();
  void buildToggleAndNotice();
  void buildSelectors();

  std::array<QPushButton*, 3> command11_{};
  QPushButton* command5_ = nullptr;
  QPushButton* command8_ = nullptr;
  QGroupBox* frame2_ = nullptr;
  std::array<QRadioButton*, 3> option2_{};
  QLineEdit* text1_ = nullptr;
  QPushButton* command4_ = nullptr;
  QCheckBox* check1_ = nullptr;

  QGroupBox* frame4_ = nullptr;
  QPlainTextEdit* richTextBox1_ = nullptr;
  QLineEdit* text18_ = nullptr;
  QLabel* autoCloseLabel_ = nullptr;
  QCheckBox* check5_ = nullptr;
  QFrame* frame7_ = nullptr;
  std::array<QLabel*, 5> frame7Labels_{};
  QComboBox* combo5_ = nullptr;
  QLineEdit* text4_ = nullptr;
  QLineEdit* text21_ = nullptr;
  QComboBox* combo26_ = nullptr;
  QComboBox* combo21_ = nullptr;
  std::array<QPushButton*, 2> command25_{};

  QGroupBox* frame12_ = nullptr;
  QGroupBox* frame8_ = nullptr;
  QGroupBox* frame15_ = nullptr;
  std::array<QLabel*, 11> label12_{};
  std::array<QComboBox*, 9> combo7_{};
  QLineEdit* text16_ = nullptr;
  QLineEdit* text17_ = nullptr;
  QCheckBox* check6_ = nullptr;
  QPushButton* command45_ = nullptr;
  QPushButton* command10_ = nullptr;

  QGroupBox* frame13_ = nullptr;
  QTreeWidget* listView1_ = nullptr;
  QLabel* label4_ = nullptr;
  QLabel* label6_ = nullptr;
  std::array<QLineEdit*, 2> text8_{};
  QPushButton* command19_ = nullptr;
  QPushButton* command22_ = nullptr;
  QPushButton* command23_ = nullptr;
  QGroupBox* frame9_ = nullptr;
  QLabel* label25_ = nullptr;
  QPushButton* command28_ = nullptr;
  QPushButton* command18_ = nullptr;
  QPushButton* command16_ = nullptr;
  QComboBox* combo6_ = nullptr;

  QFrame* frame1_ = nullptr;
  std::array<QFrame*, 4> frame3_{};
  std::array<RoundedShape*, 4> shape1_{};
  std::array<QLabel*, 21> label2_{};
  QLabel* label19_ = nullptr;
  RoundedShape* shape3_ = nullptr;
  LineShape* line3_ = nullptr;
  LineShape* line5_ = nullptr;

  QLabel* text11_ = nullptr;
  QLabel* label8_ = nullptr;
  RoundedShape* shape2_ = nullptr;

  QComboBox* combo1_ = nullptr;
  QComboBox* combo2_ = nullptr;
  QComboBox* combo8_ = nullptr;
  QComboBox* combo20_ = nullptr;
  // Popped-up combo boxes by their list's window, to hide each again when its list closes.
  QHash<QObject*, QPointer<QComboBox>> popupOwners_;
  QStyle* dropDownStyle_ = nullptr;  // lists drop below their box
};

}  // namespace caption::app

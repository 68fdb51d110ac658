#pragma once
// The controls of the static picture panel `Frame12` (send modes 4 and 5): the picture-text
// editor, the horizontal/vertical options, the rendering settings `Frame11`, the picture
// parameters `Frame14`, the download block `Frame10`, the character download and the display
// time. Built into the main window's Frame12; also holds the work surface `Picture1` and the
// file dialog the picture download asks.

#include <QString>
#include <array>
#include <functional>

#include "picture/work_surface.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace caption::app {

class PicturePanelWidgets {
 public:
  // Builds the controls into `frame12` (which owns them).
  explicit PicturePanelWidgets(QGroupBox* frame12);

  QPlainTextEdit* richTextBox4() const { return richTextBox4_; }
  QRadioButton* option5(int i) const { return option5_.at(i); }  // 0 "文字横排", 1 "文字纵排"
  QGroupBox* frame11() const { return frame11_; }
  QComboBox* combo16() const { return combo16_; }  // "字体"
  QLineEdit* text12() const { return text12_; }    // "字符点阵"
  QComboBox* combo4() const { return combo4_; }    // "行距"
  QComboBox* combo15() const { return combo15_; }  // "字符垂直调整"
  QComboBox* combo17() const { return combo17_; }  // "增高"
  QCheckBox* check4() const { return check4_; }    // "粗体"
  QPushButton* command31() const { return command31_; }  // "<< 字符下载"
  QGroupBox* frame14() const { return frame14_; }
  QLineEdit* text22() const { return text22_; }    // "水平偏移"
  QLineEdit* text9() const { return text9_; }      // "垂直位移"
  QComboBox* combo27() const { return combo27_; }  // "亮度"
  QComboBox* combo13() const { return combo13_; }  // "背景"
  QPushButton* command14() const { return command14_; }  // "修改参数"
  QGroupBox* frame10() const { return frame10_; }
  QLineEdit* text5() const { return text5_; }      // "图片高度"
  QLineEdit* text23() const { return text23_; }    // "灰度调整"
  QPushButton* command30() const { return command30_; }  // "图片下载"
  QLineEdit* text15() const { return text15_; }    // "显示时间" .. "秒"

  // `Picture1`, the off-screen work surface of the picture sends.
  WorkSurface Picture1;
  // The open-file dialog (start directory, filter -> path, empty when cancelled). A modal
  // QFileDialog over the main window unless replaced (tests answer it themselves).
  std::function<QString(const QString& startDir, const QString& filter)> pickFile;

 private:
  void buildEditorColumn(QGroupBox* frame12);
  void buildRenderSettings(QGroupBox* frame12);
  void buildPictureSettings(QGroupBox* frame12);

  QPlainTextEdit* richTextBox4_ = nullptr;
  std::array<QRadioButton*, 2> option5_{};
  QGroupBox* frame11_ = nullptr;
  QComboBox* combo16_ = nullptr;
  QLineEdit* text12_ = nullptr;
  QComboBox* combo4_ = nullptr;
  QComboBox* combo15_ = nullptr;
  QComboBox* combo17_ = nullptr;
  QCheckBox* check4_ = nullptr;
  QPushButton* command31_ = nullptr;
  QGroupBox* frame14_ = nullptr;
  QLineEdit* text22_ = nullptr;
  QLineEdit* text9_ = nullptr;
  QComboBox* combo27_ = nullptr;
  QComboBox* combo13_ = nullptr;
  QPushButton* command14_ = nullptr;
  QGroupBox* frame10_ = nullptr;
  QLineEdit* text5_ = nullptr;
  QLineEdit* text23_ = nullptr;
  QPushButton* command30_ = nullptr;
  QLineEdit* text15_ = nullptr;
};

}  // namespace caption::app

#pragma once
// The controls of the QR code and logo panel `Frame8` (send mode 6): the caption and content
// `Frame18`, the timing and picture settings `Frame17` with the two sends, and the picture
// parameters `Frame16` with "单独修改以上参数". Built into the main window's Frame8; also holds the
// work surface and the file dialog of the logo send.

#include <QString>
#include <array>
#include <functional>

#include "picture/work_surface.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace caption::app {

class QrPanelWidgets {
 public:
  // Builds the controls into `frame8` (which owns them).
  explicit QrPanelWidgets(QGroupBox* frame8);

  QGroupBox* frame18() const { return frame18_; }
  QComboBox* combo12() const { return combo12_; }          // "字体"
  QPlainTextEdit* text26() const { return text26_; }       // "二维码图片上方添加的文字"
  QLineEdit* text7() const { return text7_; }              // "文字大小"
  QPlainTextEdit* text27() const { return text27_; }       // "二维码的文字信息或链接网址"
  QGroupBox* frame17() const { return frame17_; }
  QLineEdit* text24(int i) const { return text24_.at(static_cast<size_t>(i)); }  // 0 height, 1 gray, 2 N, 3 M
  QPushButton* command1(int i) const { return command1_.at(static_cast<size_t>(i)); }  // 0 logo, 1 QR code
  QGroupBox* frame16() const { return frame16_; }
  QLineEdit* text14(int i) const { return text14_.at(static_cast<size_t>(i)); }  // 0 horizontal, 1 vertical
  QComboBox* combo10() const { return combo10_; }          // "图片亮度"
  QComboBox* combo11() const { return combo11_; }          // "图片背景"
  QPushButton* command2() const { return command2_; }      // "单独修改以上参数"

  // The work surface of the QR code and logo sends.
  WorkSurface Picture1;
  // The open-file dialog of the logo send (start directory, filter -> path; empty: cancelled).
  std::function<QString(const QString& startDir, const QString& filter)> pickFile;

 private:
  void buildContent(QGroupBox* frame8);
  void buildTiming(QGroupBox* frame8);
  void buildParams(QGroupBox* frame8);

  QGroupBox* frame18_ = nullptr;
  QComboBox* combo12_ = nullptr;
  QPlainTextEdit* text26_ = nullptr;
  QLineEdit* text7_ = nullptr;
  QPlainTextEdit* text27_ = nullptr;
  QGroupBox* frame17_ = nullptr;
  std::array<QLineEdit*, 4> text24_{};
  std::array<QPushButton*, 2> command1_{};
  QGroupBox* frame16_ = nullptr;
  std::array<QLineEdit*, 2> text14_{};
  QComboBox* combo10_ = nullptr;
  QComboBox* combo11_ = nullptr;
  QPushButton* command2_ = nullptr;
};

}  // namespace caption::app

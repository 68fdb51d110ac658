// The controls of the static picture panel Frame12, at their places (twips inside the panel,
// which is 11700 x 2680): the editor column on the left, the rendering settings in the middle,
// the picture parameters and the download block on the right.

#include "app/main/picture_panel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/twips.h"
#include "app/widget_helpers.h"
#include "window_model/picture_panel.h"

namespace caption::app {

// Builds the three columns, then sets the default file chooser. pickFile is a member that the
// download handlers pass on, so another chooser can be put in its place. The default returns an
// empty string when the user cancels, and looks up the parent window at the time of the call.
PicturePanelWidgets::PicturePanelWidgets(QGroupBox* frame12) {
  buildEditorColumn(frame12);
  buildRenderSettings(frame12);
  buildPictureSettings(frame12);
  pickFile = [frame12](const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileName(frame12->window(), QString(), startDir, filter);
  };
}

void PicturePanelWidgets::buildEditorColumn(QGroupBox* frame12) {
  richTextBox4_ = placed<QPlainTextEdit>(frame12, "RichTextBox4", rectTw(120, 300, 3600, 1860));
  // Tab moves the focus to the next control instead of typing a tab character into the text.
  richTextBox4_->setTabChangesFocus(true);
  // Wrapping at the widget's width is what renderPicturePanel relies on when it derives
  // `Text13Width` from the viewport.
  richTextBox4_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // The texts and choices set in these build methods are starting values. No handler is connected
  // yet, and the first renderPicturePanel replaces them with the model's where the two differ.
  richTextBox4_->setPlainText(QStringLiteral("欢迎使用多功能彩色滚动字幕机。"));
  option5_.at(0) = placed<QRadioButton>(frame12, "Option5_0", rectTw(120, 2250, 1080, 285), QStringLiteral("文字横排"));
  option5_.at(1) = placed<QRadioButton>(frame12, "Option5_1", rectTw(1200, 2250, 1080, 285), QStringLiteral("文字纵排"));
  option5_.at(0)->setChecked(true);
  caption(frame12, 2280, 2250, 840, QStringLiteral("显示时间"));
  text15_ = numberBox(frame12, "Text15", 3150, 2235, 420, QStringLiteral("0"));
  placed<QLabel>(frame12, "Caption", rectTw(3600, 2250, 210, 285), QStringLiteral("秒"));  // clear of Frame11
}

void PicturePanelWidgets::buildRenderSettings(QGroupBox* frame12) {
  // Starts 30 twips after the seconds caption, which ends at 3600 + 210 = 3810, and ends at 3840 +
  // 3900 = 7740, 120 before the right column. Places of the controls inside count from this
  // frame's corner: a left of 660 lies at 3840 + 660 = 4500 in Frame12.
  frame11_ = placed<QGroupBox>(frame12, "Frame11", rectTw(3840, 180, 3900, 2400), QStringLiteral("字符设置"));
  caption(frame11_, 60, 300, 540, QStringLiteral("字体"));
  combo16_ = placed<QComboBox>(frame11_, "Combo16", rectTw(660, 300, 3120, 315));
  caption(frame11_, 60, 720, 900, QStringLiteral("字符点阵"));
  text12_ = numberBox(frame11_, "Text12", 1020, 720, 600, QStringLiteral("32"));
  caption(frame11_, 1680, 720, 600, QStringLiteral("行距"));
  // The model keeps the index of the picked entry, so reordering the entries changes what a stored
  // number means. This holds for the other selectors too.
  combo4_ = selector(frame11_, "Combo4", rectTw(2340, 720, 720, 315), lineSpacingEntries(), 5);
  caption(frame11_, 60, 1140, 1380, QStringLiteral("字符垂直调整"));
  combo15_ = selector(frame11_, "Combo15", rectTw(1500, 1140, 1200, 315), verticalAdjustEntries(), 60);
  caption(frame11_, 60, 1560, 540, QStringLiteral("增高"));
  combo17_ = selector(frame11_, "Combo17", rectTw(660, 1560, 960, 315), extraRowEntries(), 0);
  check4_ = placed<QCheckBox>(frame11_, "Check4", rectTw(1800, 1560, 900, 315), QStringLiteral("粗体"));
  check4_->setChecked(true);
  command31_ = placed<QPushButton>(frame11_, "Command31", rectTw(120, 1920, 1680, 375), QStringLiteral("<< 字符下载"));
}

void PicturePanelWidgets::buildPictureSettings(QGroupBox* frame12) {
  // The right column ends at 7860 + 3780 = 11640, inside the panel's 11700.
  frame14_ = placed<QGroupBox>(frame12, "Frame14", rectTw(7860, 180, 3780, 1380), QStringLiteral("图片参数"));
  caption(frame14_, 60, 300, 900, QStringLiteral("水平偏移"));
  text22_ = numberBox(frame14_, "Text22", 1000, 300, 600, QStringLiteral("1"));
  caption(frame14_, 1620, 300, 900, QStringLiteral("垂直位移"));
  text9_ = numberBox(frame14_, "Text9", 2580, 300, 600, QStringLiteral("470"));
  caption(frame14_, 60, 660, 540, QStringLiteral("亮度"));
  combo27_ = selector(frame14_, "Combo27", rectTw(660, 660, 1560, 315), brightnessEntries(), 1);
  caption(frame14_, 60, 1000, 540, QStringLiteral("背景"));
  combo13_ = selector(frame14_, "Combo13", rectTw(660, 1000, 1620, 315), backgroundEntries(), 6);
  command14_ = placed<QPushButton>(frame14_, "Command14", rectTw(2400, 960, 1260, 375), QStringLiteral("修改参数"));

  // Frame14 ends at 180 + 1380 = 1560, which leaves a gap of 60 above this frame. Its own bottom,
  // 1620 + 960 = 2580, is level with Frame11's, 180 + 2400.
  frame10_ = placed<QGroupBox>(frame12, "Frame10", rectTw(7860, 1620, 3780, 960), QStringLiteral("图片下载"));
  caption(frame10_, 60, 300, 900, QStringLiteral("图片高度"));
  text5_ = numberBox(frame10_, "Text5", 1000, 300, 600, QStringLiteral("96"));
  caption(frame10_, 1620, 300, 900, QStringLiteral("灰度调整"));
  text23_ = numberBox(frame10_, "Text23", 2580, 300, 600, QStringLiteral("50"));
  // The button's bottom, 630 + 300 = 930, leaves 30 twips to the frame's edge, so a taller button
  // needs a taller frame.
  command30_ = placed<QPushButton>(frame10_, "Command30", rectTw(1000, 630, 1500, 300), QStringLiteral("图片下载"));
}

}  // namespace caption::app

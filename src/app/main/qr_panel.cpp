// The controls of the QR code and logo panel Frame8, at their places (twips inside the panel,
// which is 11700 x 2680): the caption and QR text on the left, the timing, picture settings and
// the two sends in the middle, the picture parameters on the right.

#include "app/main/qr_panel.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/twips.h"
#include "app/widget_helpers.h"
#include "window_model/picture_panel.h"

namespace caption::app {

// The three build steps fill separate group boxes side by side. In twips they span 120 to 5400,
// 5520 to 8400 and 8520 to 11640, which leaves gaps of 120 and stays inside the panel's 11700.
QrPanelWidgets::QrPanelWidgets(QGroupBox* frame8) {
  buildContent(frame8);
  buildTiming(frame8);
  buildParams(frame8);
  // Captures frame8, not this, and looks up its window when called, so the dialog belongs to the
  // window the panel is in at that time. A cancelled dialog returns a null string.
  pickFile = [frame8](const QString& startDir, const QString& filter) {
    return QFileDialog::getOpenFileName(frame8->window(), QString(), startDir, filter);
  };
}

void QrPanelWidgets::buildContent(QGroupBox* frame8) {
  frame18_ = placed<QGroupBox>(frame8, "Frame18", rectTw(120, 270, 5280, 2360), QStringLiteral("二维码信息"));
  caption(frame18_, 60, 300, 540, QStringLiteral("字体"));
  combo12_ = placed<QComboBox>(frame18_, "Combo12", rectTw(660, 300, 2700, 315));
  caption(frame18_, 3420, 300, 900, QStringLiteral("文字大小"));
  text7_ = numberBox(frame18_, "Text7", 4380, 300, 780, QStringLiteral("16"));
  caption(frame18_, 60, 660, 5100, QStringLiteral("二维码图片上方添加的文字"), Qt::AlignLeft);
  text26_ = placed<QPlainTextEdit>(frame18_, "Text26", rectTw(60, 960, 5100, 600));
  // Without this, Tab would type a tab character into the text instead of moving on to the next
  // control.
  text26_->setTabChangesFocus(true);
  // Wrapping at the widget's width is what makes the viewport width a true measure of the line
  // length; renderQrPanel passes that width to the model as Text26Width.
  text26_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  caption(frame18_, 60, 1600, 5100, QStringLiteral("二维码的文字信息或链接网址"), Qt::AlignLeft);
  text27_ = placed<QPlainTextEdit>(frame18_, "Text27", rectTw(60, 1900, 5100, 420));
  text27_->setTabChangesFocus(true);
  text27_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

void QrPanelWidgets::buildTiming(QGroupBox* frame8) {
  frame17_ = placed<QGroupBox>(frame8, "Frame17", rectTw(5520, 270, 2880, 2360), QStringLiteral("图片设置"));
  caption(frame17_, 60, 300, 240, QStringLiteral("隔"));
  // The indices follow the model's Text24 array, not the order on the screen: the top row holds 2
  // and 3, the rows below 0 and 1. Renumbering them would tie a box to another field and rule.
  text24_.at(2) = numberBox(frame17_, "Text24_2", 320, 300, 480, QStringLiteral("0"));
  caption(frame17_, 820, 300, 660, QStringLiteral("秒显示"), Qt::AlignLeft);
  text24_.at(3) = numberBox(frame17_, "Text24_3", 1480, 300, 480, QStringLiteral("20"));
  caption(frame17_, 1980, 300, 840, QStringLiteral("秒二维码"), Qt::AlignLeft);
  caption(frame17_, 60, 700, 1020, QStringLiteral("图片高度"));
  text24_.at(0) = numberBox(frame17_, "Text24_0", 1140, 700, 720, QStringLiteral("96"));
  caption(frame17_, 60, 1100, 1020, QStringLiteral("灰度阀值"));
  text24_.at(1) = numberBox(frame17_, "Text24_1", 1140, 1100, 720, QStringLiteral("650"));
  // Index 1 stands above index 0. buildQrPanel connects by index, 1 to QrCodeDownload and 0 to
  // LogoDownload, so the numbers must stay with their captions.
  command1_.at(1) = placed<QPushButton>(frame17_, "Command1_1", rectTw(120, 1500, 2640, 375), QStringLiteral("生成二维码并下载"));
  command1_.at(0) = placed<QPushButton>(frame17_, "Command1_0", rectTw(120, 1950, 2640, 375), QStringLiteral("台标图片下载"));
}

void QrPanelWidgets::buildParams(QGroupBox* frame8) {
  frame16_ = placed<QGroupBox>(frame8, "Frame16", rectTw(8520, 270, 3120, 2360), QStringLiteral("图片参数"));
  caption(frame16_, 60, 300, 900, QStringLiteral("水平偏移"));
  // The number given here is only a starting text, since buildQrPanel renders the model's values
  // over it as soon as the panel is made.
  text14_.at(0) = numberBox(frame16_, "Text14_0", 1020, 300, 720, QStringLiteral("720"));
  caption(frame16_, 60, 700, 900, QStringLiteral("垂直偏移"));
  text14_.at(1) = numberBox(frame16_, "Text14_1", 1020, 700, 720, QStringLiteral("470"));
  caption(frame16_, 60, 1100, 900, QStringLiteral("图片亮度"));
  // The model keeps the chosen position, not the text, so the order of the entries carries the
  // meaning of Combo10.
  combo10_ = selector(frame16_, "Combo10", rectTw(1020, 1100, 1980, 315), brightnessEntries(), 4);
  caption(frame16_, 60, 1500, 900, QStringLiteral("图片背景"));
  combo11_ = selector(frame16_, "Combo11", rectTw(1020, 1500, 1980, 315), backgroundEntries(), 7);
  command2_ = placed<QPushButton>(frame16_, "Command2_0", rectTw(120, 1950, 2880, 375), QStringLiteral("单独修改以上参数"));
}

}  // namespace caption::app

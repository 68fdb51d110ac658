// The text panel Frame4 (message editor, auto-close time, power-on check box, the static-text
// layout row Frame7), the send buttons over its right end, and the other editing panels.

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/main/main_window.h"
#include "app/twips.h"
#include "app/widget_helpers.h"

namespace caption::app {

namespace {

// A caption of the layout row, vertically centred on its control.
QLabel* rowLabel(QWidget* parent, const char* name, int left, int width, const QString& text) {
  auto* label = placed<QLabel>(parent, name, rectTw(left, 60, width, 315), text);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return label;
}

}  // namespace

void MainWindow::buildTextPanel() {
  frame4_ = placed<QGroupBox>(this, "Frame4", rectTw(120, 1020, 11700, 2415),
                              QStringLiteral("滚动界面"));

  // The editor as the scrolling modes size it (9000 x 1920); the static modes shrink it.
  richTextBox1_ = placed<QPlainTextEdit>(frame4_, "RichTextBox1_0", rectTw(120, 360, 9000, 1920));
  richTextBox1_->setTabChangesFocus(true);  // a tab is no character a device shows
  richTextBox1_->setFont(stationFont());
  richTextBox1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);

  // Right of the editor, above the send buttons: the auto-close time and the power-on box.
  text18_ = placed<QLineEdit>(frame4_, "Text18", rectTw(9480, 195, 600, 285), QStringLiteral("0"));
  text18_->setAlignment(Qt::AlignCenter);
  autoCloseLabel_ = placed<QLabel>(frame4_, "AutoCloseLabel", rectTw(10140, 210, 1440, 255),
                                   QStringLiteral("秒后自动关闭"));
  check5_ = placed<QCheckBox>(frame4_, "Check5", rectTw(9480, 525, 2160, 255),
                              QStringLiteral("并保存为开机信息"));

  buildLayoutRow();

  // The send buttons belong to the window and lie over Frame4's right end, at the places of
  // the scrolling modes.
  command25_.at(0) = placed<QPushButton>(this, "Command25_0", rectTw(9600, 2400, 2000, 600),
                                         QStringLiteral("刷新发送"));
  command25_.at(1) = placed<QPushButton>(this, "Command25_1", rectTw(9600, 1800, 2000, 500),
                                         QStringLiteral("追加发送"));
}

void MainWindow::buildLayoutRow() {
  // Borderless, in the editor's lower part; shown only in the static-text modes.
  frame7_ = placed<QFrame>(frame4_, "Frame7", rectTw(50, 1800, 7860, 495));
  frame7_->setFrameStyle(QFrame::NoFrame);
  QPalette pal = frame7_->palette();
  pal.setColor(QPalette::Window, inactiveBorderColor());
  frame7_->setPalette(pal);
  frame7_->setAutoFillBackground(true);

  frame7Labels_.at(0) = rowLabel(frame7_, "Label_Spacing", 0, 390, QStringLiteral("行距"));
  combo5_ = placed<QComboBox>(frame7_, "Combo5", rectTw(420, 60, 600, 315));
  for (int i = 0; i <= 16; ++i) combo5_->addItem(QString::number(i));
  combo5_->setCurrentIndex(5);

  frame7Labels_.at(1) = rowLabel(frame7_, "Label_Offset", 1080, 810, QStringLiteral("水平偏移"));
  text4_ = placed<QLineEdit>(frame7_, "Text4", rectTw(1920, 60, 450, 315), QStringLiteral("0"));

  frame7Labels_.at(2) = rowLabel(frame7_, "Label_Position", 2400, 810, QStringLiteral("垂直位置"));
  text21_ = placed<QLineEdit>(frame7_, "Text21", rectTw(3240, 60, 450, 315), QStringLiteral("0"));

  frame7Labels_.at(3) = rowLabel(frame7_, "Label_Brightness", 3750, 450, QStringLiteral("亮度"));
  combo26_ = placed<QComboBox>(frame7_, "Combo26", rectTw(4230, 60, 1290, 315));
  combo26_->addItems({QStringLiteral("⒈字符最亮"), QStringLiteral("⒉字符较亮"),
                      QStringLiteral("⒊字符较暗"), QStringLiteral("⒋字符最暗"),
                      QStringLiteral("⒌黑色字符")});
  combo26_->setCurrentIndex(0);

  // The background list takes the rest of the row: its longest entry, "⒎无背景全透明", whole.
  frame7Labels_.at(4) = rowLabel(frame7_, "Label_Background", 5580, 450, QStringLiteral("背景"));
  combo21_ = placed<QComboBox>(frame7_, "Combo21", rectTw(6060, 60, 1800, 315));
  combo21_->addItems({QStringLiteral("⒈灰透明背景A"), QStringLiteral("⒉灰透明背景B"),
                      QStringLiteral("⒊灰透明背景C"), QStringLiteral("⒋灰透明背景D"),
                      QStringLiteral("⒌黑背景覆盖"), QStringLiteral("⒍灰背景覆盖"),
                      QStringLiteral("⒎无背景全透明"), QStringLiteral("⒏背景白色")});
  combo21_->setCurrentIndex(6);

  frame7_->hide();  // the window opens in a scrolling mode
}

void MainWindow::buildOtherPanels() {
  // Their contents come with the picture, QR-code and scroll-parameter work; each takes the
  // place it has when shown.
  frame12_ = placed<QGroupBox>(this, "Frame12", rectTw(120, 1260, 11700, 2680),
                               QStringLiteral("编辑静止图文台标"));
  frame8_ = placed<QGroupBox>(this, "Frame8", rectTw(120, 1260, 11700, 2680),
                              QStringLiteral("二维码/台标"));
  // Frame15 as the scroll parameters open it: 900 below the editor's top (360) in its form, at
  // its left (120).
  frame15_ = placed<QGroupBox>(this, "Frame15", rectTw(120, 1260, 11700, 2430),
                               QStringLiteral("滚动参数设置"));
  for (QGroupBox* panel : {frame12_, frame8_, frame15_}) {
    panel->setAutoFillBackground(true);
    panel->hide();
  }
  buildScrollParamsPanel();
}

}  // namespace caption::app

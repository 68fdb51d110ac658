#include "app/main/main_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QFontMetrics>
#include <algorithm>

#include "app/shapes.h"
#include "app/twips.h"
#include "app/widget_helpers.h"
#include "l10n/language.h"

namespace caption::app {

bool useStationLanguage() { return l10n::installQtTranslations(l10n::Language::Chinese); }

QColor inactiveBorderColor() { return QColor(212, 208, 200); }

QColor inactiveTitleBarColor() { return QColor(191, 205, 219); }

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setFont(stationFont());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, inactiveBorderColor());
  setPalette(pal);
  setAutoFillBackground(true);
  setFixedSize(px(12000 - kFrameWidthTwips), px(7900 - kFrameHeightTwips));

  // Later siblings lie on top: the panels first, then the top rows that overlap Frame4's upper
  // edge, then the notice box and the selectors above everything.
  buildTextPanel();
  buildDeviceListPanel();
  buildOtherPanels();  // Frame15 reaches down over the device list
  buildOtherFunctionsPanel();
  buildTopRow();
  buildToggleAndNotice();
  buildSelectors();
}

void MainWindow::buildTopRow() {
  const QStringList captions{QStringLiteral("选择串口"), QStringLiteral("关闭字幕"),
                             QStringLiteral("恢复字幕")};
  const std::array<QRect, 3> places{rectTw(120, 120, 1695, 495), rectTw(2400, 120, 1695, 495),
                                    rectTw(4680, 120, 1575, 495)};
  const std::array<const char*, 3> names{"Command11_0", "Command11_1", "Command11_2"};
  for (int i = 0; i < 3; ++i)
    command11_.at(i) = placed<QPushButton>(this, names.at(i), places.at(i), captions.at(i));
  command5_ = placed<QPushButton>(this, "Command5", rectTw(6960, 120, 2295, 495),
                                  QStringLiteral("滚动参数及视频设置"));
  command8_ = placed<QPushButton>(this, "Command8", rectTw(9840, 120, 1905, 495),
                                  QStringLiteral("发送模式选择"));

  // The address-mode row, no caption; an opaque frame over Frame4's upper edge.
  frame2_ = placed<QGroupBox>(this, "Frame2", rectTw(4460, 785, 4100, 495), QString());
  frame2_->setAutoFillBackground(true);
  // Left to right: "按广播" (0), "按地址队列" (2), "按指定地址" (1), then the address box.
  option2_.at(0) = placed<QRadioButton>(frame2_, "Option2_0", rectTw(90, 105, 960, 285),
                                        QStringLiteral("按广播"));
  option2_.at(2) = placed<QRadioButton>(frame2_, "Option2_2", rectTw(1080, 105, 1260, 285),
                                        QStringLiteral("按地址队列"));
  option2_.at(1) = placed<QRadioButton>(frame2_, "Option2_1", rectTw(2370, 105, 1260, 285),
                                        QStringLiteral("按指定地址"));
  option2_.at(2)->setChecked(true);
  text1_ = placed<QLineEdit>(frame2_, "Text1", rectTw(3630, 90, 405, 315), QStringLiteral("0"));
  text1_->setAlignment(Qt::AlignCenter);

  command4_ = placed<QPushButton>(this, "Command4", rectTw(8640, 900, 615, 375),
                                  QStringLiteral("帮助"));
  // Just above Frame4's upper edge, clear of the frame's line (which runs half a caption below
  // the frame's top).
  check1_ = placed<QCheckBox>(this, "Check1", rectTw(9360, 870, 2340, 240),
                              QStringLiteral("发送后校验是否成功"));
  check1_->setBackgroundRole(QPalette::Window);  // opaque over Frame4's upper edge
  check1_->setAutoFillBackground(true);
  check1_->setChecked(true);
}

void MainWindow::buildToggleAndNotice() {
  // The other-functions toggle: a label on a rounded field at the window's lower left.
  shape2_ = placed<RoundedShape>(this, "Shape2", rectTw(-45, 6960, 1695, 375));
  shape2_->setBorderColor(QColor(128, 128, 128));
  shape2_->setFillColor(QColor(240, 240, 240));
  label8_ = placed<QLabel>(this, "Label8", rectTw(180, 7050, 1440, 255),
                           QStringLiteral("打开其它功能"));
  label8_->setCursor(Qt::PointingHandCursor);
  label8_->setFocusPolicy(Qt::TabFocus);  // Space or Enter opens and closes the panel

  // The notice box: yellow, red bold centred text, hidden until a notice.
  text11_ = placed<QLabel>(this, "Text11", rectTw(4800, 4920, 2175, 735));
  QPalette pal = text11_->palette();
  pal.setColor(QPalette::Window, QColor(255, 255, 0));
  pal.setColor(QPalette::WindowText, QColor(255, 0, 0));
  text11_->setPalette(pal);
  text11_->setAutoFillBackground(true);
  QFont bold = text11_->font();
  bold.setBold(true);
  text11_->setFont(bold);
  text11_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  text11_->setWordWrap(true);
  text11_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  text11_->hide();
}

void MainWindow::setNotice(const QString& text) {
  // The box keeps its place; a line longer than it (the font download's progress) widens it
  // about its centre, inside the window, instead of wrapping away its end.
  const QRect base = rectTw(4800, 4920, 2175, 735);
  int widest = 0;
  const QFontMetrics metrics(text11_->font());
  for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
  const int wanted = std::min(width(), std::max(base.width(), widest + 2 * text11_->frameWidth() + 12));
  QRect place = base;
  place.setWidth(wanted);
  place.moveCenter(QPoint(base.center().x(), place.center().y()));
  place.moveLeft(std::clamp(place.left(), 0, width() - place.width()));
  text11_->setGeometry(place);
  text11_->setText(QStringLiteral("\n") + text);
  text11_->raise();
  text11_->show();
}

void MainWindow::hideNotice() { text11_->hide(); }

void MainWindow::setItemHighlighted(int i, bool on) {
  QLabel* item = label2_.at(i);
  QPalette pal = item->palette();
  pal.setColor(QPalette::WindowText, on ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
  item->setPalette(pal);
}

bool MainWindow::itemHighlighted(int i) const {
  return label2_.at(i)->palette().color(QPalette::WindowText) == QColor(Qt::red);
}

}  // namespace caption::app

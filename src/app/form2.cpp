/*
 * Keeps one window for several roles by building all its widgets once and switching their
 * visibility. A role method first hides the lot through hideRoles, then shows its own widgets and
 * fixes the window size to fit them. Positions and sizes are in twips and become pixels through px
 * and rectTw.
 */
#include "app/form2.h"

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>

#include "app/main_window.h"
#include "app/twips.h"
#include "app/widget_helpers.h"

namespace caption::app {

namespace {
constexpr int kMargin = 120;           // twips around the text box
constexpr int kSplashWidth = 5300;     // twips
constexpr int kSplashHeight = 2000;
}  // namespace

Form2::Form2(QWidget* parent) : QWidget(parent) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setObjectName(QStringLiteral("Form2"));
  setFont(stationFont());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, inactiveBorderColor());
  setPalette(pal);
  setAutoFillBackground(true);

  splashLabel_ = placed<QLabel>(this, "SplashLabel", rectTw(0, 480, kSplashWidth, 600),
                                QStringLiteral("欢迎使用多功能字幕机"));
  splashLabel_->setAlignment(Qt::AlignCenter);
  QFont big = splashLabel_->font();
  big.setPointSize(14);
  big.setBold(true);
  splashLabel_->setFont(big);
  loadingLabel_ = placed<QLabel>(this, "LoadingLabel", rectTw(0, 1200, kSplashWidth, 300),
                                 QStringLiteral("正在加载设置，请稍候。。。"));
  loadingLabel_->setAlignment(Qt::AlignCenter);

  richTextBox1_ = placed<QPlainTextEdit>(this, "RichTextBox1", rectTw(kMargin, kMargin, 8300, 8600));
  richTextBox1_->setReadOnly(true);

  addressFrame_ = placed<QFrame>(this, "AddressFrame", rectTw(kMargin, kMargin, 5000, 2400));
  addressFrame_->setFrameStyle(QFrame::NoFrame);
  frame1_ = placed<QGroupBox>(this, "Frame1", rectTw(kMargin, kMargin, 5000, 2400),
                              QStringLiteral("请选择恢复出厂选项"));

  // Qt shows a window's children along with it unless they were hidden explicitly. Without this
  // the first show() would bring up all roles on top of each other.
  hideRoles();
  setFixedSize(px(kSplashWidth), px(kSplashHeight));
}

void Form2::hideRoles() {
  // A widget added for another role belongs in this list too, or it stays visible when the role
  // changes.
  for (QWidget* w : std::initializer_list<QWidget*>{splashLabel_, loadingLabel_, richTextBox1_,
                                                   addressFrame_, frame1_})
    w->hide();
}

void Form2::showSplash() {
  hideRoles();
  setWindowTitle(QString());
  setFixedSize(px(kSplashWidth), px(kSplashHeight));
  splashLabel_->show();
  show();
}

void Form2::showReport(const QString& title, const QString& text, const QSize& boxTwips) {
  hideRoles();
  // The floor keeps a tiny or empty size usable: a box 300 wide becomes 600, and the window 600 +
  // 2 * 120 = 840 twips wide.
  const int w = std::max(boxTwips.width(), 600);
  const int h = std::max(boxTwips.height(), 600);
  setWindowTitle(title);
  richTextBox1_->setGeometry(rectTw(kMargin, kMargin, w, h));
  QString lines = text;
  // CR LF has to go first: with the lone CR replaced before it, "a\r\nb" would turn into "a\n\nb"
  // and gain an empty line.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  richTextBox1_->setPlainText(lines);
  richTextBox1_->show();
  setFixedSize(px(w + 2 * kMargin), px(h + 2 * kMargin));
  show();
  // show() changes nothing for a window already visible, so a report behind another window still
  // has to be brought up.
  raise();
}

}  // namespace caption::app

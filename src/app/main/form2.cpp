/*
 * Serves four roles with one fixed-size window: splash, report, address entry and factory reset.
 * The constructor builds all widgets once, with the dialog controls as children of two frames, so
 * hiding a frame hides its contents. A show method clears the previous role through hideRoles,
 * resets its own widgets, fixes the window size and then shows the window. Outside code connects
 * the dialog buttons and reads the input through the accessors; just closing is handled here.
 */
#include "app/main/form2.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

#include "app/main/main_window.h"
#include "app/twips.h"
#include "app/widget_helpers.h"
#include "window_model/station.h"

namespace caption::app {

namespace {
constexpr int kMargin = 120;           // twips around the text box
constexpr int kSplashWidth = 5300;     // twips
constexpr int kSplashHeight = 2000;
constexpr int kDialogWidth = 5600;     // the address and factory-reset dialogs
constexpr int kAddressHeight = 2300;
constexpr int kFactoryHeight = 2900;
constexpr int kCloseWidth = 1100;      // the report's "关闭" button
constexpr int kCloseHeight = 375;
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
  // In a text edit Tab would otherwise be kept by the box; this way the keyboard gets from the
  // report to the close button.
  richTextBox1_->setTabChangesFocus(true);
  // The position is a placeholder until showReport puts the button under a text box of known size.
  closeButton_ = placed<QPushButton>(this, "CloseButton", rectTw(0, 0, kCloseWidth, kCloseHeight),
                                     QStringLiteral("关闭"));
  connect(closeButton_, &QPushButton::clicked, this, &QWidget::close);

  addressFrame_ = placed<QFrame>(this, "AddressFrame", rectTw(kMargin, kMargin, 5360, 2060));
  addressFrame_->setFrameStyle(QFrame::NoFrame);
  frame1_ = placed<QGroupBox>(this, "Frame1", rectTw(kMargin, kMargin, 5360, 2660),
                              QStringLiteral("请选择恢复出厂选项"));
  // Both builders parent their controls to the frames made just above, so they have to run after
  // them.
  buildAddressControls();
  buildFactoryControls();

  hideRoles();
  setFixedSize(px(kSplashWidth), px(kSplashHeight));
}

// The positions here count from the corner of addressFrame_, not of the window.
void Form2::buildAddressControls() {
  label3_ = placed<QLabel>(addressFrame_, "Label3", rectTw(120, 160, 2700, 315),
                           QStringLiteral("输入十进制0-62地址码："));
  text1_ = placed<QLineEdit>(addressFrame_, "Text1", rectTw(2820, 120, 900, 360), QStringLiteral("0"));
  text1_->setAlignment(Qt::AlignCenter);
  command1_ = placed<QPushButton>(addressFrame_, "Command1", rectTw(3960, 100, 1200, 400),
                                  QStringLiteral("写入地址"));
  command1_->setDefault(true);
  command1_->setAutoDefault(true);
  label4_ = placed<QLabel>(addressFrame_, "Label4", rectTw(120, 780, 5100, 1100));
  label4_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void Form2::buildFactoryControls() {
  check1_[0] = placed<QCheckBox>(frame1_, "Check1(0)", rectTw(240, 420, 4800, 315),
                                 QStringLiteral("删除所有连接设备的开机字幕"));
  check1_[1] = placed<QCheckBox>(frame1_, "Check1(1)", rectTw(240, 900, 3500, 315),
                                 QStringLiteral("修改所有连接设备的通信波特率为："));
  combo1_ = placed<QComboBox>(frame1_, "Combo1", rectTw(3780, 880, 1300, 315));
  combo1_->addItems(baudEntries());
  combo1_->setCurrentIndex(7);
  // The list is usable just while the rate box is checked. The box starts unchecked, so the list
  // starts disabled; the index and label set here are replaced by showFactoryDialog.
  combo1_->setEnabled(false);
  label5_ = placed<QLabel>(frame1_, "Label5", rectTw(3780, 1300, 1400, 315), QStringLiteral("115200BPS"));
  command2_[0] = placed<QPushButton>(frame1_, "Command2(0)", rectTw(1000, 1900, 1300, 450), QStringLiteral("退出"));
  command2_[1] = placed<QPushButton>(frame1_, "Command2(1)", rectTw(3000, 1900, 1300, 450), QStringLiteral("确定"));
}

void Form2::showAddressDialog(const QString& note) {
  hideRoles();
  setCaption(this, QString());
  // replace changes a string in place, hence the copy of the const note.
  label4_->setText(QString(note).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  text1_->setText(QStringLiteral("0"));
  setFixedSize(px(kDialogWidth), px(kAddressHeight));
  addressFrame_->show();
  show();
  raise();
  activateWindow();
  // Focus comes after the window is shown and activated. With the "0" selected, the first digit
  // typed replaces it instead of joining it.
  text1_->setFocus();
  text1_->selectAll();
}

// Earlier choices are dropped on each opening, so a reset option left checked last time cannot be
// carried over unnoticed.
void Form2::showFactoryDialog(int baudIndex, const QString& baudLabel) {
  hideRoles();
  setCaption(this, QString());
  check1_[0]->setChecked(false);
  check1_[1]->setChecked(false);
  combo1_->setCurrentIndex(baudIndex);
  // Set explicitly, since clearing a box that was already clear emits no toggled signal that could
  // disable the list.
  combo1_->setEnabled(false);
  label5_->setText(baudLabel);
  setFixedSize(px(kDialogWidth), px(kFactoryHeight));
  frame1_->show();
  show();
  raise();
  activateWindow();
}

void Form2::hideRoles() {
  // The controls inside the two frames need no entry here, but the close button does, being a
  // direct child of the window.
  for (QWidget* w : std::initializer_list<QWidget*>{splashLabel_, loadingLabel_, richTextBox1_,
                                                   addressFrame_, frame1_, closeButton_})
    w->hide();
}

void Form2::showSplash() {
  hideRoles();
  setCaption(this, QString());
  setFixedSize(px(kSplashWidth), px(kSplashHeight));
  splashLabel_->show();
  show();
}

void Form2::showReport(const QString& title, const QString& text, const QSize& boxTwips) {
  hideRoles();
  const int w = std::max(boxTwips.width(), 600);
  const int h = std::max(boxTwips.height(), 600);
  setCaption(this, title);
  richTextBox1_->setGeometry(rectTw(kMargin, kMargin, w, h));
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  richTextBox1_->setPlainText(lines);
  richTextBox1_->show();
  // Under the text box at the right, with a margin's room below it.
  const int closeTop = kMargin + h + kMargin;
  // The button's right edge lines up with the box's. For a box of 5000 x 4500, closeTop is 4740
  // and the button's left is 120 + 5000 - 1100 = 4020; the window becomes 5240 x 5235 twips.
  closeButton_->setGeometry(rectTw(kMargin + w - kCloseWidth, closeTop, kCloseWidth, kCloseHeight));
  closeButton_->show();
  setFixedSize(px(w + 2 * kMargin), px(closeTop + kCloseHeight + kMargin));
  show();
  // Runs after the new size is fixed and the window shown, because the size decides how far it has
  // to move.
  keepOnScreen();
  raise();
}

void Form2::keyPressEvent(QKeyEvent* event) {
  // The visible splash label marks the start-up role, where Escape is passed on. So is Escape with
  // a modifier such as Shift.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !splashLabel_->isVisible()) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

// The app:: prefix is needed: inside the class the bare name finds this member, which takes no
// argument, and not the free function.
void Form2::keepOnScreen() { app::keepOnScreen(this); }

}  // namespace caption::app

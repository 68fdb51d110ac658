#include "app/main/widget_operator.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

#include "app/main/main_window.h"
#include "app/widget_helpers.h"

namespace caption::app {

namespace {

QMessageBox::Icon boxIcon(Icon icon) {
  switch (icon) {
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Question: return QMessageBox::Question;
    case Icon::Information: return QMessageBox::Information;
    case Icon::None: break;
  }
  return QMessageBox::NoIcon;
}

// Room the title bar needs besides the title: the icon at its left, the buttons at its right.
constexpr int kTitleBarExtra = 120;

// A box is as wide as its text; a longer title would be cut in its title bar. A spacer as wide
// as the title (in the bold face window managers use for it) widens the box.
void fitTitle(QMessageBox& box, const QString& title) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr || title.isEmpty()) return;
  QFont bold = box.font();
  bold.setBold(true);
  const int width = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarExtra;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// Keeps a box centred over its owner while the owner moves: a box asked for at start-up comes
// up before the window manager has placed the main window, which then moves away from under it.
class FollowOwner final : public QObject {
 public:
  FollowOwner(QWidget& box, QWidget& owner) : box_(box), owner_(owner) { owner_.installEventFilter(this); }
  ~FollowOwner() override { owner_.removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &owner_ && event->type() == QEvent::Move && box_.isVisible()) {
      const QRect frame = box_.frameGeometry();
      box_.move(owner_.frameGeometry().center() - QPoint(frame.width() / 2, frame.height() / 2));
      keepOnScreen(&box_);
    }
    return false;
  }

 private:
  QWidget& box_;
  QWidget& owner_;
};

bool isUserInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
      return true;
    default:
      return false;
  }
}

}  // namespace

InputBlocker::InputBlocker(QWidget& window) : window_(window) {}

void InputBlocker::setBlocked(bool blocked) {
  if (blocked == blocked_) return;
  blocked_ = blocked;
  if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr) {
    if (blocked)
      app->installEventFilter(this);
    else
      app->removeEventFilter(this);
  }
}

bool InputBlocker::eventFilter(QObject* watched, QEvent* event) {
  if (!blocked_ || !isUserInput(event->type())) return false;
  if (watched == &window_) return true;
  if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr) return widget->window() == &window_;
  return false;
}

WidgetOperator::WidgetOperator(MainWindow& window)
    : window_(window), blocker_(std::make_unique<InputBlocker>(window)) {}

WidgetOperator::~WidgetOperator() = default;

QWidget* WidgetOperator::boxOwner() const {
  if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr) return modal;
  // A window of the station that is not the main window: one of its own (its parent chain
  // reaches the main window).
  QWidget* active = QApplication::activeWindow();
  for (QWidget* w = active; w != nullptr; w = w->parentWidget())
    if (w == &window_) return active->isVisible() ? active : &window_;
  return &window_;
}

Answer WidgetOperator::ask(const Message& message) {
  shown.append(message);
  if (beforeAsk) beforeAsk(message);
  QWidget* owner = boxOwner();
  lastOwner_ = owner;
  if (answerer) return answerer(message);

  const bool yesNo = message.buttons == Buttons::YesNo;
  QMessageBox box(boxIcon(message.icon), message.title, message.text,
                  yesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, owner);
  setCaption(&box, message.title);
  fitTitle(box, message.title);
  if (yesNo) {
    box.setDefaultButton(message.defaultAnswer == Answer::Yes ? QMessageBox::Yes
                                                              : QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setDefaultButton(QMessageBox::Ok);
  }
  const FollowOwner follow(box, *owner);
  const int pressed = box.exec();
  if (!yesNo) return Answer::Ok;
  return pressed == QMessageBox::Yes ? Answer::Yes : Answer::No;
}

void WidgetOperator::showNotice(const QString& text) {
  window_.setNotice(text);
  if (noticed) noticed(text);
}

void WidgetOperator::hideNotice() { window_.hideNotice(); }

void WidgetOperator::beep() { QApplication::beep(); }

void WidgetOperator::blockInput(bool blocked) { blocker_->setBlocked(blocked); }

}  // namespace caption::app

#pragma once
// The Operator of the station window: message boxes over the main window, the notice box
// `Text11` and the beep. Besides, the window blocks its own input while an operation runs.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>

#include "link/operator.h"

namespace caption::app {

class MainWindow;

// Drops the user's input (keys, clicks, wheel, shortcuts, context menus) to one window and its
// controls while on; the window is not repainted and the other windows keep working.
class InputBlocker final : public QObject {
 public:
  explicit InputBlocker(QWidget& window);
  void setBlocked(bool blocked);
  bool blocked() const { return blocked_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget& window_;
  bool blocked_ = false;
};

class WidgetOperator final : public Operator {
 public:
  // `window` must outlive this operator.
  explicit WidgetOperator(MainWindow& window);
  ~WidgetOperator() override;

  // Records the message, then shows a modal box (icon, title, text, OK or Yes/No, the default
  // button; an empty title stays empty, wide enough for the whole title) and returns the button
  // pressed; closing a Yes/No box without a choice answers No,
  // an OK box answers Ok. With `answerer` set, no box is shown: its answer is returned.
  Answer ask(const Message& message) override;
  // The notice box shows a line break followed by `text`.
  void showNotice(const QString& text) override;
  void hideNotice() override;
  void beep() override;
  // Blocking drops the user's input to the main window without greying it (a notice after
  // every send would otherwise flash the whole window); the report and preview windows and the
  // message boxes stay usable. Not part of Operator: only the window itself calls it.
  void blockInput(bool blocked);
  bool mainWindowInputBlocked() const { return blocker_->blocked(); }

  // Runs before every message (box or test hook), so that a box comes up over the window as
  // the operation has left it so far (the station app acts on a link failure and shows its
  // model here).
  std::function<void(const Message&)> beforeAsk;
  // Test hook: when set, answers every message instead of a box.
  std::function<Answer(const Message&)> answerer;
  // Runs after each notice shows (tests follow an operation's progress with it).
  std::function<void(const QString&)> noticed;
  // Every message asked, in order.
  QList<Message> shown;
  // The window a box belongs to (and shows over): the modal dialog open, else the station's
  // window the operator works in (the schedule panel, say), else the main window.
  QWidget* boxOwner() const;
  // The owner of the last message asked (with or without a box shown).
  QWidget* lastOwner() const { return lastOwner_; }

 private:
  MainWindow& window_;
  std::unique_ptr<InputBlocker> blocker_;
  QPointer<QWidget> lastOwner_;
};

}  // namespace caption::app

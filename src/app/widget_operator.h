#pragma once
// The Operator of the station window: message boxes over the main window, the notice box
// `Text11`, the beep, and the main window's enabled and restored states.

#include <QList>
#include <functional>

#include "link/operator.h"

namespace caption::app {

class MainWindow;

class WidgetOperator final : public Operator {
 public:
  // `window` must outlive this operator.
  explicit WidgetOperator(MainWindow& window);

  // Records the message, then shows a modal box (icon, title, text, OK or Yes/No, the default
  // button) and returns the button pressed; closing a Yes/No box without a choice answers No,
  // an OK box answers Ok. With `answerer` set, no box is shown: its answer is returned.
  Answer ask(const Message& message) override;
  // The notice box shows a line break followed by `text`.
  void showNotice(const QString& text) override;
  void hideNotice() override;
  void beep() override;
  void setMainWindowEnabled(bool enabled) override;
  void restoreMainWindow() override;  // back to the normal state from minimised, raised

  // Test hook: when set, answers every message instead of a box.
  std::function<Answer(const Message&)> answerer;
  // Every message asked, in order.
  QList<Message> shown;

 private:
  MainWindow& window_;
};

}  // namespace caption::app

#pragma once
// What an operation needs of the person at the station: message boxes, the notice box, a beep.
// The window implements it with widgets, captionctl with the terminal, tests with a recorder.

#include <QString>

namespace caption {

enum class Icon { None, Error, Warning, Question, Information };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct Message {
  Icon icon = Icon::None;
  QString title;
  QString text;
  Buttons buttons = Buttons::Ok;
  Answer defaultAnswer = Answer::Ok;  // the button that Enter presses
  // The link error number this box reports (0: the box is not a link failure). The window
  // acts on it before the box shows: a port that does not exist is deselected.
  int linkError = 0;
  bool operator==(const Message&) const = default;
};

class Operator {
 public:
  virtual ~Operator() = default;
  // Shows a message box and returns the button pressed (Ok for an OK box).
  virtual Answer ask(const Message& message) = 0;
  // Puts `text` into the notice box and shows it; it stays until hideNotice.
  virtual void showNotice(const QString& text) = 0;
  virtual void hideNotice() = 0;
  virtual void beep() = 0;
  // The main window: enabled or disabled, and brought back from a minimised state.
  virtual void setMainWindowEnabled(bool enabled) = 0;
  virtual void restoreMainWindow() = 0;
  // The secondary window (the splash, a report or a viewer) hidden when it shows; events run
  // afterwards at the caller's choice. Nothing where there is no such window.
  virtual void hideSecondaryWindow() {}
};

// A message box with one OK button.
inline void tell(Operator& op, Icon icon, const QString& title, const QString& text) {
  op.ask(Message{icon, title, text, Buttons::Ok, Answer::Ok});
}

}  // namespace caption

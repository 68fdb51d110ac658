#pragma once
// What an operation needs of the person who asked for it: questions and message boxes, the
// notice, a beep, progress. Nothing else: an operation never moves, enables or hides a window.
// The window implements it with widgets, captionctl with the terminal, tests with a recorder;
// an operation on the line's worker reaches its requester's through the worker's relay.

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
  // The link error number this box reports (0: the box is not a link failure).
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
  // Progress of a long operation ("第 12/51 块"), for whoever follows it; nothing by default.
  virtual void progress(const QString& text) { (void)text; }
};

// A message box with one OK button.
inline void tell(Operator& op, Icon icon, const QString& title, const QString& text) {
  op.ask(Message{icon, title, text, Buttons::Ok, Answer::Ok});
}

}  // namespace caption

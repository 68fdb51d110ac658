#pragma once
// An Operator for tests: records every message box and notice with the clock's time, and
// answers questions from a script (Yes/No), defaulting to each box's default answer.

#include <QList>
#include <QString>
#include <deque>
#include <functional>

#include "link/clock.h"
#include "link/operator.h"

namespace caption::testing {

class RecordingOperator final : public Operator {
 public:
  struct Shown {
    qint64 atMs;
    Message message;
  };
  struct Notice {
    qint64 atMs;
    QString text;  // empty: the notice box was hidden
  };

  explicit RecordingOperator(Clock* clock = nullptr) : clock_(clock) {}

  Answer ask(const Message& message) override {
    if (beforeAsk) beforeAsk(message);
    messages.append(Shown{now(), message});
    if (!answers.empty() && message.buttons == Buttons::YesNo) {
      const Answer a = answers.front();
      answers.pop_front();
      return a;
    }
    return message.buttons == Buttons::Ok ? Answer::Ok : message.defaultAnswer;
  }
  void showNotice(const QString& text) override {
    notices.append(Notice{now(), text});
    noticeVisible = true;
  }
  void hideNotice() override {
    notices.append(Notice{now(), QString()});
    noticeVisible = false;
  }
  void beep() override { ++beeps; }
  void progress(const QString& text) override { progressTexts.append(text); }

  // The texts of the message boxes, in order.
  QStringList texts() const {
    QStringList out;
    for (const Shown& s : messages) out.append(s.message.text);
    return out;
  }
  // The notice texts shown (hides left out), in order.
  QStringList noticeTexts() const {
    QStringList out;
    for (const Notice& n : notices)
      if (!n.text.isEmpty()) out.append(n.text);
    return out;
  }

  // Runs before each message is recorded, as the window acts on a box before it shows.
  std::function<void(const Message&)> beforeAsk;
  QList<Shown> messages;
  QList<Notice> notices;
  QStringList progressTexts;  // what the operation said of its progress, in order
  std::deque<Answer> answers;
  bool noticeVisible = false;
  int beeps = 0;

 private:
  qint64 now() const { return clock_ ? clock_->nowMs() : 0; }
  Clock* clock_;
};

}  // namespace caption::testing

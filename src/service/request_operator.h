#pragma once
// The operator of a request that came over the network: nobody sits in front of a box. A
// question is answered from the request itself ("confirm": true answers Yes); without that it is
// answered No and kept, so that the reply can show it. Every box and notice is kept as the text
// the operator would have read. Progress goes to whoever follows the request (the event stream).

#include <QString>
#include <QStringList>
#include <functional>

#include "link/operator.h"

namespace caption::service {

class RequestOperator final : public Operator {
 public:
  explicit RequestOperator(bool confirm) : confirm_(confirm) {}

  Answer ask(const Message& message) override {
    if (message.buttons == Buttons::YesNo) {
      if (confirm_) {
        said_.append(message.text);
        return Answer::Yes;
      }
      if (unanswered_.isEmpty()) unanswered_ = message.text;
      return Answer::No;
    }
    said_.append(message.title.isEmpty() ? message.text : message.title + QStringLiteral(": ") + message.text);
    return Answer::Ok;
  }
  void showNotice(const QString& text) override { said_.append(text); }
  void hideNotice() override {}
  void beep() override {}
  void progress(const QString& text) override {
    if (onProgress) onProgress(text);
  }

  // Every box and notice, in order (a question answered Yes by the request too).
  const QStringList& said() const { return said_; }
  // The first question answered No for want of "confirm"; empty when none.
  const QString& unanswered() const { return unanswered_; }

  std::function<void(const QString&)> onProgress;

 private:
  bool confirm_;
  QStringList said_;
  QString unanswered_;
};

}  // namespace caption::service

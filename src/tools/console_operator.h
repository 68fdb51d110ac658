#pragma once
// The operator on a terminal: every message box and notice is one line on standard output
// (a box: its title, ": ", its text, or its text alone when the title is empty; a notice: its
// text alone). A Yes/No question is answered
// Yes with --yes, asked on the terminal otherwise, and answered with the choice that does
// nothing (No) when there is no terminal.

#include <QString>
#include <cstdio>

#include "link/operator.h"

namespace caption {

class ConsoleOperator final : public Operator {
 public:
  ConsoleOperator(FILE* out, FILE* in, bool assumeYes, bool interactive);

  Answer ask(const Message& message) override;
  void showNotice(const QString& text) override;
  void hideNotice() override {}
  void beep() override {}

  // Whether any box with the error icon was shown.
  bool sawError() const { return sawError_; }

 private:
  void line(const QString& text);

  FILE* out_;
  FILE* in_;
  bool assumeYes_;
  bool interactive_;
  bool sawError_ = false;
};

// A text as printed on a terminal: CR LF and lone CRs become LF.
QString terminalText(const QString& text);

}  // namespace caption

/*
 * Prints messages and notices as terminal text and settles Yes/No questions. Only the interactive
 * prompt bypasses line(), so that the reply is typed on the same row.
 */
#include "tools/console_operator.h"

namespace caption {

QString terminalText(const QString& text) {
  QString t = text;
  // Pairs go first: replacing lone CRs before them would turn one CR LF into two line ends.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

ConsoleOperator::ConsoleOperator(FILE* out, FILE* in, bool assumeYes, bool interactive)
    : out_(out), in_(in), assumeYes_(assumeYes), interactive_(interactive) {}

void ConsoleOperator::line(const QString& text) {
  std::fputs(terminalText(text).toUtf8().constData(), out_);
  std::fputc('\n', out_);
  std::fflush(out_);
}

Answer ConsoleOperator::ask(const Message& message) {
  if (message.icon == Icon::Error) sawError_ = true;
  const QString shown =
      message.title.isEmpty() ? message.text : message.title + QStringLiteral(": ") + message.text;
  if (message.buttons == Buttons::Ok) {
    line(shown);
    return Answer::Ok;
  }
  if (assumeYes_) {
    line(shown + QStringLiteral(" [y/N] y"));
    return Answer::Yes;
  }
  if (!interactive_) {
    line(shown + QStringLiteral(" [y/N] n"));
    return Answer::No;
  }
  std::fputs((terminalText(shown) + QStringLiteral(" [y/N] ")).toUtf8().constData(), out_);
  // The prompt has no line end, so without the flush it could stay buffered while fgets waits.
  std::fflush(out_);
  char buffer[64] = {};
  // End of input counts as No. Otherwise only the first character decides: "yes" is Yes, an empty
  // line or " y" is No.
  if (!std::fgets(buffer, sizeof buffer, in_)) return Answer::No;
  return (buffer[0] == 'y' || buffer[0] == 'Y') ? Answer::Yes : Answer::No;
}

void ConsoleOperator::showNotice(const QString& text) { line(text); }

}  // namespace caption

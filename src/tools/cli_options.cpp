/*
 * Reads a command's options and arguments into checked values. parseCommandArguments declares the
 * options and parses the line, and the other readers take values from a parser that has already
 * done so. A value out of range or a wrong number of arguments is thrown as UsageError, while a
 * line the parser itself rejects is printed at once and becomes status 2.
 */
#include "tools/cli_options.h"

#include "window_model/numbers.h"

namespace caption {

// Both limits are allowed, and the fallback is returned without a range check. An option given
// with an empty value counts as set and is refused, since toInt fails on it.
int intOption(const QCommandLineParser& parser, const QString& name, int min, int max, int fallback) {
  if (!parser.isSet(name)) return fallback;
  bool ok = false;
  const int value = parser.value(name).trimmed().toInt(&ok);
  if (!ok || value < min || value > max)
    throw UsageError{Cli::tr("--%1 takes a whole number from %2 to %3, not \"%4\"")
                         .arg(name)
                         .arg(min)
                         .arg(max)
                         .arg(parser.value(name))};
  return value;
}

QString onlyArgument(const QCommandLineParser& parser, const QString& command, const QString& what) {
  const QStringList args = parser.positionalArguments();
  if (args.size() != 1)
    throw UsageError{command + Cli::tr(" takes exactly one argument") +
                     (what.isEmpty() ? QString() : QStringLiteral(", ") + what)};
  return args[0].trimmed();
}

double realOption(const QCommandLineParser& parser, const QString& name, double min, double max, double fallback) {
  if (!parser.isSet(name)) return fallback;
  const auto value = parseNumber(parser.value(name));
  if (!value || *value < min || *value > max)
    throw UsageError{Cli::tr("--%1 takes a number from %2 to %3, not \"%4\"")
                         .arg(name)
                         .arg(min)
                         .arg(max)
                         .arg(parser.value(name))};
  return *value;
}

QString onlyNamedArgument(const QCommandLineParser& parser, const char* command, const char* what) {
  const QStringList args = parser.positionalArguments();
  // An unquoted text with a space arrives as two arguments and is refused here. The one argument
  // is returned as typed, because blanks at its ends may belong to a file name or text.
  if (args.size() != 1)
    throw UsageError{Cli::tr("%1 takes exactly one %2 argument").arg(QLatin1String(command), QLatin1String(what))};
  return args[0];
}

int printUsageError(FILE* err, const QString& message) {
  const QString text = QStringLiteral("captionctl: ") + message + QLatin1Char('\n') +
                       Cli::tr("Try 'captionctl --help'.") + QLatin1Char('\n');
  std::fputs(text.toUtf8().constData(), err);
  return 2;
}

std::optional<int> parseCommandArguments(QCommandLineParser& parser, const QString& program, const CommandText& command,
                                         const QStringList& arguments, FILE* out, FILE* err) {
  // With this mode -gray means --gray; Qt's default would read it as the short options g, r, a and
  // y. It has to be set before parse.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  command.addOptions(parser);
  parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, Cli::tr("Show this help.")});
  // parse takes the first list element as the program name and skips it. Unlike process, it
  // returns false on an error and does not end the program.
  if (!parser.parse(QStringList{program + QLatin1Char(' ') + command.name} + arguments))
    return printUsageError(err, parser.errorText());
  if (parser.isSet(QStringLiteral("help"))) {
    std::fputs(Cli::tr("Usage: captionctl [global options] %1 %2\n%3\n\n")
                   .arg(command.name, command.synopsis, command.summary)
                   .toUtf8()
                   .constData(),
               out);
    // The first two lines of Qt's help, its own usage line and the blank one after it, are dropped
    // because the usage text above replaces them.
    std::fputs(parser.helpText().section(QLatin1Char('\n'), 2).toUtf8().constData(), out);
    return 0;
  }
  return std::nullopt;
}

}  // namespace caption

#pragma once
// How a captionctl command reads its own options and reports a usage error. Kept apart from the
// session (cli_session.h) so that a program running one command alone, such as
// captionctl-convert, links no more than that command needs.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

namespace caption {

// The texts of captionctl a user reads besides the station's own messages: its help and usage
// errors, written in English and translated with the locale (l10n/language.h).
struct Cli {
  Q_DECLARE_TR_FUNCTIONS(Cli)
};

// A usage error: the message for standard error; the command exits with 2.
struct UsageError {
  QString message;
};

// The whole number of option `name` in min..max, or `fallback` when the option is absent.
// Throws UsageError for anything else.
int intOption(const QCommandLineParser& parser, const QString& name, int min, int max, int fallback);

// The one positional argument of `command`; throws UsageError naming `what` it should be
// otherwise. Trimmed.
QString onlyArgument(const QCommandLineParser& parser, const QString& command, const QString& what = {});

// A real number option in min..max (the entry boxes' number rule), or `fallback` when absent;
// UsageError otherwise.
double realOption(const QCommandLineParser& parser, const QString& name, double min, double max, double fallback);

// The one positional argument of `command`, untrimmed; UsageError "COMMAND takes exactly one WHAT
// argument" otherwise.
QString onlyNamedArgument(const QCommandLineParser& parser, const char* command, const char* what);

// Prints "captionctl: MESSAGE" and the hint to --help on `err`; returns the exit status 2.
int printUsageError(FILE* err, const QString& message);

// What a command's own help shows, and the options it takes.
struct CommandText {
  QString name;
  QString synopsis;  // the command's own options and arguments
  QString summary;   // one sentence
  void (*addOptions)(QCommandLineParser& parser) = nullptr;
};

// Parses the arguments that follow the command's name (`program` is how captionctl was called)
// into `parser`, with the command's options and -h/--help. Prints the command's help on `out`
// or the usage error on `err` when that is all there is to do, and returns the exit status then
// (0 or 2); nothing when the command should run.
std::optional<int> parseCommandArguments(QCommandLineParser& parser, const QString& program, const CommandText& command,
                                         const QStringList& arguments, FILE* out, FILE* err);

}  // namespace caption

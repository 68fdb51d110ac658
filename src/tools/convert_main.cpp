// captionctl-convert: `captionctl convert` alone. captionctl hands the command over to this
// program (it replaces captionctl's process, with the same arguments), which links only what
// converting a picture needs: Qt Core and Gui and the JPEG decoder, not the line, the network,
// the HTTP service or the schedule's calendar. Called by itself it takes captionctl's
// arguments: argv[0], "convert", the command's own options and its file.
#include <QCoreApplication>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "l10n/language.h"
#include "tools/cli_convert.h"
#include "tools/console_operator.h"

int main(int argc, char* argv[]) {
  using namespace caption;
  if (argc < 2 || std::strcmp(argv[1], "convert") != 0) {
    std::fputs("captionctl-convert runs `captionctl convert`: captionctl convert [OPTIONS] FILE\n", stderr);
    return 2;
  }
  const QCoreApplication app(argc, argv);
  l10n::installTranslations(l10n::languageFromEnvironment());
  const QStringList args = QCoreApplication::arguments();
  QCommandLineParser parser;
  if (const auto status = parseCommandArguments(parser, args.value(0), convertCommandText(), args.mid(2), stdout, stderr))
    return *status;
  ConsoleOperator op(stdout, stdin, false, isatty(fileno(stdin)) != 0);
  try {
    return runConvertCommand(op, parser);
  } catch (const UsageError& e) {
    return printUsageError(stderr, e.message);
  }
}

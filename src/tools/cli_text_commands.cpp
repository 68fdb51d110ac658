// captionctl commands for texts in the devices' built-in fonts.
#include "tools/cli_commands.h"

#include "text/scroll_send.h"

namespace caption {

namespace {

// A line feed typed on the command line stands for the editor's CR LF.
QString editorText(const QString& text) {
  QString t = text;
  // Existing CR LF pairs are folded to LF first, so that the second replacement cannot turn them
  // into CR CR LF: "a\r\nb" becomes "a\nb" and then "a\r\nb" again. A CR that stands alone is left
  // as it is.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t;
}

void scrollOptions(QCommandLineParser& p) {
  p.addOption({QStringLiteral("small"), Cli::tr("Small built-in font (send mode 1); the default is the big font.")});
  p.addOption({QStringLiteral("append"), Cli::tr("Append to the devices' scrolling message (\"追加发送\") instead of replacing it.")});
  p.addOption({QStringLiteral("power-on"),
               Cli::tr("Store the text as the devices' power-on scrolling message (\"保存为开机\"); ignored with --append.")});
  p.addOption({QStringLiteral("close-after"),
               Cli::tr("Seconds 0..60000 after which the devices close the message; 0 (the default) keeps it."),
               QStringLiteral("SECONDS"), QStringLiteral("0")});
  p.addPositionalArgument(QStringLiteral("TEXT"), Cli::tr("The message; a line feed stands for a line break."));
}

int runScroll(CliSession& s, const QCommandLineParser& p) {
  const QStringList args = p.positionalArguments();
  // Words typed without shell quotes arrive as several arguments and are refused here, before
  // anything is sent.
  if (args.size() != 1) throw UsageError{Cli::tr("scroll takes exactly one TEXT argument")};
  ScrollTextRequest request;
  request.delivery = s.delivery;
  request.text = editorText(args[0]);
  // The order of the tests decides when both options are given: --append wins and --power-on has
  // no effect. With neither, the request keeps the write kind it was constructed with.
  if (p.isSet(QStringLiteral("append"))) request.write = ScrollWrite::Append;
  else if (p.isSet(QStringLiteral("power-on"))) request.write = ScrollWrite::PowerOn;
  request.smallFont = p.isSet(QStringLiteral("small"));
  // The upper bound of 60000 is below 65535, so a value in range survives the cast to quint16.
  request.autoCloseSeconds = static_cast<quint16>(intOption(p, QStringLiteral("close-after"), 0, 60000, 0));
  // Done gives exit status 0; an operation that ends in another outcome gives 1.
  return exitStatus(SendScrollMessage(s.ctx, request));
}

}  // namespace

QList<CliCommand> textCommands() {
  return {CliCommand{QStringLiteral("scroll"),
                     QStringLiteral("[--small] [--append] [--power-on] [--close-after SECONDS] TEXT"),
                     Cli::tr("Send a scrolling message in the devices' built-in font."), true, scrollOptions,
                     runScroll}};
}

}  // namespace caption

// captionctl commands that switch what the devices show without new content.
#include "tools/cli_commands.h"

#include "device/control.h"

namespace caption {

namespace {

// Ends the commands whose send reports a written flag: the notice appears only after a successful
// write, so a failure returns 1 without claiming completion.
int finish(CliSession& s, bool written) {
  if (!written) return 1;
  ShowNotice(s.ctx, QStringLiteral("操作完成"), 1000);
  return 0;
}

void displayFunctionOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("CODE"),
                          Cli::tr("8 no pause between runs, 9 scrolling and its pause off, 10 pause and "
                                  "scrolling on, 12/13 static caption off/on, 14/15 logo off/on, 16 scrolling "
                                  "on, 17 scroll without stopping."));
}

int runDisplayFunction(CliSession& s, const QCommandLineParser& p) {
  bool ok = false;
  const int code = onlyArgument(p, QStringLiteral("display-function")).toInt(&ok);
  // toInt leaves ok false for text that is not a whole number. Code 11 lies inside the range but
  // has no function in the help, so it gets its own test.
  if (!ok || code < 8 || code > 17 || code == 11)
    throw UsageError{Cli::tr("display-function takes a code 8..17 other than 11")};
  return finish(s, SendDisplayFunction(s.ctx, DisplayFunctionRequest{s.delivery.target, code}).written);
}

void displayItemsOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("INDEX"),
                          Cli::tr("The entry of the power-on display items list: 0..7 saved (mask = INDEX), "
                                  "9..16 not saved (mask = INDEX - 9); mask bit 0 scrolling, bit 1 static, "
                                  "bit 2 logo."));
}

// The accepted indexes have a gap at 8, between the saved and the unsaved entries. Index 12, for
// example, is mask 3: scrolling and static caption, not saved.
int runDisplayItems(CliSession& s, const QCommandLineParser& p) {
  bool ok = false;
  const int index = onlyArgument(p, QStringLiteral("display-items")).toInt(&ok);
  if (!ok || index < 0 || index > 16 || index == 8)
    throw UsageError{Cli::tr("display-items takes an index 0..7 or 9..16")};
  SendDisplayItems(s.ctx, DisplayItemsRequest{s.delivery.target, index});
  // This command judges by the session's state and not by a result of the send: status 0 needs
  // both no link fault and no error seen by the operator.
  return s.link.fault() == 0 && !s.op.sawError() ? 0 : 1;
}

void subtitleOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("off|on"), Cli::tr("Captions off (\"关闭字幕\") or back on (\"恢复字幕\")."));
}

int runSubtitle(CliSession& s, const QCommandLineParser& p) {
  const QString state = onlyArgument(p, QStringLiteral("subtitle"));
  // The match is exact, so On or OFF is refused; past this test, anything but on can only be off,
  // which the comparison below relies on.
  if (state != QStringLiteral("off") && state != QStringLiteral("on"))
    throw UsageError{Cli::tr("subtitle takes off or on")};
  const Result result = SwitchCaptions(s.ctx, CaptionSwitchRequest{s.delivery.target, state == QStringLiteral("on")});
  // The wait comes whether or not the switch was written; the status is still that of the result
  // kept above.
  s.clock.sleepMs(50);
  return result.written ? 0 : 1;
}

void noOptions(QCommandLineParser&) {}

int runRestart(CliSession& s, const QCommandLineParser& p) {
  // A stray argument stops the command before anything is sent, so a mistyped line does not
  // restart the devices.
  if (!p.positionalArguments().isEmpty()) throw UsageError{Cli::tr("restart takes no argument")};
  return finish(s, RestartDevices(s.ctx, RestartRequest{s.delivery.target}).written);
}

}  // namespace

// Each entry lists its values in CliCommand's field order; the last two, needsPortWhen and
// ownLineThread, are left out and keep their defaults of null and false.
QList<CliCommand> deviceCommands() {
  return {
      CliCommand{QStringLiteral("display-function"), QStringLiteral("CODE"),
                 Cli::tr("Switch a display function of the devices."), true, displayFunctionOptions,
                 runDisplayFunction},
      CliCommand{QStringLiteral("display-items"), QStringLiteral("INDEX"),
                 Cli::tr("Set what the devices show after power-on."), true, displayItemsOptions, runDisplayItems},
      CliCommand{QStringLiteral("subtitle"), QStringLiteral("off|on"), Cli::tr("Turn the captions off or back on."),
                 true, subtitleOptions, runSubtitle},
      CliCommand{QStringLiteral("restart"), QString(), Cli::tr("Restart the devices."), true, noOptions, runRestart},
  };
}

}  // namespace caption

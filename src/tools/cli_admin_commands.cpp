// captionctl commands that change settings stored in the devices: address, baud rate, factory
// options, the font library; and the service read-back.
#include <QFileInfo>

#include "device/admin.h"
#include "device/font_download.h"
#include "window_model/numbers.h"
#include "window_model/validation.h"
#include "tools/cli_commands.h"

namespace caption {

namespace {

// Reads the command's single argument as a number within min..max, both included. `command` serves
// only the messages; a wrong value leaves by UsageError, so a caller can use the result unchecked.
int wholeArgument(const QCommandLineParser& p, const QString& command, int min, int max) {
  const QString text = onlyArgument(p, command, Cli::tr("a number %1..%2").arg(min).arg(max));
  bool ok = false;
  const int value = text.toInt(&ok);
  // `ok` has to be tested as well as the range: a failed conversion yields 0, and "abc" would
  // otherwise pass as index 0 wherever min is 0.
  if (!ok || value < min || value > max)
    throw UsageError{Cli::tr("%1 takes a number %2..%3, not \"%4\"").arg(command).arg(min).arg(max).arg(text)};
  return value;
}

// The number before each rate is its position in baudEntries(), counted from 0. That position is
// what the user types as INDEX, so the order of the list matters.
QString baudList() {
  QStringList out;
  const QStringList rates = baudEntries();
  for (int i = 0; i < rates.size(); ++i) out.append(QStringLiteral("%1 = %2").arg(i).arg(rates[i]));
  return out.join(QStringLiteral(", "));
}

// With the highest VALUE, 62, the four channels get 248..251, which stays within one byte.
void writeAddressOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("VALUE"),
                          Cli::tr("0..62; the device's four channels get VALUE x 4 + channel (0..3). Only one "
                                  "device may be connected."));
}

int runWriteAddress(CliSession& s, const QCommandLineParser& p) {
  // The entry goes through the dialog's own input check, as typed.
  const QString entry = onlyArgument(p, QStringLiteral("write-address"), Cli::tr("the value 0..62"));
  // The check works on a copy, so the number parsed below comes from the entry as typed.
  QString checked = entry;
  // A refused entry ends with status 1, not as a usage error like a wrong number given to `baud`
  // or `service-read`.
  if (!validateBox(s.op, Box::Form2Text1, checked)) return 1;
  const auto value = wholeValue(entry);
  if (!value || *value < 0 || *value > 62) return 1;  // the check above refuses these
  const Result result = WriteAddress(s.ctx, AddressWriteRequest{static_cast<int>(*value)});
  return result.written && result.sent() ? 0 : 1;
}

void baudOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("INDEX"), Cli::tr("The new rate of every device: ") + baudList() + QLatin1Char('.'));
}

// INDEX is the new rate; the session's port still has the current one, set from the global --baud
// or the saved index. A question answered with No ends the command with status 1 before anything
// is changed.
int runBaud(CliSession& s, const QCommandLineParser& p) {
  const int index = wholeArgument(p, QStringLiteral("baud"), 0, 7);
  if (!ConfirmBaudChange(s.ctx)) return 1;
  s.files.ensureSavefiles();
  const Result result = ChangeBaud(s.ctx, BaudChangeRequest{index});
  if (!result.written || !result.sent()) return 1;
  // Saved only after the change went out, and as the index, not the rate: for INDEX 3 the file
  // holds "3". The next run without --baud starts from it, so saving after a failed change would
  // make captionctl talk at a rate the devices do not use.
  s.files.writeText(QStringLiteral("BTL.TXT"), QString::number(index));
  return 0;
}

void factoryOptions(QCommandLineParser& p) {
  p.addOption({QStringLiteral("clear"), Cli::tr("Delete the power-on subtitles of every device.")});
  p.addOption({QStringLiteral("baud"),
               Cli::tr("Move every device to this rate, whatever rate it uses now: ") + baudList() + QLatin1Char('.'),
               QStringLiteral("INDEX")});
}

int runFactory(CliSession& s, const QCommandLineParser& p) {
  // The parser collects stray words without complaint, so they are refused here; otherwise
  // `factory 2` would run as if the 2 had not been typed.
  if (!p.positionalArguments().isEmpty()) throw UsageError{Cli::tr("factory takes no argument")};
  FactoryOptions options;
  options.clearPowerOn = p.isSet(QStringLiteral("clear"));
  options.changeBaud = p.isSet(QStringLiteral("baud"));
  // The 2 is only a filler when --baud is absent; changeBaud tells whether the index counts.
  options.baudIndex = intOption(p, QStringLiteral("baud"), 0, 7, 2);
  // Handed over as a callback, so ApplyFactory decides whether and when the new index is saved. It
  // holds the session by reference and must not be kept beyond this call.
  const auto saveRate = [&s](int rateIndex) { s.files.writeText(QStringLiteral("BTL.TXT"), QString::number(rateIndex)); };
  return ApplyFactory(s.ctx, options, saveRate) == FactoryResult::Applied ? 0 : 1;
}

void fontOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("FILE"), Cli::tr("The font library file (at least 208896 bytes)."));
}

int runFontDownload(CliSession& s, const QCommandLineParser& p) {
  // A relative name is taken from the current working directory, not from the program directory.
  // The file's size is not tested here.
  const QString path = onlyArgument(p, QStringLiteral("font-download"), Cli::tr("the font library file"));
  // The progress is the busy notice, one line per block on the terminal.
  return exitStatus(DownloadFont(s.ctx, FontDownloadRequest{QFileInfo(path).absoluteFilePath()}));
}

void serviceOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("KIND"), Cli::tr("0..4 (replies of 11, 6, 4096, 4096, 1 bytes)."));
}

int runServiceRead(CliSession& s, const QCommandLineParser& p) {
  const ServiceReadReport report = ServiceRead(s.ctx, ServiceReadRequest{wholeArgument(p, QStringLiteral("service-read"), 0, 4)});
  s.print(report.reply);
  // The reply is printed in either case; the text "Err" is the only sign of failure and gives
  // status 1.
  return report.reply == QStringLiteral("Err") ? 1 : 0;
}

}  // namespace

// runCaptionctl finds a command by its exact name. The run functions repeat these names as
// literals for their messages, so a renamed command has to be changed in both places.
QList<CliCommand> adminCommands() {
  return {
      CliCommand{QStringLiteral("write-address"), QStringLiteral("VALUE"),
                 Cli::tr("Write the address of the single connected device."), true, writeAddressOptions,
                 runWriteAddress},
      CliCommand{QStringLiteral("baud"), QStringLiteral("INDEX"),
                 Cli::tr("Change the rate of every device, then of the line (saved in savefiles/BTL.TXT)."), true,
                 baudOptions, runBaud},
      CliCommand{QStringLiteral("factory"), QStringLiteral("[--clear] [--baud INDEX]"),
                 Cli::tr("Factory options: delete power-on subtitles, move every device to one rate."), true,
                 factoryOptions, runFactory},
      CliCommand{QStringLiteral("font-download"), QStringLiteral("FILE"),
                 Cli::tr("Download a font library into the devices, block by block."), true, fontOptions,
                 runFontDownload},
      CliCommand{QStringLiteral("service-read"), QStringLiteral("KIND"),
                 Cli::tr("Service read-back; prints the reply in hex or Err."), true, serviceOptions,
                 runServiceRead},
  };
}

}  // namespace caption

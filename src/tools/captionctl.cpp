/*
 * Turns one captionctl command line into one run of a command. The arguments are parsed in two
 * passes: a global parser that stops at the first word that is no option, then a second parser for
 * what follows the command's name. The results go into a CliSession in a set order, first the
 * targets, then the port and rate for a command that needs a line, then the trace, and only then
 * does the command's own function run on it. A wrong option value is thrown as UsageError and
 * turned into the usage exit status in one place; otherwise the command's return value becomes the
 * exit status.
 */
#include "tools/captionctl.h"

#include "lines/port_table.h"
#include "link/network_address.h"
#include "link/port_map.h"
#include "window_model/port_selection.h"
#include "window_model/program_dir.h"
#include "tools/cli_commands.h"

namespace caption {

namespace {

// Only declares the options. Their ranges are tested later by applyTargets and applyPort, so the
// parser itself accepts `--address 999`.
void addGlobalOptions(QCommandLineParser& p) {
  p.addOption({QStringLiteral("port"),
               Cli::tr("The serial port: a device path (/dev/ttyUSB0, a pseudo-terminal), COM1..COM12 "
                       "(mapped through savefiles/PORTMAP.TXT of the program directory), sim:1,2,3 for "
                       "virtual caption machines at those addresses inside captionctl, or an "
                       "Ethernet-to-serial server: tcp://HOST:PORT (raw) or rfc2217://HOST:PORT (the line rate "
                       "follows --baud); an IPv6 host goes in brackets, tcp://[::1]:4001."),
               QStringLiteral("PATH")});
  p.addOption({QStringLiteral("connect-timeout"),
               Cli::tr("How long opening a network line waits for its server, in milliseconds (100..60000). "
                       "Default: 3000, or the name's own ?connect-timeout=MS."),
               QStringLiteral("MS")});
  p.addOption({QStringLiteral("baud"),
               Cli::tr("Line rate: 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200. Default: the rate "
                       "saved in savefiles/BTL.TXT, else 115200."),
               QStringLiteral("RATE")});
  p.addOption({QStringLiteral("broadcast"), Cli::tr("Send to all devices (the default; never verified).")});
  p.addOption({QStringLiteral("address"), Cli::tr("Send to one device address 0..255."), QStringLiteral("N")});
  p.addOption({QStringLiteral("queue"), Cli::tr("Send to a queue of device addresses 0..254, in this order."),
               QStringLiteral("A,B,...")});
  p.addOption({QStringLiteral("no-verify"),
               Cli::tr("Skip the delivery check that follows a send to an address or a queue.")});
  p.addOption({QStringLiteral("yes"), Cli::tr("Answer Yes to every question.")});
  p.addOption({QStringLiteral("program-dir"),
               Cli::tr("The program directory whose savefiles are read and written. Default: the folder of "
                       "the captionctl program; for an installed program the station's own "
                       "~/.local/share/caption-station."),
               QStringLiteral("DIR")});
  p.addOption({QStringLiteral("trace"),
               Cli::tr("Print every frame and reply on standard error as the operation runs, decoded: time, "
                       "direction, port and rate, pause before it, meaning and hex.")});
  p.addOption({QStringLiteral("line-log"),
               Cli::tr("Append the same rows to logs/line.log of the program directory (rotated at 1 MB, "
                       "5 files kept).")});
  p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, Cli::tr("Show this help.")});
}

// Lists each command by letting it fill a scratch parser with its options and cutting the listing
// out of Qt's help text. A new entry in allCommands() therefore appears here without further work.
QString fullHelp(const QCommandLineParser& global) {
  QString help = Cli::tr("captionctl sends content to caption machines and manages them over a serial line.\n\n"
                         "Usage: captionctl [global options] COMMAND [command options] ARGUMENTS\n\n");
  help += global.helpText().section(QLatin1Char('\n'), 2);  // the options, without Qt's usage line
  help += QStringLiteral("\nCommands:\n");
  for (const CliCommand& c : allCommands()) {
    QCommandLineParser p;
    c.addOptions(p);
    // Qt sizes the name column by the options alone: a command without options of its own would
    // get its argument names wrapped one character a line. Its help option (as in the command's
    // own help) sets the column and is left out of the listing.
    // (Qt's heading in the language of the help.)
    const QString heading = QCommandLineParser::tr("Options:");
    // Must be asked before the help option is added below, because that option would make the
    // heading appear for every command.
    const bool ownOptions = p.helpText().contains(QLatin1Char('\n') + heading + QLatin1Char('\n'));
    if (!ownOptions) p.addOption({{QStringLiteral("h"), QStringLiteral("help")}, Cli::tr("Show this help.")});
    help += QStringLiteral("\n  %1 %2\n    %3\n").arg(c.name, c.synopsis, c.summary);
    const QString options = p.helpText().section(QLatin1Char('\n'), 2);
    for (const QString& line : options.split(QLatin1Char('\n'))) {
      const QString item = line.trimmed();
      if (item.isEmpty()) continue;
      if (!ownOptions && (item == heading || item.startsWith(QStringLiteral("-h, --help"))))
        continue;
      help += QStringLiteral("    ") + line + QLatin1Char('\n');
    }
  }
  help += Cli::tr("\nEvery notice and message box the station window would show is printed as one line: a box as\n"
                  "its title, \": \" and its text (its text alone when it has no title); a notice as its text alone.\n"
                  "Every pause of the operation is kept.\n"
                  "Exit status: 0 when the operation ran to its end (also when the delivery check listed failures),\n"
                  "1 when it stopped at an error message, 2 for a usage error.\n");
  return help;
}

// Fills the delivery of the session from --broadcast, --address, --queue and --no-verify.
void applyTargets(CliSession& s, const QCommandLineParser& p) {
  Delivery& delivery = s.delivery;
  // Counts the target options given. With none of them the target stays as the session built it;
  // --broadcast sets nothing itself and only takes part in this count.
  const int chosen = int(p.isSet(QStringLiteral("broadcast"))) + int(p.isSet(QStringLiteral("address"))) +
                     int(p.isSet(QStringLiteral("queue")));
  if (chosen > 1) throw UsageError{Cli::tr("choose one of --broadcast, --address and --queue")};
  delivery.verify = !p.isSet(QStringLiteral("no-verify"));
  if (p.isSet(QStringLiteral("address"))) {
    // The range asked for fits a quint8, so the cast below keeps the value. 255 is accepted here,
    // while a queue ends at 254.
    const int address = intOption(p, QStringLiteral("address"), 0, 255, 0);
    delivery.target = TargetChoice::one(static_cast<quint8>(address));
  } else if (p.isSet(QStringLiteral("queue"))) {
    const QStringList items = p.value(QStringLiteral("queue")).split(QLatin1Char(','));
    if (items.size() > 255) throw UsageError{Cli::tr("--queue takes at most 255 addresses")};
    for (const QString& item : items) {
      bool ok = false;
      const int a = item.trimmed().toInt(&ok);
      // An empty item fails the conversion, so "1,,3" is refused, while "1, 3" passes because the
      // blanks are trimmed.
      if (!ok || a < 0 || a > 254) throw UsageError{Cli::tr("--queue takes addresses 0..254, not \"%1\"").arg(item)};
      // One byte per address, in the order typed and with repeats kept: "3,200,3" becomes the
      // bytes 03 C8 03.
      delivery.target.queue.append(static_cast<char>(a));
    }
    delivery.target.mode = AddressMode::Queue;
  }
}

// Opens nothing: names the port and sets the rate, as the window's selectors would.
void applyPort(CliSession& s, const QCommandLineParser& p) {
  const QString port = p.value(QStringLiteral("port")).trimmed();
  if (port.isEmpty()) throw UsageError{Cli::tr("this command needs --port")};
  // The map comes from the savefiles of the session's program directory, so the session has to
  // exist before the name can be resolved.
  s.port.setPortName(resolvePortName(port, parsePortMap(s.files.ReadSaveFile(QString::fromLatin1(kPortMapSaveName)))));
  s.port.setConnectTimeoutMs(intOption(p, QStringLiteral("connect-timeout"), kMinConnectTimeoutMs, kMaxConnectTimeoutMs, 0));

  // The rate is chosen in this order: --baud, the index saved in BTL.TXT, then index 7. A wrong
  // --baud is an error, but a saved line such as "9" or "abc" is passed over and 7 stays.
  int baudIndex = 7;
  if (p.isSet(QStringLiteral("baud"))) {
    // Without a success flag, toInt turns text that is no number into 0, which is not one of the
    // rates either.
    baudIndex = baudIndexOf(p.value(QStringLiteral("baud")).trimmed().toInt());
    if (baudIndex < 0) throw UsageError{Cli::tr("--baud takes 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200")};
  } else if (const auto saved = s.files.readFirstLine(QStringLiteral("BTL.TXT"))) {
    bool ok = false;
    const int i = saved->trimmed().toInt(&ok);
    if (ok && i >= 0 && i <= 7) baudIndex = i;
  }
  s.port.setBaudRate(baudRateOf(baudIndex));
}

int usage(const CliStreams& streams, const QString& message) { return printUsageError(streams.err, message); }

}  // namespace

int runCaptionctl(const QStringList& args, const CliStreams& streams) {
  QCommandLineParser global;
  // Everything from the command's name on is left for the second parser. In `--baud 9600 factory
  // --baud 2` the first value is the line's rate and the second is the command's own index.
  global.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
  // Makes `-port` mean `--port` instead of a run of one-letter options.
  global.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
  addGlobalOptions(global);
  // Unlike process(), parse() neither prints nor exits, so errors and help go to the caller's
  // streams and the status is returned.
  if (!global.parse(args)) return usage(streams, global.errorText());
  if (global.isSet(QStringLiteral("help"))) {
    std::fputs(fullHelp(global).toUtf8().constData(), streams.out);
    return 0;
  }
  const QStringList rest = global.positionalArguments();
  if (rest.isEmpty()) return usage(streams, Cli::tr("no command given"));

  const QList<CliCommand> commands = allCommands();
  // `found` points into `commands`, which must therefore live until the command has run.
  const auto found = std::find_if(commands.begin(), commands.end(), [&](const CliCommand& c) { return c.name == rest[0]; });
  if (found == commands.end()) return usage(streams, Cli::tr("unknown command \"%1\"").arg(rest[0]));

  QCommandLineParser local;
  const CommandText text{found->name, found->synopsis, found->summary, found->addOptions};
  // A status returned here ends the run before any session is built; no value means the command's
  // arguments were accepted.
  if (const auto status = parseCommandArguments(local, args.value(0), text, rest.mid(1), streams.out, streams.err))
    return *status;

  const QString programDir = programDirectory(global.value(QStringLiteral("program-dir")));
  CliSession session(programDir, streams, global.isSet(QStringLiteral("yes")),
                     found->ownLineThread ? LineWorker::Mode::OwnThread : LineWorker::Mode::Inline);
  try {
    // Applied for every command, even one that uses no port, so contradictory target options are
    // always refused.
    applyTargets(session, global);
    // needsPortWhen decides from the command's own options, so `local` must already be parsed. A
    // command that needs no port ignores --port.
    if (found->needsPort || (found->needsPortWhen != nullptr && found->needsPortWhen(local)))
      applyPort(session, global);
    session.startLineTrace(global.isSet(QStringLiteral("trace")) ? streams.err : nullptr,
                           global.isSet(QStringLiteral("line-log")));
    // Inside the try block because commands throw UsageError too, for instance for an argument out
    // of range.
    return found->run(session, local);
  } catch (const UsageError& e) {
    return usage(streams, e.message);
  }
}

}  // namespace caption

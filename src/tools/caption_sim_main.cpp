// caption-sim: a line of virtual caption machines on a pseudo-terminal, or with --tcp PORT on a
// loopback TCP port in raw mode. The first line printed is what the station opens (the
// terminal's path or tcp://127.0.0.1:PORT), for the station's --port or port map; then one line
// per frame received, decoded. Each device listens at its own baud rate; on a pseudo-terminal
// the rate the station set on the line is read from the terminal settings each time bytes
// arrive, on TCP the line keeps the --baud rate. The devices' close timers (the auto-close frame,
// one for the scrolling text and one for the static items) run on the computer's clock; each
// that fires prints a line. --timestamps puts the time before each such line. With --screens DIR every
// device's screen is kept as DIR/<address>.png, rewritten when a message changes it.
#include <algorithm>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <memory>

#include "sim/admin_frames.h"
#include "sim/screen_files.h"
#include "sim/sim_line.h"
#include "l10n/language.h"
#include "tools/sim_endpoint.h"

namespace {

// caption-sim's help and usage errors, translated with the locale.
struct SimText {
  Q_DECLARE_TR_FUNCTIONS(SimText)
};

// A usage error on standard error; the exit status 2.
int usage(const QString& message) {
  std::fputs((QStringLiteral("caption-sim: ") + message + QLatin1Char('\n')).toUtf8().constData(), stderr);
  return 2;
}

volatile std::sig_atomic_t stopRequested = 0;
constexpr unsigned long kRestGapMs = 50;  // between the two parts of a 0x84 or 0x90 answer
void requestStop(int) { stopRequested = 1; }

bool withTimestamps = false;  // --timestamps: each frame line begins with the time it was heard

void printLine(const QString& text) {
  std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
  std::fflush(stdout);
}

// A line about the devices: with --timestamps, after the local time to the millisecond.
void printEvent(const QString& text) {
  if (!withTimestamps) return printLine(text);
  printLine(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")) + text);
}

// Writes all of `bytes`, waiting while the station's receive buffer is full (up to 2 s).
void writeAll(caption::sim::SimEndpoint& pty, QByteArray bytes) {
  QElapsedTimer since;
  since.start();
  while (!bytes.isEmpty() && since.elapsed() < 2000) {
    const qint64 n = pty.write(bytes);
    if (n < 0) return;
    bytes.remove(0, n);
    if (!bytes.isEmpty()) QThread::msleep(2);
  }
}

bool isKnownRate(qint32 rate) {
  for (int i = 0; i < 8; ++i)
    if (caption::sim::baudOfIndex(i) == rate) return true;
  return false;
}

// Prints the lines logged since `logged` lines were (the line keeps only its latest ones) and
// brings the screens up to date when there were any; returns the new count.
qint64 printFresh(const caption::sim::SimLine& line, qint64 logged, caption::sim::ScreenFiles* screens) {
  const QStringList& log = line.log();
  const qint64 fresh = std::min<qint64>(line.logTotal() - logged, log.size());
  for (qsizetype i = log.size() - static_cast<qsizetype>(fresh); i < log.size(); ++i) printEvent(log[i]);
  if (fresh > 0 && screens != nullptr) screens->update(line);
  return line.logTotal();
}

// Answers the station until SIGINT or SIGTERM: each delivery is read with the rate the station
// set on the line; a slow device's answer waits its delay; after a cut the master is closed.
// `screens` (may be null) is brought up to date after every message received.
void serve(caption::sim::SimEndpoint& pty, caption::sim::SimLine& line, caption::sim::ScreenFiles* screens) {
  qint64 logged = 0;
  int session = pty.session();
  while (!stopRequested) {
    if (line.isCut()) {  // the plug is pulled: wait for the end
      QThread::msleep(20);
      continue;
    }
    line.tick();  // the devices' close timers run between deliveries too
    const bool readable = pty.waitReadable(20);
    if (pty.session() != session) {  // another station: what the last one left half sent is gone
      session = pty.session();
      line.restartReading();
    }
    if (!readable) {
      logged = printFresh(line, logged, screens);
      continue;
    }
    const qint32 rate = pty.baudRate();
    for (const caption::sim::Answer& a : line.answer(pty.readAvailable(), rate)) {
      if (a.delayMs > 0) QThread::msleep(static_cast<unsigned long>(a.delayMs));
      writeAll(pty, a.bytes);
      if (a.rest.isEmpty()) continue;
      QThread::msleep(kRestGapMs);  // the station takes the first counted part alone
      writeAll(pty, a.rest);
    }
    logged = printFresh(line, logged, screens);
    if (line.isCut()) {
      pty.close();
      printEvent(QStringLiteral("line cut after %1 bytes").arg(line.received()));
    }
  }
}

// Whether --screens is among the arguments: it needs the GUI application (text drawing).
bool wantsScreens(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--screens" || arg.startsWith("--screens=")) return true;
  }
  return false;
}

std::unique_ptr<QCoreApplication> makeApplication(int& argc, char* argv[]) {
  if (!wantsScreens(argc, argv)) return std::make_unique<QCoreApplication>(argc, argv);
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv);
  caption::l10n::installTranslations(caption::l10n::languageFromEnvironment());
  QCommandLineParser parser;
  parser.setApplicationDescription(
      SimText::tr("Serves virtual caption machines on a pseudo-terminal or a loopback TCP port. Prints what the station "
                  "opens first (the terminal's path or tcp://127.0.0.1:PORT), then a line per frame received."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("devices"), SimText::tr("Device addresses 0..254, comma separated."),
                    QStringLiteral("A,B,..."), QStringLiteral("1")});
  parser.addOption({QStringLiteral("channels"),
                    SimText::tr("1, or 4: each address value v is a machine answering at v*4+0..3 (v 0..62)."),
                    QStringLiteral("N"), QStringLiteral("1")});
  parser.addOption({QStringLiteral("baud"), SimText::tr("The devices' starting rate, 1200..115200."),
                    QStringLiteral("RATE"), QStringLiteral("115200")});
  parser.addOption({QStringLiteral("fault"),
                    SimText::tr("A device fault: ADDRESS:silent|slow:MS|wrong|extra|garbage|short|cut:N "
                                "(repeatable)."),
                    QStringLiteral("ADDRESS:MODE[:ARG]")});
  parser.addOption({QStringLiteral("screens"),
                    SimText::tr("Keep each device's screen as DIR/<address>.png (720x576), rewritten when it changes."),
                    QStringLiteral("DIR")});
  parser.addOption({QStringLiteral("tcp"),
                    SimText::tr("Serve on 127.0.0.1:PORT in raw mode instead of a pseudo-terminal (0: any free "
                                "port). The line keeps the --baud rate."),
                    QStringLiteral("PORT")});
  parser.addOption({QStringLiteral("timestamps"),
                    QStringLiteral("Begin each line about the devices with the local time, to the millisecond.")});
  parser.process(*app);
  withTimestamps = parser.isSet(QStringLiteral("timestamps"));

  const int channels = parser.value(QStringLiteral("channels")).toInt();
  const qint32 baud = parser.value(QStringLiteral("baud")).toInt();
  if (channels != 1 && channels != 4) {
    return usage(SimText::tr("--channels takes 1 or 4"));
  }
  if (!isKnownRate(baud)) {
    return usage(SimText::tr("--baud takes 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200"));
  }

  QList<int> addresses;
  for (const QString& item : parser.value(QStringLiteral("devices")).split(QLatin1Char(','))) {
    bool ok = false;
    const int a = item.trimmed().toInt(&ok);
    if (!ok || a < 0 || a > 254) {
      return usage(SimText::tr("--devices takes addresses 0..254"));
    }
    addresses.append(a);
  }

  caption::sim::SimLine line(addresses, channels, baud);
  for (const QString& option : parser.values(QStringLiteral("fault"))) {
    const auto f = caption::sim::parseDeviceFault(option);
    if (!f || !line.setFault(f->address, f->fault)) {
      return usage(SimText::tr("bad --fault %1").arg(option));
    }
  }

  std::unique_ptr<caption::sim::ScreenFiles> screens;
  if (parser.isSet(QStringLiteral("screens"))) {
    screens = std::make_unique<caption::sim::ScreenFiles>(parser.value(QStringLiteral("screens")));
    if (!screens->ok()) {
      std::fprintf(stderr, "caption-sim: --screens: %s\n", screens->error().toLocal8Bit().constData());
      return 2;
    }
    screens->update(line);  // the first picture of every device
  }

  std::unique_ptr<caption::sim::SimEndpoint> endpoint;
  QString error;
  if (parser.isSet(QStringLiteral("tcp"))) {
    bool ok = false;
    const uint port = parser.value(QStringLiteral("tcp")).toUInt(&ok);
    if (!ok || port > 65535) {
      return usage(SimText::tr("--tcp takes a port number 0..65535"));
    }
    auto tcp = std::make_unique<caption::sim::TcpEndpoint>(baud);
    if (!tcp->listen(static_cast<quint16>(port), error)) {
      std::fprintf(stderr, "caption-sim: %s\n", error.toLocal8Bit().constData());
      return 1;
    }
    endpoint = std::move(tcp);
  } else {
    auto pty = std::make_unique<caption::sim::PtyEndpoint>();
    if (!pty->open(error)) {
      std::fprintf(stderr, "caption-sim: %s\n", error.toLocal8Bit().constData());
      return 1;
    }
    endpoint = std::move(pty);
  }
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  printLine(endpoint->address());
  serve(*endpoint, line, screens.get());
  endpoint->close();
  return 0;
}

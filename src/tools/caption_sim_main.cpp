// caption-sim: a line of virtual caption machines on a pseudo-terminal. The first line printed
// is the terminal's path, for the station's --port or port map; then one line per frame
// received, decoded.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <csignal>
#include <cstdio>

#include "link/pseudo_terminal.h"
#include "sim/sim_line.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void requestStop(int) { stopRequested = 1; }

void printLine(const QString& text) {
  std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral(
      "Serves virtual caption machines on a pseudo-terminal. Prints the terminal's path first, then a line per "
      "frame received."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("devices"), QStringLiteral("Device addresses 0..254, comma separated."),
                    QStringLiteral("A,B,..."), QStringLiteral("1")});
  parser.process(app);

  QList<int> addresses;
  for (const QString& item : parser.value(QStringLiteral("devices")).split(QLatin1Char(','))) {
    bool ok = false;
    const int a = item.trimmed().toInt(&ok);
    if (!ok || a < 0 || a > 254) {
      std::fprintf(stderr, "caption-sim: --devices takes addresses 0..254\n");
      return 2;
    }
    addresses.append(a);
  }

  caption::PseudoTerminal pty;
  if (!pty.open()) {
    std::fprintf(stderr, "caption-sim: %s\n", pty.errorString().toLocal8Bit().constData());
    return 1;
  }
  std::signal(SIGINT, requestStop);
  std::signal(SIGTERM, requestStop);
  printLine(pty.slavePath());

  caption::sim::SimLine line(addresses);
  qsizetype logged = 0;
  while (!stopRequested) {
    if (!pty.waitReadable(20)) continue;
    const QByteArray replies = line.receive(pty.readAvailable());
    if (!replies.isEmpty()) pty.write(replies);
    for (; logged < line.log().size(); ++logged) printLine(line.log()[logged]);
  }
  pty.close();
  return 0;
}

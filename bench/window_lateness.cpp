// How late the window's own timer fires while the station works the line: the worst lateness of
// a 10 ms timer on the window's thread during a scroll send with the delivery check, a scan of
// 20 silent addresses and a 51-block font download, each on the built-in simulated line on the
// real clock. Each runs twice: with the line's requests on the window's thread (inline, the way
// the station ran them before it had a worker) and on the line's worker.
//
//   window_lateness [--rounds N]
//
// A measurement printed for the README, not a test.

#include <QApplication>
#include <QCheckBox>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "app/main/station_app.h"
#include "support/event_loop.h"

using namespace caption;
using caption::app::StationApp;
using caption::testing::spinUntil;

namespace {

void put(const QString& dir, const QString& relativePath, const QByteArray& bytes) {
  QDir(dir).mkpath(QFileInfo(relativePath).path());
  QFile f(QDir(dir).filePath(relativePath));
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) std::abort();
}

struct Scenario {
  const char* name;
  QByteArray devices;  // the simulated line's addresses
  std::function<void(const QString& dir)> prepare;
  std::function<void(StationApp&, const QString& dir)> act;
};

struct Measured {
  qint64 worstLateMs = 0;
  qint64 tookMs = 0;
};

Measured measure(const Scenario& s, LineWorker::Mode mode) {
  QTemporaryDir dir;
  put(dir.path(), QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:" + s.devices + "\r\n");
  put(dir.path(), QStringLiteral("savefiles/COM.TXT"), "1");
  s.prepare(dir.path());
  RealClock clock;
  StationApp station(dir.path(), clock, mode);
  station.op().answerer = [](const Message& m) { return m.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok; };
  station.start();
  spinUntil([&] { return !station.busy(); }, 10000);

  // The window's timer: every 10 ms, noting how much later than due it fired.
  constexpr qint64 kTickMs = 10;
  QElapsedTimer clockOfTicks;
  qint64 last = -1;
  Measured m;
  QTimer tick;
  tick.setTimerType(Qt::PreciseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clockOfTicks.elapsed();
    if (last >= 0) m.worstLateMs = std::max(m.worstLateMs, now - last - kTickMs);
    last = now;
  });
  clockOfTicks.start();
  tick.start(kTickMs);
  spinUntil([] { return false; }, 50);  // the timer runs before the operation starts
  QElapsedTimer took;
  took.start();
  s.act(station, dir.path());  // inline: returns when the operation has ended
  spinUntil([&] { return !station.busy(); }, 120000);
  m.tookMs = took.elapsed();
  spinUntil([] { return false; }, 50);
  tick.stop();
  station.window().close();
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Worst lateness of the window's timer while the line works."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("rounds"), QStringLiteral("Runs of each case (1..20, default 3)."), QStringLiteral("N")});
  parser.process(application);
  const int rounds = std::clamp(parser.value(QStringLiteral("rounds")).toInt(), 1, 20);

  QByteArray twentyRows;
  for (int a = 1; a <= 20; ++a) twentyRows += QByteArray::number(a) + "\r\nD\r\n";
  const QString fontName = QStringLiteral("font.bin");
  const Scenario scenarios[] = {
      {"scroll send, queue of 4 with the delivery check", "1,2,3,4",
       [](const QString& dir) {
         put(dir, QStringLiteral("data.txt"), "1\r\nA\r\n2\r\nB\r\n3\r\nC\r\n4\r\nD\r\n");
         put(dir, QStringLiteral("savefiles/Lv1Checked.TXT"), "1111");
         put(dir, QStringLiteral("savefiles/Gb_Dl_Dz.txt"), "2");
       },
       [](StationApp& st, const QString&) {
         st.window().richTextBox1()->setPlainText(QStringLiteral("欢迎光临"));
         if (!st.station().Check1) QTest::mouseClick(st.window().check1(), Qt::LeftButton);
         QTest::mouseClick(st.window().command25(0), Qt::LeftButton);
       }},
      {"scan of 20 silent addresses", "99",
       [twentyRows](const QString& dir) {
         put(dir, QStringLiteral("data.txt"), twentyRows);
         put(dir, QStringLiteral("savefiles/Lv1Checked.TXT"), QByteArray(20, '1'));
       },
       [](StationApp& st, const QString&) { QTest::mouseClick(st.window().command28(), Qt::LeftButton); }},
      {"font download, 51 blocks", "1",
       [fontName](const QString& dir) { put(dir, fontName, QByteArray(51 * 4096, '\x3C')); },
       [fontName](StationApp& st, const QString& dir) {
         const QString path = QDir(dir).filePath(fontName);
         st.chooseFontFile = [path] { return path; };
         QTest::mouseClick(st.window().command18(), Qt::LeftButton);
       }},
  };

  std::printf("%-50s %22s %22s\n", "while the line works", "line on window thread", "line on its worker");
  std::printf("%-50s %22s %22s\n", "", "worst late / took", "worst late / took");
  for (const Scenario& s : scenarios) {
    Measured inlineWorst, workerWorst;
    for (int r = 0; r < rounds; ++r) {
      const Measured a = measure(s, LineWorker::Mode::Inline);
      const Measured b = measure(s, LineWorker::Mode::OwnThread);
      inlineWorst.worstLateMs = std::max(inlineWorst.worstLateMs, a.worstLateMs);
      inlineWorst.tookMs = std::max(inlineWorst.tookMs, a.tookMs);
      workerWorst.worstLateMs = std::max(workerWorst.worstLateMs, b.worstLateMs);
      workerWorst.tookMs = std::max(workerWorst.tookMs, b.tookMs);
    }
    std::printf("%-50s %10lld / %6lld ms %10lld / %6lld ms\n", s.name, static_cast<long long>(inlineWorst.worstLateMs),
                static_cast<long long>(inlineWorst.tookMs), static_cast<long long>(workerWorst.worstLateMs),
                static_cast<long long>(workerWorst.tookMs));
    std::fflush(stdout);
  }
  return 0;
}

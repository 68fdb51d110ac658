// The whole station with its line's worker on a thread of its own, on the real clock and the
// built-in simulated line: the window keeps running while a send waits out its notice, input
// made meanwhile is dropped rather than replayed, and closing the window stops a long scan.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/main/station_app.h"
#include "link/line_monitor.h"
#include "protocol/frames.h"
#include "support/event_loop.h"

namespace caption::app {
namespace {

using caption::testing::spinUntil;

struct WindowWorkerTest : ::testing::Test {
  QTemporaryDir dir;
  RealClock clock;
  std::unique_ptr<StationApp> app;
  LineRecorder recorder;  // every write on the line, taken on the line's own thread
  QList<Message> boxes;

  void put(const QString& relativePath, const QByteArray& bytes) {
    QDir(dir.path()).mkpath(QFileInfo(relativePath).path());
    QFile f(QDir(dir.path()).filePath(relativePath));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  void start(const QByteArray& devices) {
    put(QStringLiteral("savefiles/PORTMAP.TXT"), "COM1=sim:" + devices + "\r\n");
    put(QStringLiteral("savefiles/COM.TXT"), "1");
    app = std::make_unique<StationApp>(dir.path(), clock);
    app->op().answerer = [this](const Message& m) {
      boxes.append(m);
      return m.buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    };
    app->start();
    ASSERT_TRUE(spinUntil([this] { return !app->busy(); }, 10000));  // the start-up port test
    LineRecorder* tap = &recorder;
    app->line().post([tap](DeviceLink& link) { link.setTap(tap); });
  }
  // The writes so far whose command byte is `command`.
  int writesOf(quint8 command) {
    for (const LineEvent& e : recorder.takeAll())
      if (e.kind == LineEvent::Kind::Write && e.bytes.startsWith("\x5A\x5B") && e.bytes.size() > 3 &&
          static_cast<quint8>(e.bytes[3]) == command)
        ++counted_;
    return counted_;
  }
  int counted_ = 0;
};

TEST_F(WindowWorkerTest, ASecondClickDuringASendIsDroppedAndTheWindowKeepsRunning) {
  start("1");
  MainWindow& w = app->window();
  w.richTextBox1()->setPlainText(QStringLiteral("AB"));
  const auto appendCommand = static_cast<quint8>(ScrollMessageFrame(AddressTarget{}, 1).at(3));

  int ticksWhileBusy = 0;  // the window's own timer keeps firing while the line works
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    if (app->busy()) ++ticksWhileBusy;
  });
  tick.start(10);
  bool busyAtSecondClick = false;
  QTest::mouseClick(w.command25(1), Qt::LeftButton);  // "追加发送"
  EXPECT_TRUE(app->busy());
  QTimer::singleShot(400, [&] {
    busyAtSecondClick = app->busy();
    QTest::mouseClick(w.command25(1), Qt::LeftButton);
  });
  QElapsedTimer since;
  since.start();
  ASSERT_TRUE(spinUntil([&] { return since.elapsed() > 450 && !app->busy(); }, 10000));
  // Anything queued would go out right after the first send: give it the time to show.
  spinUntil([] { return false; }, 300);
  tick.stop();
  EXPECT_TRUE(busyAtSecondClick);
  EXPECT_EQ(writesOf(appendCommand), 1);
  EXPECT_FALSE(app->op().mainWindowInputBlocked());
  // The notice's two seconds ran on the line: the window's 10 ms timer fired on through them.
  EXPECT_GE(ticksWhileBusy, 50);
}

TEST_F(WindowWorkerTest, ClosingTheWindowStopsALongScanAtTheNextAddress) {
  QByteArray rows;
  for (int a = 1; a <= 20; ++a) rows += QByteArray::number(a) + "\r\nD\r\n";
  put(QStringLiteral("data.txt"), rows);
  put(QStringLiteral("savefiles/Lv1Checked.TXT"), QByteArray(20, '1'));
  start("21");  // none of the twenty answers: about 7 s of asking
  const auto presence = static_cast<quint8>(PresenceQueryFrame(1).at(3));
  QTest::mouseClick(app->window().command28(), Qt::LeftButton);  // the scan
  ASSERT_TRUE(app->busy());
  spinUntil([] { return false; }, 700);
  app->window().close();
  ASSERT_TRUE(spinUntil([this] { return !app->line().busy(); }, 3000));
  const int asked = writesOf(presence);
  EXPECT_GE(asked, 1);
  EXPECT_LT(asked, 20);
  app.reset();  // shut-down as before, nothing left running on the line
  EXPECT_EQ(writesOf(presence), asked);
}

}  // namespace
}  // namespace caption::app

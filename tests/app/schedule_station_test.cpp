// The schedule panel from the station window: Ctrl+T opens it on the program directory's file,
// and its "立即运行" goes through the executor the station is given.

#include <QKeySequence>
#include <QShortcut>
#include <QTableWidget>

#include "app/schedule/schedule_panel.h"
#include "station_window_fixture.h"

namespace caption::app::testing {
namespace {

// Runs schedule entries by hand from the panel and checks where their content goes. Each test
// writes SCHEDULE.TXT before startStation, opens the panel and calls runNow on row 0. Two tests
// hand the station this executor, which records the content and answers true without sending
// anything. The other two keep the station's own executor and read the outcome from
// schedule-log.txt.
struct RecordingExecutor final : schedule::Executor {
  QList<schedule::Content> sent;
  schedule::RunResult run(const schedule::Content& c, const schedule::Target&, bool) override {
    sent << c;
    return {true, {}, {}, 0};
  }
};

using ScheduleStationTest = StationWindowTest;

TEST_F(ScheduleStationTest, CtrlTOpensThePanelAndRunNowUsesTheGivenExecutor) {
  put(QStringLiteral("savefiles/SCHEDULE.TXT"),
      "[entry]\nname = 问候\nstart = 2026-12-14 08:00\nkind = static-text\ntext = 您好\n");
  startStation();
  EXPECT_FALSE(app->busy());  // the start-up's port test has ended
  auto executor = std::make_unique<RecordingExecutor>();
  // The app takes ownership on the next line, so the plain pointer is taken first; it may be used
  // only while the app keeps this executor.
  RecordingExecutor* seen = executor.get();
  app->setScheduleExecutor(std::move(executor));
  // No panel exists before the first request, so the one found below was made by the shortcut.
  ASSERT_EQ(app->schedulePanel(), nullptr);
  QShortcut* key = nullptr;
  for (QShortcut* k : w().findChildren<QShortcut*>())
    if (k->key() == QKeySequence(QStringLiteral("Ctrl+T"))) key = k;
  ASSERT_NE(key, nullptr);
  // Emitting the signal skips key delivery, which would depend on the window having the focus.
  emit key->activated();
  SchedulePanel* panel = app->schedulePanel();
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->isVisible());
  ASSERT_EQ(panel->entryTable()->rowCount(), 1);
  EXPECT_EQ(panel->entryTable()->item(0, 0)->text(), QStringLiteral("问候"));
  ASSERT_TRUE(panel->runNow(0));
  ASSERT_EQ(seen->sent.size(), 1);
  EXPECT_EQ(seen->sent[0].text, QStringLiteral("您好"));
  EXPECT_NE(file(QStringLiteral("schedule-log.txt")), QByteArray("<missing>"));
}

TEST_F(ScheduleStationTest, RunNowSendsThroughTheStationsOperations) {
  put(QStringLiteral("savefiles/SCHEDULE.TXT"),
      "[entry]\nname = 问候\nstart = 2026-12-14 08:00\nkind = static-text\ntext = 您好\n");
  simulatedCom1("1,2");
  startStation();
  app->openSchedule();
  ASSERT_TRUE(app->schedulePanel()->runNow(0));
  const QString log = QString::fromUtf8(file(QStringLiteral("schedule-log.txt")));
  EXPECT_TRUE(log.contains(QStringLiteral("\t问候\t全部设备\t立即运行：已发送"))) << log.toStdString();
  const QString received = simLine().log().join(QLatin1Char('\n'));
  // The entry names no target: the log calls that 全部设备 and the line shows it as one send to
  // address 255.
  EXPECT_TRUE(received.contains(QStringLiteral("0x23 static to 255 big")) && received.contains(QStringLiteral(": 您好")))
      << received.toStdString();
}

TEST_F(ScheduleStationTest, RunNowWithThePortClosedIsRefusedAsTheWindowsSendsAre) {
  put(QStringLiteral("savefiles/SCHEDULE.TXT"),
      "[entry]\nname = 问候\nstart = 2026-12-14 08:00\nkind = static-text\ntext = 您好\n");
  // 0 is the closed port, the first entry of the port list.
  put(QStringLiteral("savefiles/COM.TXT"), "0");
  startStation();
  app->openSchedule();
  app->schedulePanel()->runNow(0);
  const QString log = QString::fromUtf8(file(QStringLiteral("schedule-log.txt")));
  EXPECT_TRUE(log.contains(QStringLiteral("立即运行：未发送：串口关闭，先选择串口"))) << log.toStdString();
}

TEST_F(ScheduleStationTest, RunNowWaitsWhileAnOperationRuns) {
  put(QStringLiteral("savefiles/SCHEDULE.TXT"),
      "[entry]\nname = 问候\nstart = 2026-12-14 08:00\nkind = static-text\ntext = 您好\n");
  startStation();
  auto executor = std::make_unique<RecordingExecutor>();
  RecordingExecutor* seen = executor.get();
  app->setScheduleExecutor(std::move(executor));
  app->openSchedule();
  int asked = 0;
  // Starts as true, so the test also fails if runNow is never reached from the box.
  bool ranDuringOperation = true;
  // Switching to the logo mode is an operation that shows a notice box; "立即运行" pressed while
  // that box is up is refused.
  const auto recordBox = app->op().answerer;
  // recordBox is captured by value because this lambda replaces the member it was copied from.
  app->op().answerer = [&, recordBox](const Message& m) {
    // Boxes titled 定时播出 go straight to recordBox, so one raised by runNow itself cannot call
    // runNow again.
    if (m.title != QStringLiteral("定时播出")) {
      ++asked;
      EXPECT_TRUE(app->busy());
      ranDuringOperation = app->schedulePanel()->runNow(0);
    }
    return recordBox(m);
  };
  pick(w().combo8(), 6);
  ASSERT_GT(asked, 0);
  EXPECT_FALSE(ranDuringOperation);
  EXPECT_TRUE(seen->sent.isEmpty());
  EXPECT_FALSE(app->busy());
  ASSERT_TRUE(app->schedulePanel()->runNow(0));  // once the operation has ended
  // One send, not two: the refused press was not kept and run later.
  EXPECT_EQ(seen->sent.size(), 1);
}

}  // namespace
}  // namespace caption::app::testing

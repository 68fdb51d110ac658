// The schedule service over a virtual day with the station's operations behind it and virtual
// caption machines on the line: what the devices received, when, and in what order.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "lines/simulated_line.h"
#include "runner/operation_executor.h"
#include "schedule/service.h"
#include "../schedule/schedule_builders.h"
#include "support/recording_operator.h"

using namespace caption;
using namespace caption::schedule;
using caption::schedule::testing::at;
using caption::schedule::testing::local;
using caption::schedule::testing::make;
using caption::testing::RecordingOperator;

namespace {

// Runs the operations and notes, for each run, the wall-clock minute and every message the
// devices logged during it.
class TimedExecutor final : public Executor {
 public:
  TimedExecutor(Executor& inner, const SimulatedLine& line, std::function<qint64()> wallSeconds)
      : inner_(inner), line_(line), wallSeconds_(std::move(wallSeconds)) {}
  RunResult run(const Content& content, const Target& target, bool verify) override {
    const std::string minute = local(wallSeconds_()).substr(11);
    const qint64 before = line_.line().logTotal();
    RunResult r = inner_.run(content, target, verify);
    const QStringList& log = line_.line().log();
    const qint64 added = line_.line().logTotal() - before;
    for (qsizetype i = log.size() - added; i < log.size(); ++i)
      received.push_back(minute + " " + log[i].section(QLatin1Char(':'), 0, 0).toStdString());
    return r;
  }
  std::vector<std::string> received;

 private:
  Executor& inner_;
  const SimulatedLine& line_;
  std::function<qint64()> wallSeconds_;
};

TEST(ServiceDayOnTheLine, EachSendReachesTheDevicesAtItsTimeInOrder) {
  QTemporaryDir dir;
  VirtualClock clock;
  SimulatedLine line{{1, 2, 3}, clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  OperationExecutor operations{SendContext{link, op, dir.path()}};
  const qint64 base = at("2026-12-15 05:00") * 1000;
  const auto wallMs = [&] { return base + clock.nowMs(); };
  TimedExecutor executor{operations, line, [&] { return wallMs() / 1000; }};

  Entry lobby = make("大堂", Priority::Default, "2026-12-01 00:00");
  Entry breakfast = make("早餐", Priority::Window, "2026-12-14 07:30", "09:30", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
                         ContentKind::StaticText);
  breakfast.target = Target{TargetKind::Queue, 0, {1, 2, 7}};
  breakfast.verify = true;
  breakfast.retries = 1;  // 7 is not on the line: asked once more, alone
  Entry alert = make("停水", Priority::Interrupt, "2026-12-15 09:00", "09:10");
  Entry check = make("巡检", Priority::Window, "2026-12-15 12:00", "", "", ContentKind::PresenceCheck);
  check.content.addresses = {1, 2, 5};

  RunLog log{dir.filePath(QStringLiteral("schedule-log.txt"))};
  std::vector<RunRecord> records;
  ScheduleService service({lobby, breakfast, alert, check}, executor, clock, wallMs, log);
  service.onRecord = [&](const RunRecord& r) { records.push_back(r); };
  const qint64 stopMs = at("2026-12-15 13:00") * 1000;
  service.run([&] { return wallMs() >= stopMs; });

  const std::vector<std::string> expected{
      "05:00 0x22 scroll to 255 replace big",  // the default, from the start
      "07:30 0x24 auto-close to 255 after 1 s",  // the default gives way to the window
      "07:30 0x23 static to 255 queue [1,2,7] big spacing 5 x 0 y 0 brightness 0 background 6",
      "07:30 0xD2 delivery query to 1",
      "07:30 0xD2 delivery query to 2",
      "07:30 0xD2 delivery query to 7",
      "07:30 0x23 static to 255 queue [7] big spacing 5 x 0 y 0 brightness 0 background 6",
      "07:30 0xD2 delivery query to 7",
      "09:00 0x24 auto-close to 255 queue [1,2,7] after 1 s",  // the interrupt covers the window
      "09:00 0x22 scroll to 255 replace big",
      "09:00 0x24 auto-close to 255 after 600 s",  // and ends by itself at 09:10
      "09:10 0x23 static to 255 queue [1,2,7] big spacing 5 x 0 y 0 brightness 0 background 6 close 1200 s",
      "09:10 0xD2 delivery query to 1",
      "09:10 0xD2 delivery query to 2",
      "09:10 0xD2 delivery query to 7",
      "09:10 0x24 auto-close to 255 queue [1,2,7] after 1200 s",
      "09:10 0x23 static to 255 queue [7] big spacing 5 x 0 y 0 brightness 0 background 6 close 1200 s",
      "09:10 0xD2 delivery query to 7",
      "09:10 0x24 auto-close to 255 queue [7] after 1200 s",
      "09:30 0x22 scroll to 255 replace big",  // the default again
      "12:00 0x16 presence to 1",
      "12:00 0x16 presence to 2",
      "12:00 0x16 presence to 5",
  };
  EXPECT_EQ(executor.received, expected);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().result, QStringLiteral("!! 停止应答: 5"));
}

}  // namespace

// The schedule service over a virtual day with the station's operations behind it and virtual
// caption machines on the line: what the devices received, when, and in what order.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>

#include "protocol/frame_decoder.h"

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
      if (!log[i].startsWith(QStringLiteral("device ")))  // the devices' close timers: another test's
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
  const qint64 base = at("2026-12-15 05:00") * 1000;
  const auto wallMs = [&] { return base + clock.nowMs(); };
  OperationExecutor operations{SendContext{link, op, dir.path()}, wallMs};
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
      // And ends by itself at 09:10: the seconds are counted when the close goes out, after the send.
      "09:00 0x24 auto-close to 255 after 598 s",
      "09:10 0x23 static to 255 queue [1,2,7] big spacing 5 x 0 y 0 brightness 0 background 6",
      "09:10 0xD2 delivery query to 1",
      "09:10 0xD2 delivery query to 2",
      "09:10 0xD2 delivery query to 7",
      "09:10 0x24 auto-close to 255 queue [1,2,7] after 1198 s",
      "09:10 0x23 static to 255 queue [7] big spacing 5 x 0 y 0 brightness 0 background 6",
      "09:10 0xD2 delivery query to 7",
      "09:10 0x24 auto-close to 255 queue [7] after 1195 s",
      "09:30 0x22 scroll to 255 replace big",  // the default again
      "12:00 0x16 presence to 1",
      "12:00 0x16 presence to 2",
      "12:00 0x16 presence to 5",
  };
  EXPECT_EQ(executor.received, expected);
  // The first check of 5 has nothing to compare with: it does not answer, it did not "stop".
  const auto checkRecord = std::find_if(records.begin(), records.end(), [](const RunRecord& r) { return r.entry == QStringLiteral("巡检"); });
  ASSERT_NE(checkRecord, records.end());
  EXPECT_EQ(checkRecord->failed, QList<int>{5});
  EXPECT_TRUE(std::none_of(records.begin(), records.end(), [](const RunRecord& r) { return r.result.startsWith(QStringLiteral("!!")); }));
}

// What a device shows: its scrolling text and its static text, "-" for none.
std::string shown(const SimulatedLine& line, quint8 address) {
  const sim::DeviceState& s = line.line().device(address)->state();
  const QString scroll = s.scrollCodes.isEmpty() ? QStringLiteral("-") : decodeDeviceText(s.scrollCodes);
  const QString text = s.staticCodes.isEmpty() ? QStringLiteral("-") : decodeStaticText(s.staticCodes);
  return (scroll + QStringLiteral(" | ") + text).toStdString();
}

// A day on the simulated devices, whose close timers run on the same virtual clock: what device
// 1 shows at every second that matters. The default, a window of the same kind that replaces it,
// an interrupt inside the window, the window given back the second the interrupt ends, the default
// again; then a static window in its place that the devices close themselves, to the second.
TEST(ServiceDayOnTheLine, TheScreensShowWhatTheScheduleSaysAtEverySecondThatMatters) {
  QTemporaryDir dir;
  VirtualClock clock;
  SimulatedLine line{{1, 2}, clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  const qint64 base = at("2026-12-15 07:00") * 1000;
  const auto wallMs = [&] { return base + clock.nowMs(); };
  OperationExecutor executor{SendContext{link, op, dir.path()}, wallMs};

  Entry lobby = make("大堂", Priority::Default, "2026-12-01 00:00");
  Entry breakfast = make("早餐", Priority::Window, "2026-12-15 07:30", "09:30");
  Entry alert = make("停水", Priority::Interrupt, "2026-12-15 08:00", "08:10");
  Entry evening = make("晚间", Priority::Window, "2026-12-15 18:00", "18:30", "", ContentKind::StaticText);
  for (Entry* e : {&breakfast, &alert, &evening}) e->verify = true;
  for (Entry* e : {&breakfast, &alert, &evening}) e->target = Target{TargetKind::Queue, 0, {1, 2}};
  lobby.target = Target{TargetKind::Queue, 0, {1, 2}};

  RunLog log{dir.filePath(QStringLiteral("schedule-log.txt"))};
  // The moments looked at, and what device 1 must show then.
  const std::vector<std::pair<const char*, std::string>> expected{
      {"07:29:59", "大堂 | -"},
      {"07:30:05", "早餐 | -"},  // replaced at once: no close went before it
      {"07:59:59", "早餐 | -"},
      {"08:00:05", "停水 | -"},
      {"08:09:59", "停水 | -"},  // the interrupt runs to its end
      {"08:10:05", "早餐 | -"},  // and the window is given back then
      {"09:29:59", "早餐 | -"},
      {"09:30:05", "大堂 | -"},
      {"09:31:30", "大堂 | -"},  // no close timer of the window takes the default down afterwards
      {"18:00:05", "- | 晚间"},  // the window outranks the default, which is closed
      {"18:29:59", "- | 晚间"},  // counted from the moment the close was sent, not from the start
      {"18:30:01", "大堂 | -"},  // the devices closed it themselves; the default is back
      {"18:40:00", "大堂 | -"},
  };
  std::vector<std::string> seen;
  std::vector<std::string> wanted;
  for (const auto& [t, what] : expected) wanted.push_back(std::string(t) + " " + what);
  size_t next = 0;
  const auto secondsOf = [](const char* hms) {
    const QTime t = QTime::fromString(QString::fromLatin1(hms), QStringLiteral("HH:mm:ss"));
    return at("2026-12-15 00:00") * 1000 + qint64(t.msecsSinceStartOfDay());
  };
  const auto look = [&] {
    while (next < expected.size() && wallMs() >= secondsOf(expected[next].first)) {
      line.tick();
      seen.push_back(std::string(expected[next].first) + " " + shown(line, 1));
      ++next;
    }
  };
  // The service sleeps at most 200 ms at a time: the devices are looked at within that of each
  // moment; sends take virtual time, so the moments after a change leave them 5 s.
  ServiceOptions options;
  options.maxSleepMs = 200;
  ScheduleService sampled({lobby, breakfast, alert, evening}, executor, clock, wallMs, log, options);
  const qint64 stopMs = at("2026-12-15 18:41") * 1000;
  sampled.run([&] {
    look();
    return wallMs() >= stopMs;
  });
  EXPECT_EQ(seen, wanted);
  // Device 2 got the same.
  EXPECT_EQ(shown(line, 2), "大堂 | -");
}

}  // namespace

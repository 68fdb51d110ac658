// What the service holds does not grow with its runs: three busy virtual weeks (a send every
// minute, retries of a silent address, presence checks whose answers change every hour,
// windows covered by interrupts), with what the service holds looked at after every day.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "link/clock.h"
#include "recording_executor.h"
#include "schedule/service.h"
#include "schedule_builders.h"

namespace caption::schedule {
namespace {

using namespace testing;

QList<Entry> busySchedule() {
  Entry lobby = make("大堂", Priority::Default, "2026-12-01 00:00");
  Entry ticker = make("滚动", Priority::Window, "2026-12-01 00:00", "", "FREQ=MINUTELY", ContentKind::ScrollAppend);
  Entry menu = make("早餐", Priority::Window, "2026-12-01 07:30", "09:30", "FREQ=DAILY", ContentKind::StaticText);
  Entry alert = make("插播", Priority::Interrupt, "2026-12-01 08:00", "08:10", "FREQ=DAILY");
  Entry queue = make("通知", Priority::Window, "2026-12-01 00:30", "", "FREQ=HOURLY");
  queue.target = Target{TargetKind::Queue, 0, {1, 9}};
  queue.verify = true;
  queue.retries = 2;
  Entry check = make("巡检", Priority::Window, "2026-12-01 00:05", "", "FREQ=HOURLY", ContentKind::PresenceCheck);
  check.content.addresses = {1, 2, 3, 4};
  return {lobby, ticker, menu, alert, queue, check};
}

TEST(ServiceFootprint, WhatTheServiceHoldsStaysBoundedOverWeeksOfRuns) {
  QTemporaryDir dir;
  VirtualClock clock;
  const qint64 base = at("2026-12-15 00:00") * 1000;
  const auto wallMs = [&] { return base + clock.nowMs(); };
  RecordingExecutor executor{[&] { return wallMs() / 1000; }};
  // 9 never answers; the presence answers change every hour, so something stops answering or
  // comes back at every check.
  executor.answer = [&](const Content& content, const Target&) {
    RunResult r{true, {}, {}, 0};
    const qint64 hour = wallMs() / 3600000;
    if (content.kind == ContentKind::PresenceCheck) {
      for (int a : content.addresses)
        if ((hour + a) % 3 == 0) r.failedAddresses << a;
    } else if (content.kind != ContentKind::Close) {
      r.failedAddresses << 9;
    }
    return r;
  };
  const QList<Entry> entries = busySchedule();
  RunLog log{dir.filePath(QStringLiteral("schedule-log.txt"))};
  ScheduleService service(entries, executor, clock, wallMs, log);
  qint64 changes = 0;
  service.onRecord = [&](const RunRecord& r) { changes += r.result.startsWith(QStringLiteral("!! ")); };

  // The planner keeps one expansion: at most the horizon and the day it looks back.
  const Expansion widest = expandSchedule(entries, at("2026-12-15 00:00") - 86400,
                                          at("2026-12-15 00:00") + Planner::kHorizonSeconds + 1);
  const int days = 21;
  std::vector<ServiceFootprint> daily;
  std::vector<size_t> runsPerDay;
  service.run([&] {
    if (int(daily.size()) == days) return true;  // asked more than once at the end
    if (wallMs() < base + qint64(daily.size() + 1) * 86400 * 1000) return false;
    daily.push_back(service.footprint());
    runsPerDay.push_back(executor.runs.size());
    executor.runs.clear();
    return int(daily.size()) == days;
  });

  ASSERT_EQ(int(daily.size()), days);
  for (int d = 0; d < days; ++d) {
    SCOPED_TRACE("day " + std::to_string(d + 1));
    EXPECT_GE(runsPerDay[d], 1440u + 24u * 3u);  // every minute, and the hourly send with two retries
    EXPECT_EQ(daily[d].presenceEntries, 1);
    EXPECT_LE(daily[d].silentAddresses, 4);
    EXPECT_GT(daily[d].occurrences, 0);
    EXPECT_LE(daily[d].occurrences, widest.occurrences.size());
    EXPECT_LE(daily[d].segments, widest.segments.size());
  }
  EXPECT_GE(changes, days * 24);  // the presence comparison really ran at every check
}

TEST(ServiceFootprint, ReplacedEntriesForgetThePresenceOfTheOldOnes) {
  QTemporaryDir dir;
  VirtualClock clock;
  const qint64 base = at("2026-12-15 00:00") * 1000;
  const auto wallMs = [&] { return base + clock.nowMs(); };
  RecordingExecutor executor{[&] { return wallMs() / 1000; }};
  executor.answer = [](const Content&, const Target&) { return RunResult{true, {}, {3}, 0}; };
  Entry check = make("巡检", Priority::Window, "2026-12-01 00:05", "", "FREQ=HOURLY", ContentKind::PresenceCheck);
  check.content.addresses = {1, 2, 3};
  RunLog log{dir.filePath(QStringLiteral("schedule-log.txt"))};
  ScheduleService service({check}, executor, clock, wallMs, log);
  EXPECT_EQ(service.runDue(at("2026-12-15 00:05")), 1);
  EXPECT_EQ(service.footprint().presenceEntries, 1);
  EXPECT_EQ(service.footprint().silentAddresses, 1);
  service.replaceEntries({make("大堂", Priority::Default, "2026-12-01 00:00")});
  EXPECT_EQ(service.footprint().presenceEntries, 0);
  EXPECT_EQ(service.footprint().silentAddresses, 0);
}

}  // namespace
}  // namespace caption::schedule

// What holds the line at a time, and what the planner tells the service to do: windows,
// covers and their end, the devices' own close, restart catch-up and missed sends.
#include <gtest/gtest.h>

#include "schedule/planner.h"
#include "schedule_builders.h"

namespace caption::schedule {
namespace {

using namespace testing;

QList<Entry> day() {
  return {
      make("默认", Priority::Default, "2026-12-01 00:00"),
      make("早餐", Priority::Window, "2026-12-14 07:30", "09:30", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"),
      make("夜间", Priority::Window, "2026-12-14 22:00", "06:00", "FREQ=DAILY"),
      make("停电通知", Priority::Interrupt, "2026-12-16 08:00", "08:45"),
      make("会议", Priority::Window, "2026-12-16 08:30", "11:00"),
  };
}

std::string nameAt(Planner& p, const char* t) {
  const auto c = p.chosenAt(at(t));
  return c ? p.entries()[c->entry].name.toStdString() : std::string("(none)");
}

TEST(Planner, WhatHoldsTheLine) {
  const struct {
    const char* t;
    const char* name;
  } rows[] = {
      {"2026-12-15 07:29", "默认"},
      {"2026-12-15 07:30", "早餐"},
      {"2026-12-15 09:29", "早餐"},
      {"2026-12-15 09:30", "默认"},   // the window ended: the default again
      {"2026-12-15 23:59", "夜间"},
      {"2026-12-16 03:00", "夜间"},   // past midnight
      {"2026-12-16 06:00", "默认"},
      {"2026-12-16 07:59", "早餐"},
      {"2026-12-16 08:00", "停电通知"},  // the interrupt outranks the window it covers
      {"2026-12-16 08:44", "停电通知"},
      {"2026-12-16 08:45", "会议"},   // two windows: the later start wins
      {"2026-12-16 10:00", "会议"},
      {"2026-12-16 11:00", "默认"},   // breakfast ended while covered
      {"2026-12-19 08:00", "默认"},   // Saturday: no breakfast
      {"2026-11-30 12:00", "(none)"},  // before the default begins
  };
  Planner p(day());
  for (const auto& r : rows) EXPECT_EQ(nameAt(p, r.t), r.name) << r.t;
}

TEST(Planner, DisabledAndTiedEntries) {
  QList<Entry> entries{make("甲", Priority::Window, "2026-12-15 08:00", "10:00"),
                       make("乙", Priority::Window, "2026-12-15 08:00", "10:00"),
                       make("丙", Priority::Interrupt, "2026-12-15 08:30", "09:00")};
  entries[2].enabled = false;
  Planner p(entries);
  EXPECT_EQ(nameAt(p, "2026-12-15 08:40"), "甲");  // equal rank and start: the one higher in the file
}

std::vector<std::string> describe(const Planner& p, const QList<Step>& steps) {
  std::vector<std::string> out;
  for (const Step& s : steps) {
    const char* kinds[] = {"send", "again", "close", "missed"};
    std::string line = std::string(kinds[int(s.kind)]) + " " + p.entries()[s.entry].name.toStdString();
    if (s.content.closeAfterSeconds > 0) line += " auto " + std::to_string(s.content.closeAfterSeconds);
    out.push_back(line);
  }
  return out;
}

using Script = std::vector<std::pair<const char*, std::vector<std::string>>>;

void play(Planner& p, const Script& script) {
  for (const auto& [t, expected] : script) EXPECT_EQ(describe(p, p.step(at(t))), expected) << t;
}

TEST(Planner, WindowsOpenCloseAndGiveTheLineBack) {
  Planner p(day());
  play(p, {
              {"2026-12-16 07:00", {"again 默认"}},
              {"2026-12-16 07:30", {"close 默认", "send 早餐"}},  // covered by the interrupt at 08:00: no auto-close
              {"2026-12-16 08:00", {"close 早餐", "send 停电通知 auto 2700"}},
              {"2026-12-16 08:30", {}},  // the meeting starts covered
              {"2026-12-16 08:45", {"again 会议 auto 8100"}},  // the interrupt closed itself
              {"2026-12-16 11:00", {"again 默认"}},
          });
}

TEST(Planner, AWindowLongerThanTheDevicesCanCountIsClosedExplicitly) {
  QList<Entry> entries{make("节日", Priority::Window, "2026-12-24 08:00", "+2 08:00"),
                       make("二维码", Priority::Window, "2026-12-26 09:00", "10:00", "", ContentKind::QrCode)};
  Planner p(entries);
  play(p, {
              {"2026-12-24 07:00", {}},
              {"2026-12-24 08:00", {"send 节日"}},
              {"2026-12-26 08:00", {"close 节日"}},
              {"2026-12-26 09:00", {"send 二维码"}},  // a QR code has no time of its own
              {"2026-12-26 10:00", {"close 二维码"}},
          });
}

TEST(Planner, RestartSendsTheOpenWindowAgainWithTheTimeLeft) {
  Planner p(day());
  play(p, {{"2026-12-15 08:10", {"again 早餐 auto 4800"}}});
  Planner q(day());
  play(q, {{"2026-12-15 23:00", {"again 夜间 auto 25200"}}});
}

TEST(Planner, MissedSendsBeyondTheGraceAreLoggedNotSent) {
  QList<Entry> entries{make("通知", Priority::Interrupt, "2026-12-15 10:00"),
                       make("巡检", Priority::Window, "2026-12-15 10:02", "", "", ContentKind::PresenceCheck),
                       make("开字幕", Priority::Window, "2026-12-15 10:20", "", "", ContentKind::CaptionsOn)};
  Planner p(entries, 300);
  play(p, {
              {"2026-12-15 09:00", {}},
              {"2026-12-15 10:06", {"missed 通知", "send 巡检"}},  // six and four minutes late
              {"2026-12-15 10:20", {"send 开字幕"}},
          });
}

TEST(Planner, AtStartUpTheSendsOfTheLastGracePeriodStillRun) {
  QList<Entry> entries{make("早", Priority::Window, "2026-12-15 09:50", "", "", ContentKind::CaptionsOn),
                       make("通知", Priority::Interrupt, "2026-12-15 10:00", "", "", ContentKind::StaticText)};
  Planner p(entries, 300);
  play(p, {{"2026-12-15 10:03", {"send 通知"}}});
}

TEST(Planner, ClockGoingBackStartsOverWithoutRunningSendsTwice) {
  QList<Entry> entries{make("早餐", Priority::Window, "2026-12-15 07:30", "09:30"),
                       make("巡检", Priority::Window, "2026-12-15 08:00", "", "", ContentKind::PresenceCheck)};
  Planner p(entries);
  play(p, {
              {"2026-12-15 08:00", {"again 早餐 auto 5400", "send 巡检"}},
              {"2026-12-15 07:50", {"again 早餐 auto 6000"}},
          });
}

TEST(Planner, NextWakeIsTheNextChangeOrStart) {
  QList<Entry> entries = day();
  entries << make("巡检", Priority::Window, "2026-12-15 08:00", "", "", ContentKind::PresenceCheck);
  Planner p(entries);
  EXPECT_EQ(local(p.nextWake(at("2026-12-15 07:00"))), "2026-12-15 07:30");
  EXPECT_EQ(local(p.nextWake(at("2026-12-15 07:30"))), "2026-12-15 08:00");
  EXPECT_EQ(local(p.nextWake(at("2026-12-15 08:00"))), "2026-12-15 09:30");
}

}  // namespace
}  // namespace caption::schedule

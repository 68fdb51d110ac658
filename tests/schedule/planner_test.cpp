// What holds the line at a time, and what the planner tells the service to do: windows,
// covers and their end, the devices' own close, restart catch-up and missed sends.
#include <gtest/gtest.h>

#include <functional>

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
              // Replacing scrolls all day: nothing is closed first, and no scroll is told to close
              // itself, since the next one follows at its end on the same timer.
              {"2026-12-16 07:30", {"send 早餐"}},
              {"2026-12-16 08:00", {"send 停电通知"}},
              {"2026-12-16 08:30", {}},  // the meeting starts covered
              {"2026-12-16 08:45", {"again 会议"}},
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

std::vector<std::string> describeSettle(const Planner& p, const QList<Step>& steps) {
  std::vector<std::string> out = describe(p, steps);
  for (qsizetype i = 0; i < steps.size(); ++i)
    if (steps[i].settleMs > 0) out[size_t(i)] += " after " + std::to_string(steps[i].settleMs) + " ms";
  return out;
}

// What one content does to the one before it, by kind: a replacing send takes the place of what
// is shown; anything else needs a close first, and when the close shares the devices' timer with
// the next content, that waits until the close took effect. A window closes itself only when
// what follows does not share its timer.
TEST(Planner, ClosesOnlyWhatTheNextSendDoesNotReplace) {
  const struct {
    const char* what;
    ContentKind first;
    ContentKind second;
    Target secondTarget;
    std::vector<std::string> at9;
    std::vector<std::string> at10;
  } rows[] = {
      {"scroll over scroll", ContentKind::ScrollReplace, ContentKind::ScrollReplace, {}, {"send 甲"},
       {"send 乙 auto 3600"}},
      {"append after scroll", ContentKind::ScrollReplace, ContentKind::ScrollAppend, {},
       {"send 甲"}, {"close 甲", "send 乙 auto 3600 after 1500 ms"}},
      {"static after scroll", ContentKind::ScrollReplace, ContentKind::StaticText, {},
       {"send 甲 auto 3600"}, {"send 乙 auto 3600"}},
      {"static over static", ContentKind::StaticText, ContentKind::StaticText, {}, {"send 甲"}, {"send 乙 auto 3600"}},
      {"picture after static text", ContentKind::StaticText, ContentKind::TextPicture, {},
       {"send 甲"}, {"close 甲", "send 乙 auto 3600 after 1500 ms"}},
      {"scroll to fewer devices", ContentKind::ScrollReplace, ContentKind::ScrollReplace, {TargetKind::Address, 3, {}},
       {"send 甲"}, {"close 甲", "send 乙 auto 3600 after 1500 ms"}},
      {"QR code over QR code", ContentKind::QrCode, ContentKind::QrCode, {}, {"send 甲"}, {"send 乙"}},
  };
  for (const auto& r : rows) {
    QList<Entry> entries{make("甲", Priority::Window, "2026-12-15 09:00", "10:00", "", r.first),
                         make("乙", Priority::Window, "2026-12-15 10:00", "11:00", "", r.second)};
    entries[1].target = r.secondTarget;
    Planner p(entries);
    p.step(at("2026-12-15 08:00"));
    EXPECT_EQ(describeSettle(p, p.step(at("2026-12-15 09:00"))), r.at9) << r.what;
    EXPECT_EQ(describeSettle(p, p.step(at("2026-12-15 10:00"))), r.at10) << r.what;
  }
}

// The devices count at most 60000 s: a window that long closes itself, one a second longer is
// closed by the service at its end.
TEST(Planner, TheDevicesOwnCloseLimitIsTheEdge) {
  for (const qint64 length : {qint64(60000), qint64(60001)}) {
    Entry e = make("长", Priority::Window, "2026-12-15 08:00");
    const QDateTime end = QDateTime::fromSecsSinceEpoch(at("2026-12-15 08:00") + length, QTimeZone(kZone));
    e.end = WindowEnd{int(e.startDate.daysTo(end.date())), end.time()};
    Planner p({e});
    p.step(at("2026-12-15 07:00"));
    const QList<Step> start = p.step(at("2026-12-15 08:00"));
    ASSERT_EQ(start.size(), 1) << length;
    const bool closesItself = length <= kDeviceAutoCloseLimit;
    EXPECT_EQ(start[0].content.closeAfterSeconds, closesItself ? 60000 : 0) << length;
    EXPECT_EQ(start[0].content.closeAt, closesItself ? at("2026-12-15 08:00") + length : 0) << length;
    const QList<Step> atEnd = p.step(at("2026-12-15 08:00") + length);
    EXPECT_EQ(describe(p, atEnd), closesItself ? std::vector<std::string>{} : std::vector<std::string>{"close 长"})
        << length;
  }
}

// At start-up the planner looks back over the grace period: a send due exactly at its start runs,
// one a second earlier is past it. While running, the same edge tells a late send from a missed one.
TEST(Planner, TheLookBackInstantIsInsideTheGrace) {
  const qint64 due = at("2026-12-15 10:00");
  const struct {
    const char* what;
    std::optional<qint64> before;  // a step before, while running; none: the first step at start-up
    qint64 now;
    std::vector<std::string> expected;
  } rows[] = {
      {"start-up exactly at start + grace", std::nullopt, due + 300, {"send 通知"}},
      {"start-up a second later", std::nullopt, due + 301, {}},
      {"running, exactly grace late", due - 1, due + 300, {"send 通知"}},
      {"running, a second more", due - 1, due + 301, {"missed 通知"}},
  };
  for (const auto& r : rows) {
    Planner p({make("通知", Priority::Interrupt, "2026-12-15 10:00", "", "", ContentKind::StaticText)}, 300);
    if (r.before) p.step(*r.before);
    EXPECT_EQ(describe(p, p.step(r.now)), r.expected) << r.what;
  }
}

TEST(Planner, AnEditThatKeepsWhatHoldsTheLineTakesItOver) {
  QList<Entry> entries{make("早餐", Priority::Window, "2026-12-15 07:30", "09:30"),
                       make("晚餐", Priority::Window, "2026-12-15 18:00", "20:00")};
  Planner old(entries);
  old.step(at("2026-12-15 08:00"));
  const struct {
    const char* what;
    std::function<void(QList<Entry>&)> edit;
    bool kept;
  } rows[] = {
      {"another entry changed", [](QList<Entry>& e) { e[1].content.text = QStringLiteral("夜宵"); }, true},
      {"entries reordered", [](QList<Entry>& e) { e.swapItemsAt(0, 1); }, true},
      {"its text changed", [](QList<Entry>& e) { e[0].content.text = QStringLiteral("早点"); }, false},
      {"its end moved", [](QList<Entry>& e) { e[0].end->time = QTime(10, 0); }, false},
      {"its target changed", [](QList<Entry>& e) { e[0].target = Target{TargetKind::Address, 1, {}}; }, false},
  };
  for (const auto& r : rows) {
    QList<Entry> edited = entries;
    r.edit(edited);
    Planner next(edited);
    next.resumeAfter(at("2026-12-15 08:00"));
    EXPECT_EQ(next.adoptLine(old, at("2026-12-15 08:00")), r.kept) << r.what;
    EXPECT_EQ(next.step(at("2026-12-15 08:01")).isEmpty(), r.kept) << r.what;
  }
}

TEST(Planner, RestartSendsTheOpenWindowAgainWithTheTimeLeft) {
  QList<Entry> windows = day();
  windows.removeFirst();  // no default after the windows: they close themselves
  Planner p(windows);
  play(p, {{"2026-12-15 08:10", {"again 早餐 auto 4800"}}});
  Planner q(windows);
  play(q, {{"2026-12-15 23:00", {"again 夜间 auto 25200"}}});
  Planner withDefault(day());
  play(withDefault, {{"2026-12-15 08:10", {"again 早餐"}}});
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

// The service loop over virtual days: each run at the right time, in the right order, to the
// right targets; retries of silent addresses; presence changes; clock jumps; the log; stop.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QTimeZone>
#include <QTemporaryDir>

#include "link/clock.h"
#include "recording_executor.h"
#include "schedule/port_lock.h"
#include "schedule/service.h"
#include "schedule_builders.h"

namespace caption::schedule {
namespace {

using namespace testing;

// Runs one service over virtual time and collects what it did in two places: the executor keeps
// the sends, and the record callback keeps what was logged. The tests compare both as lines of
// text. Wall time is derived from the virtual clock, so a day passes without real waiting and a
// test can shift the wall clock alone.
class ServiceDay : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  VirtualClock clock;
  qint64 base = 0;    // wall-clock ms at virtual time 0
  qint64 jumpAt = -1;  // virtual ms from which the wall clock is `jumpBy` ms off
  qint64 jumpBy = 0;
  // The callable is evaluated at each send, so a recorded run carries the wall time of that send,
  // including any jump already in effect.
  RecordingExecutor executor{[this] { return wallMs() / 1000; }};
  // Must stay below `dir`, since members are initialised in order of declaration and the path is
  // taken from it.
  RunLog log{dir.filePath(QStringLiteral("schedule-log.txt"))};
  std::vector<RunRecord> records;

  // The jump is added for good once virtual time reaches `jumpAt`. With base 06:59, jumpAt 660000
  // and jumpBy 3600000, virtual 659999 ms is just before 07:10 and virtual 660000 ms is 08:10. A
  // negative `jumpAt` means no jump.
  qint64 wallMs() { return base + clock.nowMs() + (jumpAt >= 0 && clock.nowMs() >= jumpAt ? jumpBy : 0); }

  // Takes the virtual clock to be at 0, because `base` is set to `from` without subtracting the
  // time already elapsed. A test that runs a second service on the same clock has to set `base`
  // itself, as the daylight saving test does.
  void runUntil(const QList<Entry>& entries, const char* from, const char* until) {
    base = at(from) * 1000;
    // The end is judged by the wall clock, so a forward jump brings it closer in virtual time.
    const qint64 stopMs = at(until) * 1000;
    ScheduleService service(entries, executor, clock, [this] { return wallMs(); }, log);
    // Set before run(), because the start record and the missed sends are reported from within it.
    service.onRecord = [this](const RunRecord& r) { keep(r); };
    service.run([&] { return wallMs() >= stopMs; });
  }

  // The runs' records in `records`, the service's own (start, stop) in `serviceRecords`.
  void keep(const RunRecord& r) {
    // The service's own records are told apart by their entry name alone, which keeps start and
    // stop out of the expected results of the tests.
    if (r.entry == QString::fromUtf8(kServiceRecordName)) serviceRecords.push_back(r);
    else records.push_back(r);
  }
  std::vector<RunRecord> serviceRecords;

  // Gives one line per send in the order of execution, such as "09:00 scroll-replace 停水 auto=600
  // -> 全部设备". Dropping 11 characters removes the date and its space from "2026-12-15 09:00".
  std::vector<std::string> runs() {
    std::vector<std::string> out;
    for (const RecordedRun& r : executor.runs) {
      std::string line = local(r.wallSeconds).substr(11) + " " + kindName(r.content.kind).toStdString();
      // Appended piece by piece: a literal + std::string here draws a false -Wrestrict at -O3.
      if (r.content.kind == ContentKind::Close) {
        // A close names the kind it takes down, so the tests can tell that the right content was
        // closed.
        line += '(';
        line += kindName(r.content.closes).toStdString();
        line += ')';
      } else if (!r.content.text.isEmpty()) {
        line += ' ';
        line += r.content.text.toStdString();
      }
      // Shown only if the send carries its own closing time. A line without it means that nothing
      // was asked of the devices.
      if (r.content.closeAfterSeconds > 0) line += " auto=" + std::to_string(r.content.closeAfterSeconds);
      line += " -> " + targetDisplay(r.target).toStdString();
      out.push_back(line);
    }
    return out;
  }

  // The time is the one stored in the record, not the time of the send, so it also covers records
  // with no send behind them, such as missed entries.
  std::vector<std::string> results() const {
    std::vector<std::string> out;
    for (const RunRecord& r : records)
      if (r.entry != QString::fromUtf8(kServiceRecordName))
        out.push_back(local(r.time).substr(11) + " " + r.entry.toStdString() + " " + r.result.toStdString());
    return out;
  }

  // The runs' wall-clock times to the second.
  std::vector<std::string> runTimes() const {
    // Seconds are needed here because link retries begin 5 s apart and would look alike in the
    // "HH:mm" of the other helpers.
    std::vector<std::string> out;
    for (const RecordedRun& r : executor.runs)
      out.push_back(QDateTime::fromSecsSinceEpoch(r.wallSeconds, QTimeZone(kZone)).toString(QStringLiteral("HH:mm:ss")).toStdString());
    return out;
  }
};

TEST_F(ServiceDay, AVirtualDayRunsEachSendAtItsTimeInOrderToItsTargets) {
  // Begins two weeks earlier and has no end, so it fills the line whenever no window or interrupt
  // holds it: here from 06:00 to 07:30 and from 09:30 to 22:00.
  Entry lobby = make("大堂", Priority::Default, "2026-12-01 00:00");
  // The first occurrence is on a Monday and the test day is the Tuesday after it, so the 07:30 run
  // comes from the weekly rule.
  Entry breakfast = make("早餐", Priority::Window, "2026-12-14 07:30", "09:30", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR",
                         ContentKind::StaticText);
  breakfast.target = Target{TargetKind::Queue, 0, {3, 12}};
  Entry alert = make("停水", Priority::Interrupt, "2026-12-15 09:00", "09:10");
  // A presence check happens at a moment and does not take the line: the lobby text is neither
  // closed before it nor sent again after it.
  Entry check = make("巡检", Priority::Window, "2026-12-15 12:00", "", "", ContentKind::PresenceCheck);
  check.target = Target{TargetKind::Address, 7, {}};
  // The window crosses midnight, so at 05:00 on the 15th the occurrence of the 14th is still open.
  Entry night = make("夜间", Priority::Window, "2026-12-14 22:00", "06:00", "FREQ=DAILY", ContentKind::QrCode);
  runUntil({lobby, breakfast, alert, check, night}, "2026-12-15 05:00", "2026-12-16 00:00");
  // At a change of content the close comes first and goes to the targets of the old content, then
  // the new content is sent to its own. No close is expected at 09:10 or 09:30, because those
  // sends carried closing times: 09:00 plus 600 s, and 09:10 plus 1200 s.
  const std::vector<std::string> expected{
      "05:00 qr-code 夜间 -> 全部设备",  // open at start-up: sent again
      "06:00 close(qr-code) -> 全部设备",
      "06:00 scroll-replace 大堂 -> 全部设备",
      "07:30 close(scroll-replace) -> 全部设备",
      "07:30 static-text 早餐 -> 队列 3,12",  // covered at 09:00: closed by the station
      "09:00 close(static-text) -> 队列 3,12",
      "09:00 scroll-replace 停水 auto=600 -> 全部设备",
      "09:10 static-text 早餐 auto=1200 -> 队列 3,12",  // given back for its last 20 minutes
      "09:30 scroll-replace 大堂 -> 全部设备",
      "12:00 presence-check 巡检 -> 地址 7",
      "22:00 close(scroll-replace) -> 全部设备",
      "22:00 qr-code 夜间 -> 全部设备",
  };
  EXPECT_EQ(runs(), expected);
  // Checked apart because runs() does not print the QR data.
  EXPECT_EQ(executor.runs.front().content.qrData.toStdString(), "q");
}

TEST_F(ServiceDay, SilentAddressesAreSentToAgainAsAQueue) {
  Entry notice = make("通知", Priority::Window, "2026-12-15 08:00", "");
  notice.target = Target{TargetKind::Queue, 0, {1, 2, 3}};
  notice.verify = true;
  // Counts the sends after the first one, so at most three go out.
  notice.retries = 2;
  int call = 0;
  executor.answer = [&](const Content&, const Target&) {
    ++call;
    // The first send leaves 2 and 3 silent, the first retry leaves 3, and so does the second. Each
    // retry goes only to those that were silent in the send before it.
    return RunResult{true, {}, call == 1 ? QList<int>{2, 3} : QList<int>{3}, 0};
  };
  runUntil({notice}, "2026-12-15 07:59", "2026-12-15 08:01");
  EXPECT_EQ(runs(), (std::vector<std::string>{"08:00 scroll-replace 通知 -> 队列 1,2,3",
                                              "08:00 scroll-replace 通知 -> 队列 2,3",
                                              "08:00 scroll-replace 通知 -> 队列 3"}));
  EXPECT_TRUE(executor.runs[0].verify);
  EXPECT_EQ(results(), (std::vector<std::string>{"08:00 通知 已发送", "08:00 通知 第1次重试：已发送",
                                                 "08:00 通知 第2次重试：已发送"}));
  // With the retries used up, the last record still names the address that never answered.
  EXPECT_EQ(records.back().failed, QList<int>{3});
}

TEST_F(ServiceDay, ARefusedSendIsNotRetriedAndIsLoggedAsRefused) {
  Entry notice = make("通知", Priority::Window, "2026-12-15 08:00", "");
  notice.retries = 3;
  // Not accepted, but with error code 0: this is a refusal, not a link failure, so neither the
  // entry's retries nor the growing link delay applies.
  executor.answer = [](const Content&, const Target&) { return RunResult{false, QStringLiteral("目标地址有误"), {}, 0}; };
  // Runs on for ten minutes so that a delayed retry would show up as a second run.
  runUntil({notice}, "2026-12-15 07:59", "2026-12-15 08:10");
  EXPECT_EQ(executor.runs.size(), 1u);
  EXPECT_EQ(results(), std::vector<std::string>{"08:00 通知 未发送：目标地址有误"});
}

// A link that failed (the adapter pulled) is tried again 5 s later, then twice as long each time
// up to 5 minutes apart, while the window holds the line; the close it asks of the devices is
// counted from the moment of the try that reached them.
TEST_F(ServiceDay, ALinkErrorIsTriedAgainWithAGrowingDelayWhileTheWindowHoldsTheLine) {
  Entry window = make("早餐", Priority::Window, "2026-12-15 08:00", "08:20");
  const qint64 back = at("2026-12-15 08:07");  // the adapter is plugged in again
  // Answers by the time of the try and not by a call count, so the moment of recovery does not
  // depend on how many tries came before it.
  executor.answer = [&](const Content&, const Target&) {
    if (wallMs() / 1000 >= back) return RunResult{true, {}, {}, 0};
    return RunResult{false, QStringLiteral("串口的设备已被拔出"), {}, 8106};
  };
  runUntil({window}, "2026-12-15 07:59", "2026-12-15 08:30");
  // The delays are 5, 10, 20, 40, 80 and 160 s, then 300 s instead of 320. The adapter is back at
  // 08:07, but that is noticed only at the next try, 08:10:15.
  EXPECT_EQ(runTimes(), (std::vector<std::string>{"08:00:00", "08:00:05", "08:00:15", "08:00:35", "08:01:15",
                                                  "08:02:35", "08:05:15", "08:10:15"}));
  // The window is 1200 s long and the successful try comes 615 s into it, which leaves 585 s.
  // Sending the full 1200 s would keep the text up past 08:20.
  EXPECT_EQ(executor.runs.back().content.closeAfterSeconds, 20 * 60 - 615);
  const std::vector<std::string> r = results();
  ASSERT_EQ(r.size(), 8u);
  EXPECT_EQ(r[0], "08:00 早餐 通信错误 8106：串口的设备已被拔出，5秒后重试");
  // The retry number counts tries after the first, so the sixth record is retry 5, and the delay
  // it names is the one to the next try.
  EXPECT_EQ(r[5], "08:02 早餐 通信错误后第5次重试：通信错误 8106：串口的设备已被拔出，160秒后重试");
  EXPECT_EQ(r[6], "08:05 早餐 通信错误后第6次重试：通信错误 8106：串口的设备已被拔出，5分钟后重试");
  EXPECT_EQ(r[7], "08:10 早餐 通信错误后第7次重试：已发送，585秒后自动关闭");
}

TEST_F(ServiceDay, RetriesEndWhenTheEntryNoLongerHoldsTheLine) {
  // Lasts one minute: the tries at 0, 5, 15 and 35 s fall inside it, and the next, at 75 s, would
  // come after its end.
  Entry window = make("早餐", Priority::Window, "2026-12-15 08:00", "08:01");
  Entry moment = make("通知", Priority::Interrupt, "2026-12-15 09:00", "", "", ContentKind::CaptionsOn);
  // The error code alone marks a link failure here; the message is empty.
  executor.answer = [](const Content&, const Target&) { return RunResult{false, {}, {}, 8002}; };
  runUntil({window, moment}, "2026-12-15 07:59", "2026-12-15 09:30");
  EXPECT_EQ(runTimes(), (std::vector<std::string>{"08:00:00", "08:00:05", "08:00:15", "08:00:35",
                                                  // a send at a moment: for the grace period of 300 s
                                                  "09:00:00", "09:00:05", "09:00:15", "09:00:35", "09:01:15",
                                                  "09:02:35"}));
  const std::vector<std::string> r = results();
  // Four tries and one giving-up record for the window, then six tries and one giving-up record
  // for the moment.
  ASSERT_EQ(r.size(), 12u);
  EXPECT_EQ(r[4], "08:01 早餐 不再重试：已不是当前播出内容");
  // After the try at 155 s the next would be due at 315 s, past the 300 s of grace. The record is
  // made when the grace ends, not when that try would have been due.
  EXPECT_EQ(r[11], "09:05 通知 不再重试：已超过宽限时间");
}

TEST_F(ServiceDay, PresenceChangesAreLoggedProminently) {
  Entry check = make("巡检", Priority::Window, "2026-12-15 08:00", "", "FREQ=HOURLY", ContentKind::PresenceCheck);
  check.content.addresses = {1, 2, 5};
  int call = 0;
  executor.answer = [&](const Content&, const Target&) {
    ++call;
    // Nobody is silent at 08:00, 2 and 5 are at 09:00, and only 5 is at 10:00.
    const QList<int> silent = call == 2 ? QList<int>{2, 5} : call == 3 ? QList<int>{5} : QList<int>{};
    return RunResult{true, {}, silent, 0};
  };
  runUntil({check}, "2026-12-15 07:59", "2026-12-15 10:01");
  // Only differences from the check before are reported: at 10:00 address 2 is back, while 5,
  // still silent, is not named again.
  EXPECT_EQ(results(), (std::vector<std::string>{"08:00 巡检 已发送", "09:00 巡检 已发送", "09:00 巡检 !! 停止应答: 2,5",
                                                 "10:00 巡检 已发送", "10:00 巡检 !! 恢复应答: 2"}));
}

TEST_F(ServiceDay, AForwardClockJumpSendsTheOpenWindowAgainAndLogsWhatItPassedOver) {
  Entry window = make("早餐", Priority::Window, "2026-12-15 07:00", "09:00");
  // Due at 07:20, a time the wall clock never shows. At 08:10 it is 50 minutes late, well past the
  // grace, so it is logged and not sent.
  Entry oneOff = make("通知", Priority::Interrupt, "2026-12-15 07:20", "", "", ContentKind::StaticText);
  jumpAt = 11 * 60 * 1000;  // at 07:10 the wall clock jumps on by an hour
  jumpBy = 3600 * 1000;
  runUntil({window, oneOff}, "2026-12-15 06:59", "2026-12-15 08:30");
  // The second send asks for 3000 s, the 50 minutes from 08:10 to the unchanged end at 09:00.
  EXPECT_EQ(runs(), (std::vector<std::string>{"07:00 scroll-replace 早餐 auto=7200 -> 全部设备",
                                              "08:10 scroll-replace 早餐 auto=3000 -> 全部设备"}));
  ASSERT_EQ(results().size(), 3u);
  EXPECT_EQ(results()[2], "08:10 通知 已错过(应于 2026-12-15 07:20 执行)");
}

TEST_F(ServiceDay, TheDaylightSavingDaysRunOnce) {
  const char* ny = "America/New_York";
  // On 14 March New York clocks go from 02:00 straight to 03:00, so 02:30 does not exist that day;
  // the run is expected at 03:30.
  Entry spring = make("春", Priority::Window, "2027-03-12 02:30", "", "FREQ=DAILY", ContentKind::CaptionsOn);
  spring.timeZone = QString::fromLatin1(ny);
  // On 7 November 01:30 comes twice, and the single recorded run shows that the repeated hour does
  // not trigger the entry again.
  Entry fall = make("秋", Priority::Window, "2027-11-05 01:30", "", "FREQ=DAILY", ContentKind::CaptionsOff);
  fall.timeZone = QString::fromLatin1(ny);
  base = at("2027-03-14 00:00", ny) * 1000;
  const qint64 springEnd = at("2027-03-15 00:00", ny) * 1000;
  {
    ScheduleService service({spring}, executor, clock, [this] { return wallMs(); }, log);
    service.run([&] { return wallMs() >= springEnd; });
  }
  ASSERT_EQ(executor.runs.size(), 1u);
  EXPECT_EQ(local(executor.runs[0].wallSeconds, ny), "2027-03-14 03:30");
  executor.runs.clear();
  // The clock has already moved on by the spring day, so the elapsed time is taken off to make the
  // wall clock start at midnight here.
  base = at("2027-11-07 00:00", ny) * 1000 - clock.nowMs();
  const qint64 fallEnd = at("2027-11-08 00:00", ny) * 1000;
  ScheduleService service({fall}, executor, clock, [this] { return wallMs(); }, log);
  service.run([&] { return wallMs() >= fallEnd; });
  ASSERT_EQ(executor.runs.size(), 1u);
  EXPECT_EQ(local(executor.runs[0].wallSeconds, ny), "2027-11-07 01:30");
}

TEST_F(ServiceDay, EveryRunIsAppendedToTheLogFile) {
  Entry notice = make("通知", Priority::Window, "2026-12-15 08:00", "");
  notice.target = Target{TargetKind::Queue, 0, {4, 9}};
  // Address 9 stays silent, which the log line shows in a last field after the result.
  executor.answer = [](const Content&, const Target&) { return RunResult{true, {}, {9}, 0}; };
  runUntil({notice}, "2026-12-15 07:59", "2026-12-15 08:01");
  QFile f(log.path());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // One line each for the start, the send and the stop.
  ASSERT_EQ(lines.size(), 3) << text.toStdString();
  // The service's start and stop frame the runs.
  // (Written in this computer's local time, with its offset.)
  EXPECT_TRUE(lines[0].endsWith(QStringLiteral("\t定时服务\t\t定时服务已启动：1 个条目"))) << text.toStdString();
  EXPECT_EQ(RunLog::timeOf(lines[0]), at("2026-12-15 07:59"));
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\t通知\t队列 4,9\t已发送\t无应答: 9"))) << text.toStdString();
  EXPECT_EQ(RunLog::timeOf(lines[1]), at("2026-12-15 08:00"));
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral("\t定时服务\t\t定时服务已停止"))) << text.toStdString();
  EXPECT_EQ(RunLog::timeOf(lines[2]), at("2026-12-15 08:01"));
}

// At start the service logs what it missed since the last record in the log; what the first
// step still runs (the grace period) and a window still open are not missed.
TEST_F(ServiceDay, AtStartTheSendsMissedWhileDownAreLogged) {
  // Stands for the end of an earlier service and marks the point from which missed sends are
  // counted. The entry due at 05:00 lies before it and is not reported.
  ASSERT_TRUE(log.append({at("2026-12-15 06:00"), QString::fromUtf8(kServiceRecordName), {}, QStringLiteral("定时服务已停止"), {}}));
  Entry early = make("早", Priority::Window, "2026-12-15 05:00", "", "", ContentKind::CaptionsOn);  // before the stop
  Entry on = make("开", Priority::Window, "2026-12-15 07:00", "", "", ContentKind::CaptionsOn);
  // Opened and closed again while nothing ran, so it counts as missed, unlike the window below,
  // which is still open at 08:00.
  Entry shortWindow = make("短", Priority::Window, "2026-12-15 07:10", "07:20");
  Entry open = make("长", Priority::Window, "2026-12-15 07:30", "12:00", "", ContentKind::StaticText);
  Entry late = make("迟", Priority::Interrupt, "2026-12-15 07:56", "", "", ContentKind::CaptionsOff);  // in the grace
  runUntil({early, on, shortWindow, open, late}, "2026-12-15 08:00", "2026-12-15 08:01");
  // Missed entries are logged before the first sends. The open window is marked as sent again,
  // with the 4 hours to 12:00 as 14400 s, and the 07:56 entry, 240 s late, goes out as a normal
  // send.
  EXPECT_EQ(results(), (std::vector<std::string>{"08:00 开 已错过(应于 2026-12-15 07:00 执行，定时服务未运行)",
                                                 "08:00 短 已错过(应于 2026-12-15 07:10 执行，定时服务未运行)",
                                                 "08:00 长 已重发，14400秒后自动关闭", "08:00 迟 已发送"}));
  ASSERT_EQ(serviceRecords.size(), 2u);
  EXPECT_EQ(serviceRecords.front().result, QStringLiteral("定时服务已启动：5 个条目"));
  EXPECT_EQ(serviceRecords.back().result, QStringLiteral("定时服务已停止"));
}

TEST_F(ServiceDay, AnEditThatLeavesTheLineAsItWasSendsNothing) {
  const Entry breakfast = make("早餐", Priority::Window, "2026-12-15 08:00", "10:00");
  const Entry dinner = make("晚餐", Priority::Window, "2026-12-15 18:00", "20:00");
  Entry dinnerEdited = dinner;
  dinnerEdited.content.text = QStringLiteral("晚餐 18:00-20:30");
  Entry breakfastEdited = breakfast;
  breakfastEdited.content.text = QStringLiteral("早餐 8-10");
  base = at("2026-12-15 07:59") * 1000;
  int edits = 0;
  ScheduleService service({breakfast, dinner}, executor, clock, [this] { return wallMs(); }, log);
  // Asked repeatedly while the service runs, so the counter hands out each new list once; an empty
  // optional means the schedule is unchanged.
  service.changedEntries = [&]() -> std::optional<QList<Entry>> {
    // 08:30: another entry edited; 09:00: the one on the line edited.
    if (edits == 0 && wallMs() >= at("2026-12-15 08:30") * 1000) {
      ++edits;
      return QList<Entry>{breakfast, dinnerEdited};
    }
    if (edits == 1 && wallMs() >= at("2026-12-15 09:00") * 1000) {
      ++edits;
      return QList<Entry>{breakfastEdited, dinnerEdited};
    }
    return std::nullopt;
  };
  const qint64 stopMs = at("2026-12-15 09:30") * 1000;
  service.run([&] { return wallMs() >= stopMs; });
  // The new list at 08:30 causes no send because the entry on the line is the same in it. At 09:00
  // its text differs, so it is sent again with the 3600 s left until 10:00, and no close goes
  // before it.
  EXPECT_EQ(runs(), (std::vector<std::string>{"08:00 scroll-replace 早餐 auto=7200 -> 全部设备",
                                              "09:00 scroll-replace 早餐 8-10 auto=3600 -> 全部设备"}));
}

TEST_F(ServiceDay, TheFirstPresenceCheckReportsNoAddressAsStopped) {
  Entry check = make("巡检", Priority::Window, "2026-12-15 08:00", "", "FREQ=HOURLY", ContentKind::PresenceCheck);
  check.content.addresses = {1, 2, 5};
  // The same address is silent both times: the first check has nothing to be compared with, and
  // the second finds no change.
  executor.answer = [](const Content&, const Target&) { return RunResult{true, {}, {5}, 0}; };
  runUntil({check}, "2026-12-15 07:59", "2026-12-15 09:01");
  EXPECT_EQ(results(), (std::vector<std::string>{"08:00 巡检 已发送", "09:00 巡检 已发送"}));
  EXPECT_EQ(records[0].failed, QList<int>{5});  // the check's own record names it as not answering
}

// The service's log times carry their offset, so that they are read back exactly.
TEST(RunLogFile, TimesAreReadBackFromTheirLines) {
  QTemporaryDir dir;
  RunLog log(dir.filePath(QStringLiteral("l.txt")));
  // The file does not exist until the first append, and that reads as no last record, not as an
  // error.
  EXPECT_EQ(lastRecordTime(log.path()), std::nullopt);
  ASSERT_TRUE(log.append({1765000000, QStringLiteral("a"), QStringLiteral("全部设备"), QStringLiteral("已发送"), {}}));
  ASSERT_TRUE(log.append({1765000061, QStringLiteral("b"), QStringLiteral("全部设备"), QStringLiteral("已发送"), {}}));
  EXPECT_EQ(lastRecordTime(log.path()), 1765000061);
  // The limit lies one second after the first record, so only the second is counted.
  EXPECT_EQ(recordsSince(log.path(), 1765000001).size(), 1);
  // A zone 3:30 behind UTC reaches 08:00 later than UTC does, so 12600 s are added.
  EXPECT_EQ(RunLog::timeOf(QStringLiteral("2026-12-15 08:00:00 -03:30\tx")), at("2026-12-15 08:00", "UTC") + 3 * 3600 + 1800);
  // A time without seconds is refused, not read as a full minute.
  EXPECT_EQ(RunLog::timeOf(QStringLiteral("2026-12-15 08:00 +08:00\tx")), std::nullopt);
  EXPECT_EQ(RunLog::timeOf(QStringLiteral("garbage")), std::nullopt);
}

TEST_F(ServiceDay, ARunWaitsWhileAnotherProgramDrivesThePort) {
  // Set before the lock is made, so that this lock and the service's both use the test's own
  // folder.
  qputenv("CAPTION_LOCK_DIR", dir.path().toUtf8());
  PortLock window(QStringLiteral("/dev/ttyS9"));  // the station window, mid-send
  ASSERT_TRUE(window.tryLock());
  int waits = 0;
  // The other holder lets go at the third call, which puts the run at 08:00:03 instead of
  // 08:00:00.
  clock.onProcessEvents = [&] {
    if (++waits == 3) window.unlock();
  };
  Entry notice = make("通知", Priority::Window, "2026-12-15 08:00", "");
  base = at("2026-12-15 07:59") * 1000;
  ServiceOptions options;
  // Has to be the same name as in the lock above, or the two would not compete.
  options.portName = QStringLiteral("/dev/ttyS9");
  ScheduleService service({notice}, executor, clock, [this] { return wallMs(); }, log, options);
  service.onRecord = [this](const RunRecord& r) { keep(r); };
  const qint64 stopMs = at("2026-12-15 08:01") * 1000;
  service.run([&] { return wallMs() >= stopMs; });
  // The variable belongs to the whole process and would otherwise carry over into the tests that
  // follow.
  qunsetenv("CAPTION_LOCK_DIR");
  ASSERT_EQ(executor.runs.size(), 1u);
  EXPECT_EQ(executor.runs[0].wallSeconds, at("2026-12-15 08:00") + 3);  // three tries, a second apart
  // The wait is recorded once, however many tries it takes, and then the send.
  ASSERT_EQ(records.size(), 2u);
  // Only the start is compared, because the process number that follows differs on each run.
  EXPECT_TRUE(records[0].result.startsWith(QStringLiteral("等待端口：端口 /dev/ttyS9 正由另一个程序使用(进程 ")))
      << records[0].result.toStdString();
  EXPECT_EQ(records[1].result.toStdString(), "已发送");
  EXPECT_TRUE(window.tryLock());  // the service let the line go after its run
}

TEST_F(ServiceDay, AChangedScheduleClosesWhatTheOldOnePutUpAndCarriesOn) {
  const Entry qr = make("二维码", Priority::Window, "2026-12-15 08:00", "10:00", "", ContentKind::QrCode);
  // In both lists and already run at 08:30, so it also shows that a change of schedule does not
  // repeat what is done.
  const Entry check = make("巡检", Priority::Window, "2026-12-15 08:30", "", "", ContentKind::PresenceCheck);
  const Entry lobby = make("大堂", Priority::Default, "2026-12-01 00:00");
  base = at("2026-12-15 07:59") * 1000;
  const qint64 changeMs = at("2026-12-15 09:00") * 1000;
  bool changed = false;
  ScheduleService service({qr, check}, executor, clock, [this] { return wallMs(); }, log);
  service.changedEntries = [&]() -> std::optional<QList<Entry>> {
    if (changed || wallMs() < changeMs) return std::nullopt;
    changed = true;
    return QList<Entry>{lobby, check};
  };
  // Goes on past 10:00, the end of the old QR window, so that a second close left over from the
  // old list would be seen.
  const qint64 stopMs = at("2026-12-15 10:30") * 1000;
  service.run([&] { return wallMs() >= stopMs; });
  // The old content is closed at the change, an hour before its window ends, and only then does
  // the new list's default go up.
  EXPECT_EQ(runs(), (std::vector<std::string>{"08:00 qr-code 二维码 -> 全部设备", "08:30 presence-check 巡检 -> 全部设备",
                                              "09:00 close(qr-code) -> 全部设备",
                                              "09:00 scroll-replace 大堂 -> 全部设备"}));
}

TEST(RunLogFile, AFullLogIsMovedAsideAndANewOneBegun) {
  QTemporaryDir dir;
  // The limit of 100 bytes is small enough for five records to exceed it.
  RunLog log(dir.filePath(QStringLiteral("l.txt")), 100);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(log.append({1765000000 + i, QStringLiteral("e%1").arg(i), QStringLiteral("全部设备"), QStringLiteral("已发送"), {}}));
  QFile current(log.path());
  QFile older(log.path() + QStringLiteral(".1"));
  ASSERT_TRUE(current.open(QIODevice::ReadOnly));
  ASSERT_TRUE(older.open(QIODevice::ReadOnly));
  // Allows more than the limit of 100, so that a line may carry the file over it.
  EXPECT_LE(current.size(), 200);
  // The newest record must be in the current file and not in the one moved aside. The tabs around
  // the name match it as a whole field.
  EXPECT_TRUE(QString::fromUtf8(current.readAll()).contains(QStringLiteral("\te4\t")));
  EXPECT_FALSE(QString::fromUtf8(older.readAll()).contains(QStringLiteral("\te4\t")));
}

}  // namespace
}  // namespace caption::schedule

// Recurrence expansion on the entry's wall clock: a table of rules, excluded dates, windows
// running past midnight, and the two daylight-saving days.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "schedule/recurrence.h"

namespace caption::schedule {
namespace {

// Shanghai keeps one UTC offset on all the dates used here, so its cases test the rules alone. New
// York in 2027 goes forward on 14 March and back on 7 November, and the daylight-saving tests sit
// on those two days.
const char* const kShanghai = "Asia/Shanghai";
const char* const kNewYork = "America/New_York";

// The text is parsed without a zone and its date and time are then placed in `zone`, so the result
// does not depend on the time zone of the machine. For example, 2026-12-14 07:30 in Shanghai is
// 23:30 UTC on the 13th. Literals must fit the pattern exactly, because a mismatch gives an
// invalid date instead of an error.
qint64 at(const char* zone, const char* local) {
  const QDateTime t = QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd HH:mm"));
  return QDateTime(t.date(), t.time(), QTimeZone(zone)).toSecsSinceEpoch();
}

// Undoes `at`, except around a clock change: both 01:30s of an autumn day print alike, so a test
// that must tell them apart has to compare in UTC.
QString local(const char* zone, qint64 utc) {
  return QDateTime::fromSecsSinceEpoch(utc, QTimeZone(zone)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// An empty `rrule` makes an entry that runs once. There is no end until a test sets one, and the
// end is then counted from the start date given here.
Entry entry(const char* zone, const char* start, const char* rrule) {
  Entry e;
  e.name = QStringLiteral("e");
  const QDateTime t = QDateTime::fromString(QString::fromLatin1(start), QStringLiteral("yyyy-MM-dd HH:mm"));
  e.startDate = t.date();
  e.startTime = t.time();
  e.rrule = QString::fromLatin1(rrule);
  e.timeZone = QString::fromLatin1(zone);
  e.content.kind = ContentKind::ScrollReplace;
  e.content.text = QStringLiteral("t");
  return e;
}

// Both range limits are read in the zone used for printing. Comparing strings makes a failure show
// wall-clock times, but ends and entry indexes are dropped, so tests that need those call
// `occurrencesBetween` themselves.
QStringList starts(const Entry& e, const char* zone, const char* from, const char* to) {
  QStringList out;
  for (const Occurrence& o : occurrencesBetween(e, 0, at(zone, from), at(zone, to))) out << local(zone, o.start);
  return out;
}

struct RuleCase {
  const char* what;
  const char* start;
  const char* rrule;
  const char* exdate;  // "" or "yyyy-MM-dd"
  const char* from;
  const char* to;
  QStringList expected;
};

TEST(Recurrence, RuleTable) {
  // In the fortnightly row, weeks count from the entry's start and not from the range: 8 March is
  // 12 weeks after 14 December and 22 March is 14, while 1, 15 and 29 March fall in odd weeks. In
  // the weekdays row, 18 December is a Friday, so the next start is Monday the 21st.
  const RuleCase cases[] = {
      {"once", "2026-12-14 07:30", "", "", "2026-12-01 00:00", "2027-01-01 00:00", {"2026-12-14 07:30"}},
      {"once, outside the range", "2026-12-14 07:30", "", "", "2026-12-15 00:00", "2027-01-01 00:00", {}},
      {"daily", "2026-12-14 07:30", "FREQ=DAILY", "", "2026-12-20 00:00", "2026-12-23 00:00",
       {"2026-12-20 07:30", "2026-12-21 07:30", "2026-12-22 07:30"}},
      {"weekdays", "2026-12-14 07:30", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "", "2026-12-18 00:00",
       "2026-12-23 00:00", {"2026-12-18 07:30", "2026-12-21 07:30", "2026-12-22 07:30"}},
      {"every second week, far from the start", "2026-12-14 09:00", "FREQ=WEEKLY;INTERVAL=2;BYDAY=MO",
       "", "2027-03-01 00:00", "2027-04-01 00:00", {"2027-03-08 09:00", "2027-03-22 09:00"}},
      {"monthly on the 15th", "2026-12-15 10:00", "FREQ=MONTHLY;BYMONTHDAY=15", "", "2027-01-01 00:00",
       "2027-04-01 00:00", {"2027-01-15 10:00", "2027-02-15 10:00", "2027-03-15 10:00"}},
      {"until a date", "2026-12-14 07:30", "FREQ=DAILY;UNTIL=20261216T235959", "", "2026-12-01 00:00",
       "2027-01-01 00:00", {"2026-12-14 07:30", "2026-12-15 07:30", "2026-12-16 07:30"}},
      {"until a day, through that day", "2026-12-14 07:30", "FREQ=DAILY;UNTIL=20261215", "", "2026-12-01 00:00",
       "2027-01-01 00:00", {"2026-12-14 07:30", "2026-12-15 07:30"}},
      {"a count", "2026-12-14 07:30", "FREQ=DAILY;COUNT=2", "", "2026-12-01 00:00", "2027-01-01 00:00",
       {"2026-12-14 07:30", "2026-12-15 07:30"}},
      {"excluded date", "2026-12-21 08:00", "FREQ=DAILY", "2026-12-25", "2026-12-24 00:00",
       "2026-12-27 00:00", {"2026-12-24 08:00", "2026-12-26 08:00"}},
  };
  for (const RuleCase& c : cases) {
    Entry e = entry(kShanghai, c.start, c.rrule);
    // No time in the exclusion means the whole day is dropped. Rows with "" add nothing, since
    // parsing it would give an invalid date.
    if (*c.exdate) e.exdates << ExcludedDate{QDate::fromString(QString::fromLatin1(c.exdate), QStringLiteral("yyyy-MM-dd")), std::nullopt};
    EXPECT_EQ(starts(e, kShanghai, c.from, c.to), c.expected) << c.what;
  }
}

TEST(Recurrence, AnExcludedStartTimeLeavesTheOtherStartsOfThatDay) {
  Entry e = entry(kShanghai, "2026-12-14 08:00", "FREQ=DAILY;BYHOUR=8,12");
  // With a time given, only the 12:00 start of the 15th goes and the 08:00 one stays.
  e.exdates << ExcludedDate{QDate(2026, 12, 15), QTime(12, 0)};
  EXPECT_EQ(starts(e, kShanghai, "2026-12-15 00:00", "2026-12-16 00:00"), QStringList{"2026-12-15 08:00"});
}

TEST(Recurrence, WindowRunningAtTheRangeStartIsIncludedWithItsEndPastMidnight) {
  Entry e = entry(kShanghai, "2026-12-14 22:00", "FREQ=DAILY");
  e.end = WindowEnd{1, QTime(6, 0)};
  // At 03:00 on the 16th the window opened at 22:00 on the 15th is still running, so the list may
  // begin with a start earlier than the range. The index 4 is there to be found again in the
  // result.
  const auto list = occurrencesBetween(e, 4, at(kShanghai, "2026-12-16 03:00"), at(kShanghai, "2026-12-16 23:00"));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].entry, 4);
  EXPECT_EQ(local(kShanghai, list[0].start), "2026-12-15 22:00");
  EXPECT_EQ(local(kShanghai, *list[0].end), "2026-12-16 06:00");
  EXPECT_EQ(local(kShanghai, list[1].start), "2026-12-16 22:00");
}

TEST(Recurrence, EveryStartOfADayGetsAWindowAsLongAsTheFirst) {
  Entry e = entry(kShanghai, "2026-12-14 09:00", "FREQ=DAILY;BYHOUR=9,15");
  // The end time belongs to the first start and fixes a length of 90 minutes. The 15:00 start
  // therefore ends at 16:30; taking 10:30 literally would put its end before its start.
  e.end = WindowEnd{0, QTime(10, 30)};
  const auto list = occurrencesBetween(e, 0, at(kShanghai, "2026-12-15 00:00"), at(kShanghai, "2026-12-16 00:00"));
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(local(kShanghai, *list[0].end), "2026-12-15 10:30");
  EXPECT_EQ(local(kShanghai, list[1].start), "2026-12-15 15:00");
  EXPECT_EQ(local(kShanghai, *list[1].end), "2026-12-15 16:30");
}

TEST(Recurrence, AnOvernightWindowEndsAtItsWallClockTimeWhenTheClocksChange) {
  Entry e = entry(kNewYork, "2027-03-12 22:00", "FREQ=DAILY");
  e.end = WindowEnd{1, QTime(6, 0)};
  // The range opens at noon, after the previous window closed at 06:00, so just one window is
  // left.
  const auto list = occurrencesBetween(e, 0, at(kNewYork, "2027-03-13 12:00"), at(kNewYork, "2027-03-14 00:00"));
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(local(kNewYork, *list[0].end), "2027-03-14 06:00");
  // From 22:00 to 06:00 is eight hours on the wall, but the clock jumps from 02:00 to 03:00.
  // Adding a fixed eight hours to the start would end the window at 07:00.
  EXPECT_EQ(*list[0].end - list[0].start, 7 * 3600);  // an hour shorter that night
}

TEST(Recurrence, SpringForwardDayRunsTheSkippedTimeOnce) {
  const Entry e = entry(kNewYork, "2027-03-12 02:30", "FREQ=DAILY");
  const auto list = occurrencesBetween(e, 0, at(kNewYork, "2027-03-14 00:00"), at(kNewYork, "2027-03-15 00:00"));
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(local(kNewYork, list[0].start), "2027-03-14 03:30");
  // The days on either side keep 02:30, so the shift applies to the one day and is not carried
  // into later runs.
  EXPECT_EQ(starts(e, kNewYork, "2027-03-13 00:00", "2027-03-16 00:00"),
            (QStringList{"2027-03-13 02:30", "2027-03-14 03:30", "2027-03-15 02:30"}));
}

// A window is as long as the file says on every day: one that starts in the skipped hour moves
// past the gap whole, and the hours either side of the change keep their windows.
TEST(Recurrence, AWindowStartingInTheSkippedHourMovesOnWithItsLength) {
  const struct {
    const char* start;
    int endHour, endMinute;
    const char* expectedStart;
    const char* expectedEnd;
    // Elapsed time, which can differ from the wall clock: the third row reads 01:30 to 03:30, yet
    // only 3600 seconds pass because the hour between does not exist.
    qint64 realSeconds;
  } rows[] = {
      {"2027-03-01 02:30", 3, 30, "2027-03-14 03:30", "2027-03-14 04:30", 3600},  // wholly moved
      {"2027-03-01 02:00", 2, 45, "2027-03-14 03:00", "2027-03-14 03:45", 2700},
      {"2027-03-01 01:30", 2, 30, "2027-03-14 01:30", "2027-03-14 03:30", 3600},  // the end in the gap moves on
      {"2027-03-01 03:30", 4, 30, "2027-03-14 03:30", "2027-03-14 04:30", 3600},  // after the gap: untouched
  };
  for (const auto& r : rows) {
    Entry e = entry(kNewYork, r.start, "FREQ=DAILY");
    e.end = WindowEnd{0, QTime(r.endHour, r.endMinute)};
    const auto list = occurrencesBetween(e, 0, at(kNewYork, "2027-03-14 00:00"), at(kNewYork, "2027-03-15 00:00"));
    // The lines below index the list, so a wrong size has to stop the test here.
    ASSERT_EQ(list.size(), 1) << r.start;
    EXPECT_EQ(local(kNewYork, list[0].start), r.expectedStart) << r.start;
    EXPECT_EQ(local(kNewYork, *list[0].end), r.expectedEnd) << r.start;
    EXPECT_EQ(*list[0].end - list[0].start, r.realSeconds) << r.start;
  }
}

TEST(Recurrence, AStartMovedOutOfTheGapOntoAnotherStartRunsOnce) {
  // The six hourly starts run from 00:00 to 05:00. The one at 02:00 moves to 03:00, where a start
  // already stands, and the two become one. The merged start still uses up its place in COUNT, so
  // there are five results and no 06:00.
  const Entry e = entry(kNewYork, "2027-03-14 00:00", "FREQ=HOURLY;COUNT=6");
  EXPECT_EQ(starts(e, kNewYork, "2027-03-14 00:00", "2027-03-14 12:00"),
            (QStringList{"2027-03-14 00:00", "2027-03-14 01:00", "2027-03-14 03:00", "2027-03-14 04:00",
                         "2027-03-14 05:00"}));
}

TEST(Recurrence, ClockChangesTouchedNameTheDateAndWhatHappens) {
  Entry e = entry(kNewYork, "2027-01-01 01:30", "FREQ=DAILY");
  e.end = WindowEnd{0, QTime(2, 30)};
  // One calendar year holds one change each way. Each touches a different edge of the window,
  // which is why two records come back.
  const auto touched = clockChangesTouched(e, at(kNewYork, "2027-01-01 00:00"), at(kNewYork, "2028-01-01 00:00"));
  ASSERT_EQ(touched.size(), 2);
  // Spring: the end 02:30 does not exist. Autumn: the start 01:30 happens twice.
  EXPECT_EQ(touched[0].date, QDate(2027, 3, 14));
  EXPECT_TRUE(touched[0].skipped);
  EXPECT_TRUE(touched[0].atEnd);
  // The time is reported as the entry has it, 02:30, and not as the 03:30 it would move to.
  EXPECT_EQ(touched[0].wall, QTime(2, 30));
  EXPECT_EQ(touched[1].date, QDate(2027, 11, 7));
  EXPECT_FALSE(touched[1].skipped);
  EXPECT_FALSE(touched[1].atEnd);
  EXPECT_EQ(touched[1].wall, QTime(1, 30));
  // No daylight saving: nothing to warn about.
  Entry quiet = entry(kShanghai, "2027-01-01 02:30", "FREQ=DAILY");
  EXPECT_TRUE(clockChangesTouched(quiet, at(kShanghai, "2027-01-01 00:00"), at(kShanghai, "2028-01-01 00:00")).isEmpty());
}

TEST(Recurrence, FallBackDayRunsTheRepeatedTimeOnce) {
  const Entry e = entry(kNewYork, "2027-11-01 01:30", "FREQ=DAILY");
  // This local day lasts 25 hours and holds 01:30 twice, at 05:30 and at 06:30 UTC.
  const auto list = occurrencesBetween(e, 0, at(kNewYork, "2027-11-07 00:00"), at(kNewYork, "2027-11-08 00:00"));
  ASSERT_EQ(list.size(), 1);
  // The first 01:30 of the day, still on daylight time (UTC-4).
  EXPECT_EQ(QDateTime::fromSecsSinceEpoch(list[0].start, QTimeZone::utc()).toString(QStringLiteral("HH:mm")).toStdString(), "05:30");
}

TEST(Recurrence, LastAndNextStartAroundATime) {
  const Entry e = entry(kShanghai, "2025-01-06 07:30", "FREQ=WEEKLY;BYDAY=MO");
  // The 16th is a Wednesday, so the last start is Monday the 14th. The entry began almost two
  // years earlier, and the search must still land on the latest start.
  const auto last = lastStartAtOrBefore(e, 0, at(kShanghai, "2026-12-16 12:00"));
  ASSERT_TRUE(last);
  EXPECT_EQ(local(kShanghai, last->start), "2026-12-14 07:30");
  // The time asked about is itself a start. "After" is strict, so the answer is a week later and a
  // caller stepping from start to start moves on.
  const auto next = firstStartAfter(e, 0, at(kShanghai, "2026-12-14 07:30"));
  ASSERT_TRUE(next);
  EXPECT_EQ(local(kShanghai, next->start), "2026-12-21 07:30");
  // One minute before the very first start there is nothing to find, and the result is empty.
  EXPECT_FALSE(lastStartAtOrBefore(e, 0, at(kShanghai, "2025-01-06 07:29")));
}

TEST(Recurrence, DisabledEntryHasNoOccurrences) {
  Entry e = entry(kShanghai, "2026-12-14 07:30", "FREQ=DAILY");
  e.enabled = false;
  EXPECT_TRUE(starts(e, kShanghai, "2026-12-14 00:00", "2026-12-20 00:00").isEmpty());
  // The look-ahead has to honour the flag as well as the range expansion does.
  EXPECT_FALSE(firstStartAfter(e, 0, at(kShanghai, "2026-12-14 00:00")));
}

}  // namespace
}  // namespace caption::schedule

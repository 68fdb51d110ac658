// The zone clock against Qt's own zone answers, every quarter hour of two years in zones with
// and without daylight saving, north and south; and the gap and the repeated hour.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include "schedule/zone_clock.h"

namespace caption::schedule {
namespace {

qint64 wallOf(const QDateTime& t) {
  return (t.date().toJulianDay() - 2440588) * 86400 + t.time().msecsSinceStartOfDay() / 1000;
}

TEST(ZoneClock, AgreesWithQtEveryQuarterHour) {
  for (const char* id : {"America/New_York", "Europe/Berlin", "Australia/Sydney", "Asia/Shanghai", "Asia/Kolkata"}) {
    const ZoneClock clock(id);
    const QTimeZone zone(id);
    const qint64 from = QDateTime(QDate(2026, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    int mismatches = 0;
    for (qint64 utc = from; utc < from + 2 * 365 * 86400; utc += 900) {
      const qint64 wall = wallOf(QDateTime::fromSecsSinceEpoch(utc, zone));
      if (clock.toWall(utc) != wall) ++mismatches;
      // Back from the wall clock: this instant, or an earlier one showing the same wall time.
      const qint64 back = clock.toUtc(wall);
      if (!(back == utc || (back < utc && utc - back <= 7200 && clock.toWall(back) == wall))) ++mismatches;
    }
    EXPECT_EQ(mismatches, 0) << id;
    EXPECT_TRUE(clock.known()) << id;
  }
}

TEST(ZoneClock, GapMovesOnAndRepeatedHourGivesTheFirst) {
  const ZoneClock ny("America/New_York");
  const auto wall = [](int y, int m, int d, int h, int mi) { return wallOf(QDateTime(QDate(y, m, d), QTime(h, mi), QTimeZone::utc())); };
  const auto utc = [](int y, int m, int d, int h, int mi) {
    return QDateTime(QDate(y, m, d), QTime(h, mi), QTimeZone::utc()).toSecsSinceEpoch();
  };
  EXPECT_EQ(ny.toUtc(wall(2027, 3, 14, 2, 30)), utc(2027, 3, 14, 7, 30));  // 03:30 daylight time
  EXPECT_EQ(ny.toUtc(wall(2027, 11, 7, 1, 30)), utc(2027, 11, 7, 5, 30));  // the first 01:30
  EXPECT_EQ(ny.toUtc(wall(2027, 11, 7, 2, 30)), utc(2027, 11, 7, 7, 30));
  EXPECT_FALSE(ZoneClock("Mars/Olympus").known());
}

TEST(ZoneClock, TellsSkippedAndRepeatedWallTimes) {
  const ZoneClock ny("America/New_York");
  const auto wall = [](int m, int d, int h, int mi) {
    return wallOf(QDateTime(QDate(2027, m, d), QTime(h, mi), QTimeZone::utc()));
  };
  using K = ZoneClock::WallKind;
  const struct {
    qint64 wall;
    K kind;
  } rows[] = {
      {wall(3, 14, 1, 59), K::Once},     {wall(3, 14, 2, 0), K::Skipped}, {wall(3, 14, 2, 59), K::Skipped},
      {wall(3, 14, 3, 0), K::Once},      {wall(11, 7, 0, 59), K::Once},   {wall(11, 7, 1, 0), K::Repeated},
      {wall(11, 7, 1, 59), K::Repeated}, {wall(11, 7, 2, 0), K::Once},
  };
  for (const auto& r : rows) EXPECT_EQ(ny.kindOf(r.wall), r.kind) << r.wall;
  EXPECT_EQ(ZoneClock("Asia/Shanghai").kindOf(wall(3, 14, 2, 30)), K::Once);
}

}  // namespace
}  // namespace caption::schedule

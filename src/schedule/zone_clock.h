#pragma once
// Wall-clock time of a time zone and back, from the zone's table of offset changes read once
// (QTimeZone answers each question on its own, which costs microseconds every time).
// Wall-clock times are plain counts: seconds since 1970-01-01 00:00 on that clock.
// - A wall time in a spring-forward gap moves on by the gap (02:30 becomes 03:30).
// - A wall time that exists twice (a fall-back hour) gives the first one.

#include <QByteArray>
#include <QList>
#include <memory>

namespace caption::schedule {

class ZoneClock {
 public:
  // The clock of an IANA zone (empty: the system's); shared, built on first use.
  static std::shared_ptr<const ZoneClock> of(const QByteArray& zoneId);

  explicit ZoneClock(const QByteArray& zoneId);
  // False for a zone name the system does not know (the clock then runs on UTC).
  bool known() const { return known_; }
  qint64 toUtc(qint64 wall) const;
  qint64 toWall(qint64 utc) const;

  // Whether a wall time exists once, not at all (skipped when the clocks went forward) or twice
  // (repeated when they went back).
  enum class WallKind { Once, Skipped, Repeated };
  WallKind kindOf(qint64 wall) const;

 private:
  struct Period {
    qint64 from;  // UTC seconds; the first period reaches back without end
    int offset;   // seconds east of UTC
  };
  int periodOf(qint64 utc) const;
  QList<Period> periods_;
  bool known_ = false;
};

}  // namespace caption::schedule

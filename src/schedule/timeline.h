#pragma once
// What is on the line, moment by moment. Windows (entries with an end) hold the line from
// their start to their end; a default without an end holds it from its start until its next
// start. Among those holding it at once the highest rank wins (interrupt > window > default),
// then the later start, then the entry nearer the top of the file. Sends at a moment (no end,
// not a default) and actions do not hold the line.

#include <QList>
#include <optional>

#include "schedule/recurrence.h"

namespace caption::schedule {

// From `at` on (until the next segment) `chosen` is on the line; nothing when absent.
struct Segment {
  qint64 at = 0;
  std::optional<Occurrence> chosen;
  bool operator==(const Segment&) const = default;
};

// The occurrences of a schedule in [from, to) and the segments they make.
struct Expansion {
  qint64 from = 0;
  qint64 to = 0;
  QList<Occurrence> occurrences;  // every start in [from, to), and windows running at `from`; by start
  QList<Segment> segments;        // the first at `from`; then one per change before `to`

  // The segment holding `t` (from <= t < to).
  const Segment& segmentAt(qint64 t) const;
  // The time the choice made at `t` next changes, or `to` when it does not change before.
  qint64 nextChangeAfter(qint64 t) const;
};

// True when the occurrence holds the line (see above).
bool holdsLine(const Entry& e);

// Expands every entry over [from, to) and sweeps the result into segments.
Expansion expandSchedule(const QList<Entry>& entries, qint64 from, qint64 to);

// The next days at a glance, one row per local day from midnight to midnight: a block for each
// stretch some entry holds the line (with its rank), a mark for each send at a moment or action.
struct TimelineBlock {
  int day = 0;      // the row, 0 for the first day
  qint64 from = 0;  // UTC seconds, inside the day
  qint64 to = 0;
  int entry = -1;
  Priority rank = Priority::Window;
  bool operator==(const TimelineBlock&) const = default;
};

struct TimelineMark {
  int day = 0;
  qint64 at = 0;
  int entry = -1;
  bool operator==(const TimelineMark&) const = default;
};

struct TimelineDays {
  QList<qint64> dayStarts;  // the local midnights, one more than the days (the last is the end)
  QList<TimelineBlock> blocks;
  QList<TimelineMark> marks;
};

// The midnights of `days` local days (system zone) from the one holding `nowSeconds`.
QList<qint64> localDayStarts(qint64 nowSeconds, int days);
// What the sweep puts on the line over the days given, cut at each midnight.
TimelineDays timelineOf(const QList<Entry>& entries, const QList<qint64>& dayStarts);

}  // namespace caption::schedule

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

}  // namespace caption::schedule

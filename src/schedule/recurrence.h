#pragma once
// The starts of an entry in real time. The recurrence rule is expanded by libical on the
// entry's own wall clock; each start is then placed in its time zone:
// - a start that does not exist (the hour skipped on a spring-forward day) moves on by the
//   gap, so 02:30 runs once, at 03:30;
// - a start that exists twice (the hour repeated on a fall-back day) is taken the first time,
//   so 01:30 runs once.
// Times are UTC seconds since the epoch.

#include <QList>
#include <QString>
#include <optional>

#include "schedule/entry.h"

namespace caption::schedule {

struct Occurrence {
  int entry = -1;             // the entry's index in its schedule
  qint64 start = 0;
  std::optional<qint64> end;  // a window's end; absent for a send at a moment
  bool operator==(const Occurrence&) const = default;
};

// Why libical refuses an RRULE value (a short Chinese reason); empty when it is accepted.
QString ruleProblem(const QString& rrule);

// Every occurrence of `e` (index `index`) that starts in [from, to), and for a window also
// those that started before `from` and still run then; in order of start. A disabled entry or
// one with a problem has none. At most kMaxExpanded starts are looked at per call.
QList<Occurrence> occurrencesBetween(const Entry& e, int index, qint64 from, qint64 to);

// The last occurrence of `e` that starts at or before `t`, if any.
std::optional<Occurrence> lastStartAtOrBefore(const Entry& e, int index, qint64 t);

// The first occurrence of `e` that starts after `t`, if any.
std::optional<Occurrence> firstStartAfter(const Entry& e, int index, qint64 t);

// A start or end of `e` that falls where the clocks change: in the hour skipped when they go
// forward (it happens that much later) or in the hour repeated when they go back (it happens
// the first time only).
struct ClockChangeTouch {
  QDate date;        // the wall-clock date of the start
  QTime wall;        // the wall time that is skipped or repeated
  bool skipped = false;
  bool atEnd = false;  // the window's end, not its start
  qint64 utc = 0;      // when it happens
  bool operator==(const ClockChangeTouch&) const = default;
};

// The starts and ends of `e` in [from, to) that touch a clock change, at most `limit` of them.
QList<ClockChangeTouch> clockChangesTouched(const Entry& e, qint64 from, qint64 to, int limit = 20);

inline constexpr int kMaxExpanded = 200000;

}  // namespace caption::schedule

// The sweep that builds the segments against a plain scan of the same occurrences at every
// five minutes, over generated schedules of windows, overnight windows, defaults and sends.
#include <gtest/gtest.h>

#include <tuple>

#include "schedule/timeline.h"
#include "schedule_builders.h"

namespace caption::schedule {
namespace {

using namespace testing;

// The defaults' last starts before the range (they hold the line at its start).
QHash<int, Occurrence> defaultsBefore(const QList<Entry>& entries, qint64 from) {
  // The result is keyed by index into `entries`, the same number that an occurrence carries in its
  // `entry` field, so `scanAt` can look up one by the other. The search stops at `from - 1`, which
  // leaves a start exactly at `from` to the expansion. An entry with no earlier start gets no key.
  QHash<int, Occurrence> out;
  for (int i = 0; i < entries.size(); ++i)
    if (holdsLine(entries[i]) && !entries[i].end)
      if (const auto before = lastStartAtOrBefore(entries[i], i, from - 1)) out[i] = *before;
  return out;
}

// What holds the line at `t`, found by looking at every occurrence.
std::optional<Occurrence> scanAt(const QList<Entry>& entries, const Expansion& x, QHash<int, Occurrence> lastDefault,
                                 qint64 t) {
  // `lastDefault` is taken by value, so the starts recorded for one `t` do not leak into the scan
  // of the next.
  std::optional<Occurrence> best;
  // Higher priority wins, then the later start, then the lower index, which is why the index is
  // negated. With equal priority and start, entry 2 beats entry 5 because -2 > -5.
  auto better = [&](const Occurrence& a, const Occurrence& b) {
    return std::make_tuple(int(entries[a.entry].priority), a.start, -a.entry) >
           std::make_tuple(int(entries[b.entry].priority), b.start, -b.entry);
  };
  for (const Occurrence& o : x.occurrences) {
    if (!holdsLine(entries[o.entry]) || o.start > t) continue;
    if (o.end) {
      // The end is exclusive: a window ending at 09:00 no longer holds the line when `t` is 09:00.
      if (t < *o.end && (!best || better(o, *best))) best = o;
    } else if (!lastDefault.contains(o.entry) || lastDefault[o.entry].start < o.start) {
      // An occurrence without an end gives way to a later start of its own entry, so just the
      // latest start up to `t` is kept and it competes after the loop.
      lastDefault[o.entry] = o;
    }
  }
  // QHash iterates in no fixed order, but the index breaks every tie between different entries, so
  // the winner does not depend on it.
  for (const Occurrence& o : lastDefault)
    if (!best || better(o, *best)) best = o;
  return best;
}

// The same seed gives the same twelve entries, so the seed printed with a failure is enough to
// reproduce it.
QList<Entry> generated(unsigned seed) {
  const char* rules[] = {"", "FREQ=DAILY", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "FREQ=HOURLY;INTERVAL=5", "FREQ=DAILY;BYHOUR=9,15"};
  const Priority ranks[] = {Priority::Default, Priority::Window, Priority::Window, Priority::Interrupt};
  QList<Entry> out;
  for (int i = 0; i < 12; ++i) {
    seed = seed * 1103515245u + 12345u;
    const unsigned r = seed >> 8;
    // Each field is a digit of `r` in mixed radix, its divisor being the product of the ranges
    // before it. For r = 1000, 1000 % 3 = 1 gives day 14, 333 % 24 = 21 the hour and 13 % 4 = 1
    // the quarter: "2026-12-14 21:15".
    const QString start = QStringLiteral("2026-12-%1 %2:%3").arg(13 + int(r % 3)).arg(int(r / 3 % 24), 2, 10, QLatin1Char('0')).arg(int(r / 72 % 4) * 15, 2, 10, QLatin1Char('0'));
    const QString end = r / 288 % 3 == 0 ? QString() : QStringLiteral("+%1 %2:00").arg(int(r / 864 % 2)).arg(int(r / 1728 % 24), 2, 10, QLatin1Char('0'));
    Entry e = make("e", ranks[r / 41472 % 4], start.toLatin1().constData(), "", rules[r / 165888 % 5]);
    if (!end.isEmpty() && e.priority != Priority::Default) {
      e.end = WindowEnd{end.mid(1, 1).toInt(), QTime::fromString(end.section(QLatin1Char(' '), 1), QStringLiteral("HH:mm"))};
      // An end on the start's own day but not after it would make an empty or negative window. A
      // start at 21:15 with end "+0 05:00" therefore becomes an overnight window.
      if (e.end->days == 0 && e.end->time <= e.startTime) e.end->days = 1;
    }
    e.name = QStringLiteral("e%1").arg(i);
    out << e;
  }
  return out;
}

TEST(Timeline, SweepAgreesWithAPlainScan) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    const QList<Entry> entries = generated(seed);
    // Generated starts fall on the 13th to the 15th, so some entries have begun before the range
    // opens and others begin inside it.
    const qint64 from = at("2026-12-14 06:00");
    const Expansion x = expandSchedule(entries, from, from + 3 * 86400);
    const QHash<int, Occurrence> before = defaultsBefore(entries, from);
    int differences = 0;
    for (qint64 t = from; t < x.to; t += 300) {
      const auto swept = x.segmentAt(t).chosen;
      const auto scanned = scanAt(entries, x, before, t);
      // The whole occurrences are compared, not just their entries, and two empty results count as
      // agreement.
      if (swept != scanned) {
        ++differences;
        if (differences == 1)
          ADD_FAILURE() << "seed " << seed << " at " << local(t) << ": swept "
                        << (swept ? swept->entry : -1) << ", scanned " << (scanned ? scanned->entry : -1);
      }
    }
    EXPECT_EQ(differences, 0) << "seed " << seed;
  }
}

}  // namespace
}  // namespace caption::schedule

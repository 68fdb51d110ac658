/*
 * Turns a schedule's entries into the stretches during which one occurrence holds the line, then
 * cuts those into day rows for display. `expandSchedule` makes enter and leave events from the
 * occurrences that hold the line and walks them in time order, keeping the active ones sorted by
 * rank so that the last is the choice. `segmentAt` and `nextChangeAfter` search the resulting
 * segments, which ascend in time from `from`. `timelineOf` runs the same sweep and adds marks for
 * what does not hold the line.
 */
#include "schedule/timeline.h"

#include <QDateTime>
#include <algorithm>
#include <map>
#include <tuple>

namespace caption::schedule {

namespace {

// The order of rank: higher priority, then later start, then the smaller entry index.
using RankKey = std::tuple<int, qint64, int, qint64>;  // priority, start, -entry, end

// The entry index is negated so that the greatest key wins: at equal priority and start, entry 0
// gives 0 and beats entry 3 with -3.
RankKey rankOf(const Entry& e, const Occurrence& o) {
  return {int(e.priority), o.start, -o.entry, o.end.value_or(0)};
}

struct Event {
  qint64 at = 0;
  bool enters = true;
  Occurrence occurrence;
};

}  // namespace

bool holdsLine(const Entry& e) {
  return isScreenContent(e.content.kind) && (e.end || e.priority == Priority::Default);
}

const Segment& Expansion::segmentAt(qint64 t) const {
  auto it = std::upper_bound(segments.begin(), segments.end(), t,
                             [](qint64 v, const Segment& s) { return v < s.at; });
  if (it == segments.begin()) return segments.front();
  return *(it - 1);
}

// Strictly after `t`: with segments at 0, 100 and 200, asking at 100 gives 200.
qint64 Expansion::nextChangeAfter(qint64 t) const {
  auto it = std::upper_bound(segments.begin(), segments.end(), t,
                             [](qint64 v, const Segment& s) { return v < s.at; });
  return it == segments.end() ? to : it->at;
}

Expansion expandSchedule(const QList<Entry>& entries, qint64 from, qint64 to) {
  Expansion x;
  x.from = from;
  x.to = to;
  QList<Event> events;
  for (int i = 0; i < entries.size(); ++i) {
    const Entry& e = entries[i];
    const QList<Occurrence> list = occurrencesBetween(e, i, from, to);
    x.occurrences += list;
    if (!holdsLine(e)) continue;
    // No end means a default here. The search stops at `from - 1` because a start at `from` itself
    // is already in `list`.
    if (!e.end) {
      // A default holds the line from its last start before the range too.
      if (const auto before = lastStartAtOrBefore(e, i, from - 1)) events << Event{from, true, *before};
    }
    for (const Occurrence& o : list) {
      // Only the event is moved up to `from`; the rank still uses the occurrence's real start.
      events << Event{std::max(o.start, from), true, o};
      // A window ending at or after `to` gets no leave event and stays active to the end of the
      // range.
      if (o.end && *o.end < to) events << Event{*o.end, false, o};
    }
  }
  std::sort(x.occurrences.begin(), x.occurrences.end(),
            [](const Occurrence& a, const Occurrence& b) { return std::tie(a.start, a.entry) < std::tie(b.start, b.entry); });
  // Stability matters at `from`: a default's earlier start was added before its start at `from`,
  // so the later one replaces it.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });

  std::map<RankKey, Occurrence> active;
  std::map<int, RankKey> standing;  // entry -> its default start now holding the line
  x.segments << Segment{from, std::nullopt};
  for (qsizetype i = 0; i < events.size();) {
    const qint64 at = events[i].at;
    // All events of one moment are applied before choosing, so a window ending at 10:00 and
    // another starting then leave no empty segment between them.
    for (; i < events.size() && events[i].at == at; ++i) {
      const Event& ev = events[i];
      const Entry& e = entries[ev.occurrence.entry];
      const RankKey key = rankOf(e, ev.occurrence);
      if (!ev.enters) {
        active.erase(key);
        continue;
      }
      if (!ev.occurrence.end) {
        auto s = standing.find(ev.occurrence.entry);
        // A default has no leave event, so its next start has to take the previous one out of
        // `active`.
        if (s != standing.end()) active.erase(s->second);
        standing[ev.occurrence.entry] = key;
      }
      active[key] = ev.occurrence;
    }
    std::optional<Occurrence> chosen;
    if (!active.empty()) chosen = active.rbegin()->second;
    // Events at `from` fill in the first segment instead of adding one of zero length.
    if (x.segments.back().at == at) x.segments.back().chosen = chosen;
    else if (x.segments.back().chosen != chosen) x.segments << Segment{at, chosen};
  }
  return x;
}

namespace {

// The row of `t` among the days, or -1 outside them.
int dayOf(const QList<qint64>& starts, qint64 t) {
  for (int d = 0; d + 1 < starts.size(); ++d)
    if (t >= starts[d] && t < starts[d + 1]) return d;
  return -1;
}

}  // namespace

QList<qint64> localDayStarts(qint64 nowSeconds, int days) {
  const QDate today = QDateTime::fromSecsSinceEpoch(nowSeconds).date();
  QList<qint64> out;
  // Counted in calendar days, not steps of 86400 seconds, so days of 23 or 25 hours keep their
  // true bounds.
  for (int d = 0; d <= days; ++d) out << today.addDays(d).startOfDay().toSecsSinceEpoch();
  return out;
}

TimelineDays timelineOf(const QList<Entry>& entries, const QList<qint64>& dayStarts) {
  TimelineDays out;
  out.dayStarts = dayStarts;
  if (dayStarts.size() < 2) return out;
  const Expansion x = expandSchedule(entries, dayStarts.first(), dayStarts.last());
  for (int i = 0; i < x.segments.size(); ++i) {
    const Segment& s = x.segments[i];
    if (!s.chosen) continue;
    const qint64 end = i + 1 < x.segments.size() ? x.segments[i + 1].at : x.to;
    const Priority rank = entries[s.chosen->entry].priority;
    for (int d = 0; d + 1 < dayStarts.size(); ++d) {
      // A stretch from 22:00 to 02:00 becomes two blocks, split at midnight; rows it does not
      // touch give `from >= to` and are skipped.
      const qint64 from = std::max(s.at, dayStarts[d]);
      const qint64 to = std::min(end, dayStarts[d + 1]);
      if (from < to) out.blocks << TimelineBlock{d, from, to, s.chosen->entry, rank};
    }
  }
  for (const Occurrence& o : x.occurrences) {
    if (holdsLine(entries[o.entry])) continue;
    const int d = dayOf(dayStarts, o.start);
    if (d >= 0) out.marks << TimelineMark{d, o.start, o.entry};
  }
  return out;
}

}  // namespace caption::schedule

#include "schedule/recurrence.h"

#include "schedule/zone_clock.h"

#include <libical/ical.h>

#include <QDate>
#include <QTime>
#include <functional>

namespace caption::schedule {

namespace {

using Zone = std::shared_ptr<const ZoneClock>;

Zone zoneOf(const Entry& e) {
  return ZoneClock::of(e.timeZone.toUtf8());
}

constexpr qint64 kJulianDayOf1970 = 2440588;

// A wall-clock time as the zone clock counts it.
qint64 naive(const QDate& d, const QTime& t) {
  return (d.toJulianDay() - kJulianDayOf1970) * 86400 + t.msecsSinceStartOfDay() / 1000;
}

qint64 naiveOf(qint64 utc, const Zone& zone) {
  return zone->toWall(utc);
}

icaltimetype toIcal(const QDate& d, const QTime& t) {
  icaltimetype v = icaltime_null_time();
  v.year = d.year();
  v.month = d.month();
  v.day = d.day();
  v.hour = t.hour();
  v.minute = t.minute();
  v.second = t.second();
  v.is_date = 0;
  return v;
}

bool excluded(const Entry& e, const QDate& d, const QTime& t) {
  for (const ExcludedDate& x : e.exdates)
    if (x.date == d && (!x.time || *x.time == t)) return true;
  return false;
}

struct Rule {
  bool once = true;
  icalrecurrencetype recur{};
};

std::optional<Rule> ruleOf(const Entry& e) {
  Rule r;
  if (e.rrule.trimmed().isEmpty()) return r;
  r.once = false;
  icalerror_clear_errno();
  r.recur = icalrecurrencetype_from_string(e.rrule.trimmed().toUtf8().constData());
  if (r.recur.freq == ICAL_NO_RECURRENCE || icalerrno != ICAL_NO_ERROR) {
    icalerror_clear_errno();
    return std::nullopt;
  }
  // UNTIL given as a day ("UNTIL=20261216") means through that day: the starts are times of
  // day, and libical would read the day as its midnight and leave the day's start out.
  if (!icaltime_is_null_time(r.recur.until) && r.recur.until.is_date) {
    r.recur.until.is_date = 0;
    r.recur.until.hour = 23;
    r.recur.until.minute = 59;
    r.recur.until.second = 59;
  }
  return r;
}

// Calls `visit` with each start (wall clock date and time) of `e` from its first start, or
// from the first start on or after the day of `jumpTo` (a wall-clock count) when the rule
// allows jumping there; stops when `visit` returns false.
void eachStart(const Entry& e, const Rule& rule, const std::optional<qint64>& jumpTo,
               const std::function<bool(const QDate&, const QTime&)>& visit) {
  if (rule.once) {
    if (!excluded(e, e.startDate, e.startTime)) visit(e.startDate, e.startTime);
    return;
  }
  icalrecur_iterator* it = icalrecur_iterator_new(rule.recur, toIcal(e.startDate, e.startTime));
  if (it == nullptr) return;
  if (jumpTo && *jumpTo > naive(e.startDate, e.startTime) && rule.recur.count == 0)
    icalrecur_iterator_set_start(it, toIcal(QDate::fromJulianDay(*jumpTo / 86400 + kJulianDayOf1970), QTime(0, 0)));
  for (int n = 0; n < kMaxExpanded; ++n) {
    const icaltimetype next = icalrecur_iterator_next(it);
    if (icaltime_is_null_time(next)) break;
    const QDate d(next.year, next.month, next.day);
    const QTime t(next.hour, next.minute, next.second);
    if (!d.isValid() || !t.isValid()) break;
    if (excluded(e, d, t)) continue;
    if (!visit(d, t)) break;
  }
  icalrecur_iterator_free(it);
}

// The length of a window on the wall clock, from its first start to its end.
qint64 windowLength(const Entry& e) {
  if (!e.end) return 0;
  return naive(e.startDate.addDays(e.end->days), e.end->time) - naive(e.startDate, e.startTime);
}

// Every start's window is as long on the wall clock as the first one's (a rule may start
// several times a day), so a window of 22:00 to 06:00 still ends at 06:00 on the day the
// clocks change.
// A start in a skipped hour moves on by the gap, and its window with it: it keeps its length.
Occurrence occurrenceAt(const Entry& e, int index, const QDate& d, const QTime& t, const Zone& zone) {
  const qint64 n = naive(d, t);
  const qint64 start = zone->toUtc(n);
  const qint64 moved = zone->toWall(start) - n;  // the gap skipped, or 0
  Occurrence o{index, start, std::nullopt};
  if (e.end) o.end = std::max(start + 1, zone->toUtc(n + moved + windowLength(e)));
  return o;
}

bool usable(const Entry& e) {
  return e.enabled && entryProblem(e).isEmpty();
}

// The wall clock of `zone`, `days` days before `utc` (where a search that must not miss a
// start near `utc` jumps to).
qint64 wallBefore(qint64 utc, const Zone& zone, int days) {
  return naiveOf(utc, zone) - qint64(days) * 86400;
}

}  // namespace

QString ruleProblem(const QString& rrule) {
  if (rrule.trimmed().isEmpty()) return {};
  Entry probe;
  probe.rrule = rrule;
  if (!ruleOf(probe)) return QStringLiteral("无法识别的重复规则 \"%1\"").arg(rrule.trimmed());
  return {};
}

QList<Occurrence> occurrencesBetween(const Entry& e, int index, qint64 from, qint64 to) {
  QList<Occurrence> out;
  if (!usable(e)) return out;
  const auto rule = ruleOf(e);
  if (!rule) return out;
  const Zone zone = zoneOf(e);
  // Within one zone, wall time and real time drift apart by at most the daylight-saving shift
  // (an hour, two in a few zones' past): three hours' margin covers it.
  constexpr qint64 kMargin = 3 * 3600;
  const qint64 skipBefore = naiveOf(from, zone) - windowLength(e) - kMargin;
  const qint64 stopAfter = naiveOf(to, zone) + kMargin;
  eachStart(e, *rule, skipBefore, [&](const QDate& d, const QTime& t) {
    const qint64 n = naive(d, t);
    if (n > stopAfter) return false;
    if (n < skipBefore) return true;
    const Occurrence o = occurrenceAt(e, index, d, t, zone);
    const bool startsInside = o.start >= from && o.start < to;
    const bool runsAtFrom = o.end && o.start < from && *o.end > from;
    // A start moved out of a skipped hour onto another start of the rule runs once.
    const bool twice = !out.isEmpty() && out.back().start == o.start;
    if ((startsInside || runsAtFrom) && !twice) out << o;
    return true;
  });
  return out;
}

QList<ClockChangeTouch> clockChangesTouched(const Entry& e, qint64 from, qint64 to, int limit) {
  QList<ClockChangeTouch> out;
  if (!usable(e)) return out;
  const auto rule = ruleOf(e);
  if (!rule) return out;
  const Zone zone = zoneOf(e);
  const qint64 first = naiveOf(from, zone);
  const qint64 last = naiveOf(to, zone);
  const qint64 length = windowLength(e);
  eachStart(e, *rule, first - length, [&](const QDate& d, const QTime& t) {
    const qint64 n = naive(d, t);
    if (n >= last || out.size() >= limit) return false;
    if (n < first) return true;
    const Occurrence o = occurrenceAt(e, 0, d, t, zone);
    auto note = [&](qint64 wall, bool atEnd, qint64 utc) {
      const ZoneClock::WallKind kind = zone->kindOf(wall);
      if (kind == ZoneClock::WallKind::Once) return;
      out << ClockChangeTouch{d, QTime(0, 0).addSecs(int(((wall % 86400) + 86400) % 86400)),
                              kind == ZoneClock::WallKind::Skipped, atEnd, utc};
    };
    note(n, false, o.start);
    if (e.end && o.end) note(zone->toWall(o.start) + length, true, *o.end);
    return true;
  });
  return out;
}

std::optional<Occurrence> lastStartAtOrBefore(const Entry& e, int index, qint64 t) {
  if (!usable(e)) return std::nullopt;
  const auto rule = ruleOf(e);
  if (!rule) return std::nullopt;
  const Zone zone = zoneOf(e);
  const qint64 nt = naiveOf(t, zone);
  // Starts a day or more before `t` on the wall clock are surely before it: only the latest of
  // them is kept, and placed in the zone at the end.
  std::optional<std::pair<QDate, QTime>> earlier;
  std::optional<Occurrence> last;
  auto search = [&](const std::optional<qint64>& jump) {
    eachStart(e, *rule, jump, [&](const QDate& d, const QTime& tm) {
      const qint64 n = naive(d, tm);
      if (n > nt + 86400) return false;
      if (n < nt - 86400) {
        earlier = std::make_pair(d, tm);
        return true;
      }
      const Occurrence o = occurrenceAt(e, index, d, tm, zone);
      if (o.start <= t) last = o;
      return true;
    });
  };
  // Look back a little first; a sparse rule needs longer, one with no start then all of it.
  for (const int days : {2, 40, 400}) {
    search(wallBefore(t, zone, days));
    if (last || earlier) break;
  }
  if (!last && !earlier) search(std::nullopt);
  if (!last && earlier) last = occurrenceAt(e, index, earlier->first, earlier->second, zone);
  return last;
}

std::optional<Occurrence> firstStartAfter(const Entry& e, int index, qint64 t) {
  if (!usable(e)) return std::nullopt;
  const auto rule = ruleOf(e);
  if (!rule) return std::nullopt;
  const Zone zone = zoneOf(e);
  std::optional<Occurrence> first;
  eachStart(e, *rule, wallBefore(t, zone, 2), [&](const QDate& d, const QTime& tm) {
    const Occurrence o = occurrenceAt(e, index, d, tm, zone);
    if (o.start > t && (!first || o.start < first->start)) first = o;
    return !(first && o.start > first->start + 2 * 86400);
  });
  return first;
}

}  // namespace caption::schedule

#include "schedule/recurrence.h"

#include <libical/ical.h>

#include <QDateTime>
#include <QTimeZone>
#include <functional>

namespace caption::schedule {

namespace {

QTimeZone zoneOf(const Entry& e) {
  if (e.timeZone.isEmpty()) return QTimeZone::systemTimeZone();
  return QTimeZone(e.timeZone.toUtf8());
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

// Seconds since the epoch of a wall-clock time in `zone`. Qt moves a time in a spring-forward
// gap on by the gap; of a time that exists twice it may give either, so the earlier one is
// looked for (zones repeat 30 minutes to 2 hours when they fall back).
qint64 utcOf(const QDate& d, const QTime& t, const QTimeZone& zone) {
  const qint64 utc = QDateTime(d, t, zone).toSecsSinceEpoch();
  for (const qint64 back : {1800, 3600, 7200}) {
    const QDateTime earlier = QDateTime::fromSecsSinceEpoch(utc - back, zone);
    if (earlier.date() == d && earlier.time() == t) return utc - back;
  }
  return utc;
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
  return r;
}

// Calls `visit` with each start (wall clock date and time) of `e` from its first start, or
// from the first start at or after `jumpTo` when the rule allows jumping there; stops when
// `visit` returns false.
void eachStart(const Entry& e, const Rule& rule, const std::optional<QDateTime>& jumpTo,
               const std::function<bool(const QDate&, const QTime&)>& visit) {
  if (rule.once) {
    if (!excluded(e, e.startDate, e.startTime)) visit(e.startDate, e.startTime);
    return;
  }
  icalrecur_iterator* it = icalrecur_iterator_new(rule.recur, toIcal(e.startDate, e.startTime));
  if (it == nullptr) return;
  const QDateTime first(e.startDate, e.startTime);
  if (jumpTo && *jumpTo > first && rule.recur.count == 0)
    icalrecur_iterator_set_start(it, toIcal(jumpTo->date(), jumpTo->time()));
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

Occurrence occurrenceAt(const Entry& e, int index, const QDate& d, const QTime& t, const QTimeZone& zone) {
  Occurrence o{index, utcOf(d, t, zone), std::nullopt};
  if (e.end) o.end = utcOf(d.addDays(e.end->days), e.end->time, zone);
  return o;
}

bool usable(const Entry& e) {
  return e.enabled && entryProblem(e).isEmpty();
}

// The wall-clock time of `utc` in `zone`, a day earlier (the jump target of a search that
// must not miss a start near `utc`).
QDateTime wallBefore(qint64 utc, const QTimeZone& zone, int days) {
  const QDateTime local = QDateTime::fromSecsSinceEpoch(utc, zone).addDays(-days);
  return QDateTime(local.date(), QTime(0, 0));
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
  const QTimeZone zone = zoneOf(e);
  const int lookBack = 2 + (e.end ? e.end->days : 0);
  const qint64 stopAfter = to + 2 * 86400;  // wall-clock order and real order differ by hours
  eachStart(e, *rule, wallBefore(from, zone, lookBack), [&](const QDate& d, const QTime& t) {
    const Occurrence o = occurrenceAt(e, index, d, t, zone);
    if (o.start >= stopAfter) return false;
    const bool startsInside = o.start >= from && o.start < to;
    const bool runsAtFrom = o.end && o.start < from && *o.end > from;
    if (startsInside || runsAtFrom) out << o;
    return true;
  });
  return out;
}

std::optional<Occurrence> lastStartAtOrBefore(const Entry& e, int index, qint64 t) {
  if (!usable(e)) return std::nullopt;
  const auto rule = ruleOf(e);
  if (!rule) return std::nullopt;
  const QTimeZone zone = zoneOf(e);
  std::optional<Occurrence> last;
  auto search = [&](const std::optional<QDateTime>& jump) {
    eachStart(e, *rule, jump, [&](const QDate& d, const QTime& tm) {
      const Occurrence o = occurrenceAt(e, index, d, tm, zone);
      if (o.start > t + 2 * 86400) return false;
      if (o.start <= t) last = o;
      return true;
    });
  };
  search(wallBefore(t, zone, 400));
  if (!last) search(std::nullopt);  // a sparse rule: from the first start
  return last;
}

std::optional<Occurrence> firstStartAfter(const Entry& e, int index, qint64 t) {
  if (!usable(e)) return std::nullopt;
  const auto rule = ruleOf(e);
  if (!rule) return std::nullopt;
  const QTimeZone zone = zoneOf(e);
  std::optional<Occurrence> first;
  eachStart(e, *rule, wallBefore(t, zone, 2), [&](const QDate& d, const QTime& tm) {
    const Occurrence o = occurrenceAt(e, index, d, tm, zone);
    if (o.start > t && (!first || o.start < first->start)) first = o;
    return !(first && o.start > first->start + 2 * 86400);
  });
  return first;
}

}  // namespace caption::schedule

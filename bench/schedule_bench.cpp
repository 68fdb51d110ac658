// How long the schedule takes to expand 1,000 entries over the next 7 days and choose what
// holds the line, and how long the planner takes to step through that week.
//   build/release/bench/schedule_bench
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTimeZone>

#include "schedule/planner.h"

namespace {

using namespace caption::schedule;

// A mix like a large site's: weekday and weekend windows, nightly windows past midnight,
// every second week, monthly, one-off interrupts, a few defaults; three zones.
QList<Entry> thousandEntries() {
  const char* zones[] = {"Asia/Shanghai", "Europe/Berlin", "America/New_York"};
  const char* rules[] = {"FREQ=DAILY", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR", "FREQ=WEEKLY;INTERVAL=2;BYDAY=SA,SU",
                         "FREQ=MONTHLY;BYMONTHDAY=1,15", "", "FREQ=DAILY;BYHOUR=8,12,18"};
  QList<Entry> out;
  for (int i = 0; i < 1000; ++i) {
    Entry e;
    e.name = QStringLiteral("entry %1").arg(i);
    e.priority = i % 50 == 0 ? Priority::Default : i % 7 == 0 ? Priority::Interrupt : Priority::Window;
    e.startDate = QDate(2026, 1, 1).addDays(i % 300);
    e.startTime = QTime((i * 7) % 24, (i * 13) % 60);
    if (e.priority != Priority::Default && i % 5 != 4) e.end = WindowEnd{i % 3 == 0 ? 1 : 0, QTime(23, 59).addSecs(-60 * (i % 97))};
    if (e.end && e.end->days == 0 && e.end->time <= e.startTime) e.end->days = 1;
    e.rrule = QString::fromLatin1(rules[i % 6]);
    if (e.rrule.isEmpty()) e.startDate = QDate(2026, 12, 15).addDays(i % 9);  // one-offs in the week
    if (e.rrule.contains(QLatin1String("BYHOUR"))) e.end.reset();
    e.timeZone = QString::fromLatin1(zones[i % 3]);
    e.content.kind = ContentKind::ScrollReplace;
    e.content.text = e.name;
    out << e;
  }
  return out;
}

const qint64 kFrom = QDateTime(QDate(2026, 12, 15), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();

void ExpandAndChoose7Days(benchmark::State& state) {
  const QList<Entry> entries = thousandEntries();
  qint64 occurrences = 0;
  qint64 segments = 0;
  for (auto _ : state) {
    const Expansion x = expandSchedule(entries, kFrom, kFrom + 7 * 86400);
    occurrences = x.occurrences.size();
    segments = x.segments.size();
    benchmark::DoNotOptimize(x.segments.data());
  }
  state.counters["occurrences"] = double(occurrences);
  state.counters["segments"] = double(segments);
}
BENCHMARK(ExpandAndChoose7Days)->Unit(benchmark::kMillisecond);

void PlannerStepsThroughAWeek(benchmark::State& state) {
  const QList<Entry> entries = thousandEntries();
  qint64 steps = 0;
  for (auto _ : state) {
    Planner planner(entries);
    steps = 0;
    for (qint64 t = kFrom; t < kFrom + 7 * 86400; t = planner.nextWake(t)) steps += planner.step(t).size();
  }
  state.counters["steps"] = double(steps);
}
BENCHMARK(PlannerStepsThroughAWeek)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include "schedule/planner.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace caption::schedule {

Planner::Planner(QList<Entry> entries, qint64 graceSeconds)
    : entries_(std::move(entries)), grace_(graceSeconds) {}

void Planner::restart() {
  lookBackAtStart_ = true;
  lastStep_.reset();
  current_.reset();
  currentClosesItself_ = false;
}

void Planner::resumeAfter(qint64 t) {
  restart();
  lastStep_ = t;
}

std::optional<Step> Planner::closeOfCurrent() const {
  if (!current_ || currentClosesItself_) return std::nullopt;
  return stepFor(StepKind::Close, *current_, current_->end.value_or(lastStep_.value_or(0)));
}

void Planner::forgetLine() {
  current_.reset();
  currentClosesItself_ = false;
}

// Keeps an expansion that holds `now` and reaches well past it; it starts no earlier than a
// day back, or the previous step when that is nearer.
void Planner::cover(qint64 now) {
  const qint64 lookBack = std::min(grace_, qint64(86400)) + 1;
  if (expanded_ && now - lookBack >= expansion_.from && now < expansion_.to - 86400 &&
      (!lastStep_ || *lastStep_ >= expansion_.from))
    return;
  qint64 from = now - lookBack;
  if (lastStep_ && *lastStep_ < from) from = std::max(*lastStep_, now - 86400);
  // The old span goes before the new one is built, so the two never live side by side; the
  // pages it held go back to the system (a service runs for months and rebuilds weekly).
  expansion_ = Expansion();
  expansion_ = expandSchedule(entries_, from, now + kHorizonSeconds);
  expanded_ = true;
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

std::optional<Occurrence> Planner::chosenAt(qint64 t) {
  cover(t);
  return expansion_.segmentAt(t).chosen;
}

Step Planner::stepFor(StepKind kind, const Occurrence& o, qint64 due) const {
  const Entry& e = entries_[o.entry];
  Step s;
  s.kind = kind;
  s.entry = o.entry;
  s.due = due;
  s.content = e.content;
  s.target = e.target;
  s.verify = e.verify;
  s.retries = e.retries;
  if (kind == StepKind::Close) {
    s.content = Content{};
    s.content.kind = ContentKind::Close;
    s.content.closes = e.content.kind;
    s.verify = false;
    s.retries = 0;
  }
  return s;
}

// Sends at a moment and actions that started in (after, now].
void Planner::addPoints(qint64 after, qint64 now, QList<Step>& out) const {
  after = std::max(after, expansion_.from - 1);
  for (const Occurrence& o : expansion_.occurrences) {
    if (o.start <= after) continue;
    if (o.start > now) break;
    if (holdsLine(entries_[o.entry])) continue;
    out << stepFor(now - o.start > grace_ ? StepKind::Missed : StepKind::Send, o, o.start);
  }
}

void Planner::addChoice(qint64 now, QList<Step>& out) {
  const std::optional<Occurrence> chosen = expansion_.segmentAt(now).chosen;
  if (chosen == current_) return;
  if (current_) {
    const bool closedByDevices = currentClosesItself_ && current_->end && *current_->end <= now;
    if (!closedByDevices) out << stepFor(StepKind::Close, *current_, current_->end.value_or(now));
  }
  current_ = chosen;
  currentClosesItself_ = false;
  if (!chosen) return;
  const bool fresh = lastStep_ && chosen->start > *lastStep_ && chosen->start <= now;
  Step s = stepFor(fresh ? StepKind::Send : StepKind::SendAgain, *chosen, fresh ? chosen->start : now);
  // The devices close the content themselves when nothing else takes the line before the end
  // and the time left fits their limit; otherwise a Close step follows at the end.
  if (chosen->end && closesItself(s.content.kind)) {
    const qint64 left = *chosen->end - now;
    const bool untilItsEnd = expansion_.nextChangeAfter(now) == *chosen->end;
    if (left > 0 && left <= kDeviceAutoCloseLimit && untilItsEnd) {
      s.content.closeAfterSeconds = int(left);
      currentClosesItself_ = true;
    }
  }
  out << s;
}

QList<Step> Planner::step(qint64 now) {
  if (lastStep_ && now < *lastStep_) {  // the clock went back: start over
    restart();
    lookBackAtStart_ = false;
  }
  cover(now);
  QList<Step> out;
  addChoice(now, out);
  // At start-up the sends of the last grace period still run; after the clock went back none
  // of those runs again.
  addPoints(lastStep_.value_or(lookBackAtStart_ ? now - grace_ - 1 : now - 1), now, out);
  lastStep_ = now;
  return out;
}

qint64 Planner::nextWake(qint64 now) {
  cover(now);
  qint64 next = expansion_.nextChangeAfter(now);
  for (const Occurrence& o : expansion_.occurrences) {
    if (o.start <= now) continue;
    if (o.start >= next) break;
    if (!holdsLine(entries_[o.entry])) {
      next = o.start;
      break;
    }
  }
  return std::min(next, expansion_.to - 86400);
}

}  // namespace caption::schedule

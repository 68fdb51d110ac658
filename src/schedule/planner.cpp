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
  s.occurrence = o;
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

// The devices close the content themselves when nothing else takes the line before its end,
// the time left fits their limit, and what follows the end does not share the close timer (a
// timer that fires a moment after the next content arrived would take that down).
bool Planner::devicesMayClose(const Occurrence& o, ContentKind kind, qint64 now) const {
  if (!o.end || !closesItself(kind)) return false;
  const qint64 left = *o.end - now;
  if (left <= 0 || left > kDeviceAutoCloseLimit) return false;
  if (expansion_.nextChangeAfter(now) != *o.end || *o.end >= expansion_.to) return false;
  const std::optional<Occurrence> after = expansion_.segmentAt(*o.end).chosen;
  return !after || !sharesCloseTimer(kind, entries_[after->entry].content.kind);
}

void Planner::addChoice(qint64 now, QList<Step>& out) {
  const std::optional<Occurrence> chosen = expansion_.segmentAt(now).chosen;
  if (chosen == current_) return;
  bool closedSameTimer = false;
  if (current_) {
    const Entry& was = entries_[current_->entry];
    const bool closedByDevices = currentClosesItself_ && current_->end && *current_->end <= now;
    // A replacing send takes the place of what is shown: nothing to close first.
    const bool replaced = chosen && replacesOnScreen(entries_[chosen->entry].content.kind, entries_[chosen->entry].target,
                                                     was.content.kind, was.target);
    if (!closedByDevices && !replaced) {
      out << stepFor(StepKind::Close, *current_, current_->end.value_or(now));
      closedSameTimer = chosen && sharesCloseTimer(was.content.kind, entries_[chosen->entry].content.kind);
    }
  }
  current_ = chosen;
  currentClosesItself_ = false;
  if (!chosen) return;
  const bool fresh = lastStep_ && chosen->start > *lastStep_ && chosen->start <= now;
  Step s = stepFor(fresh ? StepKind::Send : StepKind::SendAgain, *chosen, fresh ? chosen->start : now);
  if (closedSameTimer) s.settleMs = kCloseSettleMs;
  if (devicesMayClose(*chosen, s.content.kind, now)) {
    s.content.closeAfterSeconds = int(*chosen->end - now);
    s.content.closeAt = *chosen->end;
    currentClosesItself_ = true;
  }
  out << s;
}

bool Planner::stillHolds(const Step& step, qint64 t) {
  return current_ && *current_ == step.occurrence && chosenAt(t) == step.occurrence;
}

bool Planner::adoptLine(const Planner& old, qint64 now) {
  if (!old.current_) return false;
  const std::optional<Occurrence> chosen = chosenAt(now);
  if (!chosen || chosen->start != old.current_->start || chosen->end != old.current_->end) return false;
  const Entry& was = old.entries_[old.current_->entry];
  const Entry& is = entries_[chosen->entry];
  if (was.content != is.content || was.target != is.target) return false;
  current_ = chosen;
  currentClosesItself_ = old.currentClosesItself_;
  return true;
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

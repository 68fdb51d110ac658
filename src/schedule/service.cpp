#include "schedule/service.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "schedule/port_lock.h"
#include "schedule/presence.h"
#include "schedule/timeline.h"
#include "link/link_errors.h"

namespace caption::schedule {

QString targetDisplay(const Target& t) {
  switch (t.kind) {
    case TargetKind::All:
      return QStringLiteral("全部设备");
    case TargetKind::Address:
      return QStringLiteral("地址 %1").arg(t.address);
    case TargetKind::Queue:
      return QStringLiteral("队列 ") + addressListText(t.queue);
  }
  return {};
}

QString runNowOutcome(const RunResult& r) {
  if (r.linkError != 0)
    return QStringLiteral("立即运行：通信错误 %1%2").arg(r.linkError).arg(r.message.isEmpty() ? QString() : QStringLiteral("：") + r.message);
  if (!r.sent) return QStringLiteral("立即运行：未发送：") + r.message;
  return QStringLiteral("立即运行：已发送");
}

ScheduleService::ScheduleService(QList<Entry> entries, Executor& executor, Clock& clock,
                                 std::function<qint64()> wallMs, RunLog& log, ServiceOptions options)
    : planner_(std::move(entries), options.graceSeconds),
      executor_(executor),
      clock_(clock),
      wallMs_(std::move(wallMs)),
      log_(log),
      options_(options) {}

ServiceFootprint ScheduleService::footprint() const {
  ServiceFootprint f;
  f.presenceEntries = lastCheck_.size();
  for (const LastCheck& check : lastCheck_) f.silentAddresses += check.silent.size();
  f.occurrences = planner_.expansion().occurrences.size();
  f.segments = planner_.expansion().segments.size();
  f.pendingRetries = retries_.size();
  return f;
}

bool ScheduleService::record(const RunRecord& r) {
  const bool written = log_.append(r);
  if (!written && !logFailing_ && onLogProblem)
    onLogProblem(QStringLiteral("运行记录写不进去：%1（%2）").arg(QDir::toNativeSeparators(log_.path()), log_.errorString()));
  logFailing_ = !written;
  if (onRecord) onRecord(r);
  return written;
}

namespace {

// A link error that may pass (a port that is back, a network that is up again); a cancelled
// operation is a stop, not a failure.
bool linkFailure(const RunResult& r) {
  return !r.cancelled && r.linkError != 0 && r.linkError != kCancelled;
}

// A step for what holds the line: a later one of its kind makes it moot.
bool isLineStep(const Step& s, const Entry& e) {
  return s.kind == StepKind::Close || holdsLine(e);
}

QString dueText(qint64 due, const QString& zoneName) {
  const QTimeZone zone = zoneName.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(zoneName.toUtf8());
  const QDateTime t = QDateTime::fromSecsSinceEpoch(due, zone);
  return t.toString(t.time().second() == 0 ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString outcome(const RunResult& r, const Step& s) {
  if (r.cancelled) return QStringLiteral("已中止：") + r.message;
  if (r.linkError != 0) return QStringLiteral("通信错误 %1%2").arg(r.linkError).arg(r.message.isEmpty() ? QString() : QStringLiteral("：") + r.message);
  if (!r.sent) return QStringLiteral("未发送：") + r.message;
  if (s.kind == StepKind::Close) return QStringLiteral("已关闭");
  QString text = s.kind == StepKind::SendAgain ? QStringLiteral("已重发") : QStringLiteral("已发送");
  if (s.content.closeAfterSeconds > 0) text += QStringLiteral("，%1秒后自动关闭").arg(s.content.closeAfterSeconds);
  return text;
}

}  // namespace

// The check a new one is compared with is the entry's last one, whoever made it: the log holds
// the service's own checks from before a restart and those the window's "立即运行" made in
// between. Only a check of ours whose record could not be written is newer than the log's.
// std::nullopt when the entry was never checked: nothing can have changed then.
std::optional<QSet<int>> ScheduleService::previousSilent(int entry, const QString& name) const {
  const auto remembered = lastCheck_.constFind(entry);
  if (remembered != lastCheck_.cend() && !remembered->logged) return remembered->silent;
  if (auto logged = lastPresenceSilent(log_.path(), name)) return logged;
  if (remembered != lastCheck_.cend()) return remembered->silent;
  return std::nullopt;
}

void ScheduleService::notePresence(const Step& step, const std::optional<QSet<int>>& before, const QList<int>& silent,
                                   bool logged, qint64 now) {
  const QSet<int> nowSilent(silent.begin(), silent.end());
  lastCheck_[step.entry] = LastCheck{nowSilent, logged};
  // A first check has nothing to compare with: its own record names the addresses that do not
  // answer, and none of them "stopped".
  if (!before) return;
  const PresenceChanges changes = comparePresence(step.content.addresses, *before, nowSilent);
  const QString name = planner_.entries()[step.entry].name;
  for (const RunRecord& r : presenceChangeRecords(changes, now, name, targetDisplay(step.target))) record(r);
}

void ScheduleService::runStep(const Step& step, qint64 now) {
  const Entry& entry = planner_.entries()[step.entry];
  const QString name = entry.name;
  if (step.kind == StepKind::Missed) {
    // The time it was due, on the entry's own clock (as the file gives its start).
    record({now, name, targetDisplay(step.target),
            QStringLiteral("已错过(应于 %1 执行)").arg(dueText(step.due, entry.timeZone)), {}});
    return;
  }
  const bool lineStep = isLineStep(step, entry);
  if (lineStep) {
    ++lineSteps_;
    // A newer step for the line makes the retries of older ones moot.
    retries_.removeIf([](const Retry& r) { return r.lineCount != 0; });
  }
  if (step.settleMs > 0) clock_.sleepMs(step.settleMs);
  const RunResult result = runAttempt(step, name, 0, now);
  if (linkFailure(result)) {
    Retry r{step, name, 0, now + options_.firstRetrySeconds, lineStep ? lineSteps_ : 0};
    retries_ << r;
  }
}

// One try of a step (attempt 0: the first), with the retries of silent addresses and the
// presence comparison; the result of the first send.
RunResult ScheduleService::runAttempt(const Step& step, const QString& name, int attempt, qint64 now) {
  if (!claimLine(name, step.target, now)) return RunResult{false, {}, {}, 0, true};
  // The line is let go when the run (with its retries) is over, however it ends.
  const std::unique_ptr<void, std::function<void(void*)>> letGo(this, [this](void*) {
    if (!options_.portName.isEmpty()) releasePort(options_.portName);
  });
  RunResult result = executor_.run(step.content, step.target, step.verify);
  const RunResult first = result;
  const bool checked = step.content.kind == ContentKind::PresenceCheck && result.sent && result.linkError == 0;
  // Looked up before this check's own record joins the log.
  const std::optional<QSet<int>> before = checked ? previousSilent(step.entry, name) : std::nullopt;
  QString text = outcome(result, step);
  if (attempt > 0) text = QStringLiteral("通信错误后第%1次重试：").arg(attempt) + text;
  if (linkFailure(result)) {
    const qint64 delay = std::min(options_.maxRetrySeconds, options_.firstRetrySeconds << std::min(attempt, 20));
    text += QStringLiteral("，%1后重试").arg(delay >= 60 && delay % 60 == 0 ? QStringLiteral("%1分钟").arg(delay / 60)
                                                                          : QStringLiteral("%1秒").arg(delay));
  }
  const bool logged = record({now, name, targetDisplay(step.target), text, result.failedAddresses});
  if (step.content.kind == ContentKind::PresenceCheck) {
    if (checked) notePresence(step, before, result.failedAddresses, logged, now);
    return first;
  }
  // Addresses that did not answer the delivery check are sent to again, as a queue.
  for (int n = 1; n <= step.retries && result.sent && !result.failedAddresses.isEmpty(); ++n) {
    const Target retry{TargetKind::Queue, 0, result.failedAddresses};
    result = executor_.run(step.content, retry, step.verify);
    record({now, name, targetDisplay(retry), QStringLiteral("第%1次重试：").arg(n) + outcome(result, step),
            result.failedAddresses});
  }
  return first;
}

bool ScheduleService::retryWanted(const Retry& r, qint64 now) {
  if (r.lineCount != 0) {
    if (r.lineCount != lineSteps_) return false;
    return r.step.kind == StepKind::Close || planner_.stillHolds(r.step, now);
  }
  return now - r.step.due <= options_.graceSeconds;
}

int ScheduleService::runRetries(qint64 now) {
  int runs = 0;
  QList<Retry> due;
  for (qsizetype i = 0; i < retries_.size();) {
    if (retries_[i].due <= now) due << retries_.takeAt(i);
    else ++i;
  }
  for (Retry r : due) {
    if (stopRequested_ && stopRequested_()) {
      retries_ << r;  // still due when the service runs on
      continue;
    }
    if (!retryWanted(r, now)) {
      record({now, r.name, targetDisplay(r.step.target),
              r.lineCount != 0 ? QStringLiteral("不再重试：已不是当前播出内容")
                               : QStringLiteral("不再重试：已超过宽限时间"),
              {}});
      continue;
    }
    Step step = r.step;
    if (step.content.closeAt > 0) step.content.closeAfterSeconds = int(std::max<qint64>(1, step.content.closeAt - now));
    ++r.attempt;
    const RunResult result = runAttempt(step, r.name, r.attempt, now);
    ++runs;
    if (linkFailure(result)) {
      r.due = now + std::min(options_.maxRetrySeconds, options_.firstRetrySeconds << std::min(r.attempt, 20));
      retries_ << r;
    }
  }
  return runs;
}

std::optional<qint64> ScheduleService::nextRetry() const {
  std::optional<qint64> next;
  for (const Retry& r : retries_)
    if (!next || r.due < *next) next = r.due;
  return next;
}

// Waits for the line while another program drives it (the operator's send ends first); the
// wait is logged once. False when a stop was asked for meanwhile.
bool ScheduleService::claimLine(const QString& entryName, const Target& target, qint64 now) {
  if (options_.portName.isEmpty()) return true;
  bool logged = false;
  for (;;) {
    const QString refusal = claimPort(options_.portName);
    if (refusal.isEmpty()) return true;
    if (!logged) record({now, entryName, targetDisplay(target), QStringLiteral("等待端口：") + refusal, {}});
    logged = true;
    if (stopRequested_()) return false;
    clock_.sleepMs(options_.portWaitMs);
    clock_.processEvents();
  }
}

void ScheduleService::replaceEntries(QList<Entry> entries) {
  const std::optional<qint64> last = planner_.lastStep();
  Planner next(std::move(entries), options_.graceSeconds);
  if (last) next.resumeAfter(*last);
  // An edit that leaves what holds the line as it was sends nothing; unless its last send failed
  // on the link and waits to be tried again: the new schedule then sends it afresh.
  const bool lineRetryPending = std::any_of(retries_.begin(), retries_.end(), [](const Retry& r) { return r.lineCount != 0; });
  const bool kept = last && !lineRetryPending && next.adoptLine(planner_, *last);
  if (!kept) {
    if (const auto close = planner_.closeOfCurrent()) {
      // A replacing send of the new schedule needs no close before it.
      const Entry& was = planner_.entries()[close->entry];
      const std::optional<Occurrence> now = last ? next.chosenAt(*last) : std::nullopt;
      const bool replaced = now && replacesOnScreen(next.entries()[now->entry].content.kind, next.entries()[now->entry].target,
                                                    was.content.kind, was.target);
      if (!replaced) {
        pendingClose_ = close;
        pendingCloseName_ = was.name;
      }
    }
  }
  retries_.removeIf([](const Retry& r) { return r.lineCount != 0; });
  planner_ = std::move(next);
  lastCheck_.clear();
}

int ScheduleService::runDue(qint64 nowSeconds) {
  int runs = 0;
  std::optional<ContentKind> closed;
  if (pendingClose_) {
    const Step close = *pendingClose_;
    pendingClose_.reset();
    runClose(close, pendingCloseName_, nowSeconds);
    closed = close.content.closes;
    ++runs;
  }
  QList<Step> steps = planner_.step(nowSeconds);
  // What holds the line changes now: a failed send for the line before it is not tried again.
  for (const Step& s : steps)
    if (s.kind != StepKind::Missed && isLineStep(s, planner_.entries()[s.entry]))
      retries_.removeIf([](const Retry& r) { return r.lineCount != 0; });
  runs += runRetries(nowSeconds);
  for (Step& s : steps) {
    if (stopRequested_ && stopRequested_()) break;  // a stop is not a run of what is left
    if (closed && s.kind != StepKind::Close && sharesCloseTimer(*closed, s.content.kind)) {
      s.settleMs = std::max(s.settleMs, kCloseSettleMs);
      closed.reset();
    }
    runStep(s, nowSeconds);
    ++runs;
  }
  return runs;
}

void ScheduleService::runClose(const Step& close, const QString& name, qint64 now) {
  if (!claimLine(name, close.target, now)) return;
  const RunResult result = executor_.run(close.content, close.target, false);
  if (!options_.portName.isEmpty()) releasePort(options_.portName);
  record({now, name, targetDisplay(close.target), outcome(result, close), result.failedAddresses});
}

// The sends due between the last record of the log (the service, or the window, was alive
// then) and the start that the first step does not run any more.
void ScheduleService::logMissedWhileDown(qint64 since, qint64 now) {
  const qint64 until = now - options_.graceSeconds - 1;
  const qint64 from = std::max(since + 1, until - options_.missedLookBackSeconds);
  if (until < from) return;
  const Expansion x = expandSchedule(planner_.entries(), from, until + 1);
  int logged = 0;
  int more = 0;
  for (const Occurrence& o : x.occurrences) {
    if (o.start < from || o.start > until) continue;
    const Entry& e = planner_.entries()[o.entry];
    // A default gives way to its next start, and a window still open is sent again now.
    if (holdsLine(e) && (!o.end || *o.end > now)) continue;
    if (logged == options_.maxMissedRecords) {
      ++more;
      continue;
    }
    record({now, e.name, targetDisplay(e.target),
            QStringLiteral("已错过(应于 %1 执行，定时服务未运行)").arg(dueText(o.start, e.timeZone)), {}});
    ++logged;
  }
  if (more > 0)
    record({now, QString::fromUtf8(kServiceRecordName), {}, QStringLiteral("另有 %1 次已错过").arg(more), {}});
}

void ScheduleService::run(const std::function<bool()>& stopRequested) {
  stopRequested_ = stopRequested;
  qint64 lastWall = wallMs_();
  qint64 lastMono = clock_.nowMs();
  {
    const qint64 now = lastWall / 1000;
    const std::optional<qint64> lastSeen = lastRecordTime(log_.path());
    record({now, QString::fromUtf8(kServiceRecordName), {},
            QStringLiteral("定时服务已启动：%1 个条目").arg(planner_.entries().size()), {}});
    if (lastSeen && *lastSeen < now) logMissedWhileDown(*lastSeen, now);
  }
  bool jumped = false;
  while (!stopRequested()) {
    const qint64 now = wallMs_() / 1000;
    if (jumped) planner_.forgetLine();
    jumped = false;
    runDue(now);
    qint64 wakeMs = planner_.nextWake(now) * 1000;
    if (const auto retry = nextRetry()) wakeMs = std::min(wakeMs, *retry * 1000);
    while (!stopRequested()) {
      const qint64 wall = wallMs_();
      const qint64 mono = clock_.nowMs();
      if (std::abs((wall - lastWall) - (mono - lastMono)) > options_.jumpToleranceMs) jumped = true;
      lastWall = wall;
      lastMono = mono;
      if (changedEntries) {
        if (auto entries = changedEntries()) {
          replaceEntries(std::move(*entries));
          break;
        }
      }
      if (jumped || wall >= wakeMs) break;
      clock_.sleepMs(std::min(options_.maxSleepMs, wakeMs - wall));
    }
  }
  record({wallMs_() / 1000, QString::fromUtf8(kServiceRecordName), {}, QStringLiteral("定时服务已停止"), {}});
}

}  // namespace caption::schedule

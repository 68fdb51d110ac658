#include "schedule/service.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "schedule/port_lock.h"
#include "schedule/presence.h"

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
QSet<int> ScheduleService::previousSilent(int entry, const QString& name) const {
  const auto remembered = lastCheck_.constFind(entry);
  if (remembered != lastCheck_.cend() && !remembered->logged) return remembered->silent;
  if (auto logged = lastPresenceSilent(log_.path(), name)) return *logged;
  return remembered != lastCheck_.cend() ? remembered->silent : QSet<int>{};
}

void ScheduleService::notePresence(const Step& step, const QSet<int>& before, const QList<int>& silent, bool logged,
                                   qint64 now) {
  const QSet<int> nowSilent(silent.begin(), silent.end());
  const PresenceChanges changes = comparePresence(step.content.addresses, before, nowSilent);
  lastCheck_[step.entry] = LastCheck{nowSilent, logged};
  const QString name = planner_.entries()[step.entry].name;
  for (const RunRecord& r : presenceChangeRecords(changes, now, name, targetDisplay(step.target))) record(r);
}

void ScheduleService::runStep(const Step& step, qint64 now) {
  const QString name = planner_.entries()[step.entry].name;
  if (step.kind == StepKind::Missed) {
    // The time it was due, on the entry's own clock (as the file gives its start).
    const QString zoneName = planner_.entries()[step.entry].timeZone;
    const QTimeZone zone = zoneName.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(zoneName.toUtf8());
    const QString due = QDateTime::fromSecsSinceEpoch(step.due, zone).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    record({now, name, targetDisplay(step.target), QStringLiteral("已错过(应于 %1 执行)").arg(due), {}});
    return;
  }
  if (!claimLine(name, step.target, now)) return;
  // The line is let go when the run (with its retries) is over, however it ends.
  const std::unique_ptr<void, std::function<void(void*)>> letGo(this, [this](void*) {
    if (!options_.portName.isEmpty()) releasePort(options_.portName);
  });
  RunResult result = executor_.run(step.content, step.target, step.verify);
  const bool checked = step.content.kind == ContentKind::PresenceCheck && result.sent && result.linkError == 0;
  // Looked up before this check's own record joins the log.
  const QSet<int> before = checked ? previousSilent(step.entry, name) : QSet<int>{};
  const bool logged = record({now, name, targetDisplay(step.target), outcome(result, step), result.failedAddresses});
  if (step.content.kind == ContentKind::PresenceCheck) {
    if (checked) notePresence(step, before, result.failedAddresses, logged, now);
    return;
  }
  // Addresses that did not answer the delivery check are sent to again, as a queue.
  for (int attempt = 1; attempt <= step.retries && result.sent && !result.failedAddresses.isEmpty(); ++attempt) {
    const Target retry{TargetKind::Queue, 0, result.failedAddresses};
    result = executor_.run(step.content, retry, step.verify);
    record({now, name, targetDisplay(retry), QStringLiteral("第%1次重试：").arg(attempt) + outcome(result, step),
            result.failedAddresses});
  }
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
  if (const auto close = planner_.closeOfCurrent()) {
    pendingClose_ = close;
    pendingCloseName_ = planner_.entries()[close->entry].name;
  }
  planner_ = Planner(std::move(entries), options_.graceSeconds);
  if (last) planner_.resumeAfter(*last);
  lastCheck_.clear();
}

int ScheduleService::runDue(qint64 nowSeconds) {
  int runs = 0;
  if (pendingClose_) {
    const Step close = *pendingClose_;
    pendingClose_.reset();
    runClose(close, pendingCloseName_, nowSeconds);
    ++runs;
  }
  const QList<Step> steps = planner_.step(nowSeconds);
  for (const Step& s : steps) {
    if (stopRequested_ && stopRequested_()) break;  // a stop is not a run of what is left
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

void ScheduleService::run(const std::function<bool()>& stopRequested) {
  stopRequested_ = stopRequested;
  qint64 lastWall = wallMs_();
  qint64 lastMono = clock_.nowMs();
  bool jumped = false;
  while (!stopRequested()) {
    const qint64 now = wallMs_() / 1000;
    if (jumped) planner_.forgetLine();
    jumped = false;
    runDue(now);
    const qint64 wakeMs = planner_.nextWake(now) * 1000;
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
}

}  // namespace caption::schedule

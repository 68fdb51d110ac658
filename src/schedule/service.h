#pragma once
// The schedule run as a service: wakes when something is due, runs it through the Executor
// (retrying the addresses that did not answer), writes each run to the log, and stops when
// asked. The clock is injected: `clock` sleeps, `wallMs` tells the wall-clock time (UTC
// milliseconds). A wall clock that moves otherwise than the sleeping clock (set by hand, a
// suspended computer) is a jump: what holds the line is sent again, and sends passed over by
// more than the grace period are logged as missed.

#include <QHash>
#include <QSet>
#include <functional>

#include "link/clock.h"
#include "schedule/executor.h"
#include "schedule/planner.h"
#include "schedule/run_log.h"

namespace caption::schedule {

struct ServiceOptions {
  qint64 graceSeconds = 300;
  qint64 maxSleepMs = 1000;   // the longest single sleep: how soon a stop request is seen
  qint64 jumpToleranceMs = 5000;
  // The line the runs drive: each run claims it (claimPort) and waits while another program
  // holds it. Empty: nothing is claimed.
  QString portName;
  qint64 portWaitMs = 1000;  // between two tries to claim a busy port
  // A send that failed on the link (no port, adapter pulled, network down) is tried again after
  // firstRetrySeconds, then after twice as long each time, at most maxRetrySeconds apart: for as
  // long as its entry holds the line (a send at a moment: for the grace period).
  qint64 firstRetrySeconds = 5;
  qint64 maxRetrySeconds = 300;
  // At start the sends missed while the service was down are logged, from the last record of the
  // run log on, but no further back than this and at most maxMissedRecords of them one by one.
  qint64 missedLookBackSeconds = 7 * 86400;
  int maxMissedRecords = 50;
};

// The entry name of the service's own records (its start and stop).
inline constexpr const char* kServiceRecordName = "定时服务";

// How much the service holds, in elements: none of it may grow with the number of runs (the
// run log goes to its file, and the planner keeps one expansion of a bounded span).
struct ServiceFootprint {
  qsizetype presenceEntries = 0;   // entries with a previous presence check remembered
  qsizetype silentAddresses = 0;   // addresses remembered as silent, over all those entries
  qsizetype occurrences = 0;       // in the planner's current expansion
  qsizetype segments = 0;
  qsizetype pendingRetries = 0;    // link failures waiting to be tried again
  bool operator==(const ServiceFootprint&) const = default;
};

class ScheduleService {
 public:
  ScheduleService(QList<Entry> entries, Executor& executor, Clock& clock, std::function<qint64()> wallMs,
                  RunLog& log, ServiceOptions options = {});

  // Runs until `stopRequested` returns true (checked at least every maxSleepMs). Its start and
  // stop are logged; at start also the sends missed while it was down.
  void run(const std::function<bool()>& stopRequested);
  // Does what is due at `nowSeconds` (UTC) and returns the number of runs made.
  int runDue(qint64 nowSeconds);

  // Replaces the entries (the file changed): what the old ones put on the line is closed
  // first, then the new schedule carries on from the same moment.
  void replaceEntries(QList<Entry> entries);

  ServiceFootprint footprint() const;

  // Called with each log record as it is written (the command line prints them).
  std::function<void(const RunRecord&)> onRecord;
  // Called with a short text when the run log cannot be written: once, and again only when a
  // write succeeded in between and then failed anew. The schedule runs on either way.
  std::function<void(const QString&)> onLogProblem;
  // Asked at every wake: new entries when the schedule changed, else std::nullopt.
  std::function<std::optional<QList<Entry>>()> changedEntries;

 private:
  struct Retry {
    Step step;
    QString name;
    int attempt = 0;         // tries made after the first
    qint64 due = 0;          // UTC seconds
    quint64 lineCount = 0;   // lineSteps_ when the failed send ran
  };
  void runStep(const Step& step, qint64 now);
  RunResult runAttempt(const Step& step, const QString& name, int attempt, qint64 now);
  int runRetries(qint64 now);
  bool retryWanted(const Retry& r, qint64 now);
  std::optional<qint64> nextRetry() const;
  void logMissedWhileDown(qint64 since, qint64 now);
  void runClose(const Step& close, const QString& name, qint64 now);
  bool claimLine(const QString& entryName, const Target& target, qint64 now);
  std::optional<QSet<int>> previousSilent(int entry, const QString& name) const;
  void notePresence(const Step& step, const std::optional<QSet<int>>& before, const QList<int>& silent, bool logged,
                    qint64 now);
  bool record(const RunRecord& r);

  Planner planner_;
  Executor& executor_;
  Clock& clock_;
  std::function<qint64()> wallMs_;
  RunLog& log_;
  ServiceOptions options_;
  // A presence check entry's last check: the addresses silent, and whether its record reached
  // the log (else the log holds an older check than this one).
  struct LastCheck {
    QSet<int> silent;
    bool logged = false;
  };
  QHash<int, LastCheck> lastCheck_;
  bool logFailing_ = false;  // the last write to the run log failed (and was reported)
  std::function<bool()> stopRequested_ = [] { return false; };
  std::optional<Step> pendingClose_;  // of the entries replaced, run before the next steps
  QString pendingCloseName_;
  QList<Retry> retries_;
  quint64 lineSteps_ = 0;  // steps run for what holds the line (a later one makes a retry moot)
};

}  // namespace caption::schedule

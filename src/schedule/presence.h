#pragma once
// Presence checks compared with the check before: which addresses stopped answering and which
// came back, written to the run log as records of their own ("!! 停止应答: 5",
// "!! 恢复应答: 3") that the log view shows prominently. The service and the window's "立即运行"
// both compare with the entry's last check in the run log, so that a check made by the other,
// or before a restart, counts.

#include <QList>
#include <QSet>
#include <optional>

#include "schedule/run_log.h"

namespace caption::schedule {

struct PresenceChanges {
  QList<int> stopped;  // silent now, answered last time
  QList<int> back;     // answered now, silent last time
  bool operator==(const PresenceChanges&) const = default;
};

// The changes among `asked` (kept in its order) between two checks' silent addresses.
PresenceChanges comparePresence(const QList<int>& asked, const QSet<int>& silentBefore, const QSet<int>& silentNow);

// The log records of the changes, those that stopped answering first; none when nothing changed.
QList<RunRecord> presenceChangeRecords(const PresenceChanges& changes, qint64 time, const QString& entry,
                                       const QString& targets);

// True for the result of a check that reached the line (by the service or by "立即运行"):
// its record names the addresses that did not answer.
bool isCompletedCheck(const QString& result);

// The addresses silent at the last completed check of `entry` in the run log at `logPath` (or,
// when the current file holds none, in the older part it was rotated into); std::nullopt when
// the log holds no such check.
std::optional<QSet<int>> lastPresenceSilent(const QString& logPath, const QString& entry);

}  // namespace caption::schedule

#pragma once
// The run log of the schedule: one UTF-8 line per run, appended to schedule-log.txt in the
// program directory and never held in memory:
//
//   2026-12-15 07:30:00 +08:00 <TAB> 早餐 <TAB> 全部设备 <TAB> 已发送 <TAB> 无应答: 3,5
//
// When the file passes its size limit it is renamed to schedule-log.txt.1 (replacing the
// older one) and a new file is begun.

#include <QList>
#include <QStringList>
#include <QString>
#include <optional>

namespace caption::schedule {

inline constexpr const char* kRunLogFileName = "schedule-log.txt";

struct RunRecord {
  qint64 time = 0;       // UTC seconds
  QString entry;         // the entry's name
  QString targets;       // as targetDisplay() gives them
  QString result;        // a short Chinese outcome
  QList<int> failed;     // addresses that did not answer
};

class RunLog {
 public:
  explicit RunLog(QString path, qint64 maxBytes = 1024 * 1024);
  const QString& path() const { return path_; }
  // Appends one line (local time of this computer); false when the file cannot be written,
  // with the system's reason in errorString().
  bool append(const RunRecord& r);
  const QString& errorString() const { return error_; }
  // The line append() writes for `r`, without its line end.
  static QString lineOf(const RunRecord& r);
  // The time of a line as lineOf() writes it (UTC seconds); std::nullopt for anything else.
  static std::optional<qint64> timeOf(const QString& line);

 private:
  QString path_;
  qint64 maxBytes_;
  QString error_;  // of the last append that failed
};

// The time of the last record in the log at `path` (or in the older part it was rotated into,
// when the current file holds none); std::nullopt when there is none.
std::optional<qint64> lastRecordTime(const QString& path);

// The lines of the log at `path` (its older part first) written at or after `since` (UTC
// seconds), in order; at most `limit` of the latest.
QStringList recordsSince(const QString& path, qint64 since, qsizetype limit = 100000);

}  // namespace caption::schedule

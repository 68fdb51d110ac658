#pragma once
// The line monitor's log file: rows appended as text lines (UTF-8, CR LF) to `line.log` in a
// folder, rotated by size. When a row would take the file past `maxBytes`, line.log becomes
// line.1.log, line.1.log line.2.log and so on; the oldest beyond `keepFiles` files is deleted.
// Failures to write are dropped silently: the log never stops an operation.

#include <QString>

namespace caption {

class RotatingLog {
 public:
  static constexpr qint64 kDefaultMaxBytes = 1024 * 1024;
  static constexpr int kDefaultKeepFiles = 5;

  // `folder` is created when the first row is written. keepFiles counts line.log itself (at
  // least 1); maxBytes at least 1.
  explicit RotatingLog(QString folder, qint64 maxBytes = kDefaultMaxBytes, int keepFiles = kDefaultKeepFiles);

  void append(const QString& line);
  // The path of file `index` (0: line.log, 1: line.1.log, ...).
  QString filePath(int index) const;

 private:
  void rotate();

  QString folder_;
  qint64 maxBytes_;
  int keepFiles_;
};

// The folder of the line log under a program directory: "<dir>/logs".
QString lineLogFolder(const QString& programDir);

}  // namespace caption

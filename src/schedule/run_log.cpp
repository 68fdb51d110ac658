/*
 * Keeps the run log as tab-separated text lines and finds them again by time. append() formats a
 * record with lineOf() and adds it to the end of the file, first moving a file grown past the
 * limit to ".1". lastRecordTime() and recordsSince() read both files and rely on timeOf() to undo
 * the stamp lineOf() wrote, so the two must change together.
 */
#include "schedule/run_log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>
#include <cstdlib>

#include "schedule/entry.h"

namespace caption::schedule {

RunLog::RunLog(QString path, qint64 maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

namespace {

// "+08:00", "-03:30"
QString offsetText(int seconds) {
  // The sign comes from the seconds, since the hours alone can be 0: -1800 gives "-00:30".
  const int minutes = std::abs(seconds) / 60;
  return QStringLiteral("%1%2:%3")
      .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

// A line break in the entry's name would split the record; lastPresenceSilent() makes the same
// replacement before it compares names.
QString RunLog::lineOf(const RunRecord& r) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(r.time);
  QString line = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + offsetText(t.offsetFromUtc()) + QLatin1Char('\t') +
                 QString(r.entry).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\t') + r.targets +
                 QLatin1Char('\t') + r.result;
  if (!r.failed.isEmpty()) line += QStringLiteral("\t无应答: ") + addressListText(r.failed);
  return line;
}

std::optional<qint64> RunLog::timeOf(const QString& line) {
  // "2026-12-15 07:30:00 +08:00" and the tab after it
  static const QRegularExpression re(
      QStringLiteral("^(\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}) ([+-])(\\d{2}):(\\d{2})(\\t|$)"));
  const QRegularExpressionMatch m = re.match(line);
  if (!m.hasMatch()) return std::nullopt;
  const QDateTime wall = QDateTime::fromString(m.captured(1), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!wall.isValid()) return std::nullopt;
  const int offset = (m.captured(3).toInt() * 3600 + m.captured(4).toInt() * 60) * (m.captured(2) == QLatin1String("-") ? -1 : 1);
  // The wall time is read as UTC and the written offset taken off, so the reader's own zone plays
  // no part: 07:30 at +08:00 is 23:30 UTC the day before.
  return QDateTime(wall.date(), wall.time(), QTimeZone::utc()).toSecsSinceEpoch() - offset;
}

namespace {

QStringList linesOf(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

}  // namespace

std::optional<qint64> lastRecordTime(const QString& path) {
  // Newest first: the older file counts only when the current one has no line with a readable
  // time.
  for (const QString& file : {path, path + QStringLiteral(".1")}) {
    const QStringList lines = linesOf(file);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
      if (const auto t = RunLog::timeOf(lines[i])) return t;
  }
  return std::nullopt;
}

QStringList recordsSince(const QString& path, qint64 since, qsizetype limit) {
  QStringList out;
  // Older file first, so the lines come out in written order and the limit below drops the oldest.
  for (const QString& file : {path + QStringLiteral(".1"), path}) {
    for (const QString& line : linesOf(file)) {
      const auto t = RunLog::timeOf(line);
      if (t && *t >= since) out << line;
    }
  }
  if (out.size() > limit) out.remove(0, out.size() - limit);
  return out;
}

bool RunLog::append(const RunRecord& r) {
  if (QFileInfo(path_).size() > maxBytes_) {
    // QFile::rename does not replace an existing file, so the previous ".1" has to go first.
    QFile::remove(path_ + QStringLiteral(".1"));
    QFile::rename(path_, path_ + QStringLiteral(".1"));
  }
  QFile file(path_);
  const QByteArray bytes = (lineOf(r) + QLatin1Char('\n')).toUtf8();
  // A line is whole only once it reached the file: an unflushed write can still fail (a full disk).
  if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size() && file.flush()) {
    error_.clear();
    return true;
  }
  error_ = file.errorString();
  return false;
}

}  // namespace caption::schedule

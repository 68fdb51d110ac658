#include "schedule/run_log.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "schedule/entry.h"

namespace caption::schedule {

RunLog::RunLog(QString path, qint64 maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {}

QString RunLog::lineOf(const RunRecord& r) {
  const QDateTime t = QDateTime::fromSecsSinceEpoch(r.time);
  QString line = t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss t")) + QLatin1Char('\t') +
                 QString(r.entry).replace(QLatin1Char('\n'), QLatin1Char(' ')) + QLatin1Char('\t') + r.targets +
                 QLatin1Char('\t') + r.result;
  if (!r.failed.isEmpty()) line += QStringLiteral("\t无应答: ") + addressListText(r.failed);
  return line;
}

bool RunLog::append(const RunRecord& r) {
  if (QFileInfo(path_).size() > maxBytes_) {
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

/*
 * Opens and closes the file for each row and reads its size from disk, so nothing about the file
 * is remembered between calls.
 */
#include "link/line_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace caption {

RotatingLog::RotatingLog(QString folder, qint64 maxBytes, int keepFiles)
    : folder_(std::move(folder)), maxBytes_(std::max<qint64>(1, maxBytes)), keepFiles_(std::max(1, keepFiles)) {}

QString RotatingLog::filePath(int index) const {
  return index == 0 ? folder_ + QStringLiteral("/line.log") : folder_ + QStringLiteral("/line.%1.log").arg(index);
}

QString lineLogFolder(const QString& programDir) { return programDir + QStringLiteral("/logs"); }

void RotatingLog::rotate() {
  QFile::remove(filePath(keepFiles_ - 1));
  // From the oldest down, because QFile::rename does not overwrite: with 5 files, line.4.log is
  // removed, then 3 becomes 4, and so on to 0.
  for (int i = keepFiles_ - 2; i >= 0; --i) QFile::rename(filePath(i), filePath(i + 1));
  if (keepFiles_ == 1) QFile::remove(filePath(0));
}

void RotatingLog::append(const QString& line) {
  const QByteArray bytes = line.toUtf8() + "\r\n";
  if (!QDir().mkpath(folder_)) return;
  const qint64 size = QFileInfo(filePath(0)).size();
  // A row longer than the limit still goes into an empty file, without a rotation.
  if (size > 0 && size + bytes.size() > maxBytes_) rotate();
  QFile file(filePath(0));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(bytes);
}

}  // namespace caption

#include "schedule/port_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>

namespace caption::schedule {

QString PortLock::fileNameFor(const QString& portName) {
  QString safe = portName;
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  safe.replace(unsafe, QStringLiteral("_"));
  const QByteArray hash = QCryptographicHash::hash(portName.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
  return QStringLiteral("caption-port-%1-%2.lock").arg(safe.right(64), QString::fromLatin1(hash));
}

QString PortLock::defaultDir() {
  const QString chosen = qEnvironmentVariable("CAPTION_LOCK_DIR");
  if (!chosen.isEmpty()) return chosen;
  // The system's folder for device locks, shared by every user (the window and a service run
  // as different users); else the temporary folder, which all users share too.
  const QFileInfo runLock(QStringLiteral("/run/lock"));
  if (runLock.isDir() && runLock.isWritable()) return runLock.filePath();
  return QDir::tempPath();
}

PortLock::PortLock(QString portName, QString dir) : portName_(std::move(portName)) {
  if (dir.isEmpty()) dir = defaultDir();
  QDir().mkpath(dir);
  path_ = QDir(dir).filePath(fileNameFor(portName_));
  file_ = std::make_unique<QLockFile>(path_);
  file_->setStaleLockTime(0);  // only a dead owner makes a lock stale, never its age
}

PortLock::~PortLock() = default;

bool PortLock::tryLock() {
  return file_->isLocked() || file_->tryLock(0);
}

void PortLock::unlock() {
  file_->unlock();
}

bool PortLock::isLocked() const {
  return file_->isLocked();
}

QString PortLock::refusal() const {
  qint64 pid = 0;
  QString host;
  QString app;
  if (file_->getLockInfo(&pid, &host, &app))
    return QStringLiteral("端口 %1 正由另一个程序使用(进程 %2 %3)，请先关闭它再试").arg(portName_).arg(pid).arg(app);
  return QStringLiteral("端口 %1 正由另一个程序使用，请先关闭它再试").arg(portName_);
}

}  // namespace caption::schedule

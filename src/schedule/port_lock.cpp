#include "schedule/port_lock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <mutex>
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

PortLock::PortLock(QString portName, QString dir, QString role) : portName_(std::move(portName)), role_(std::move(role)) {
  if (dir.isEmpty()) dir = defaultDir();
  QDir().mkpath(dir);
  path_ = QDir(dir).filePath(fileNameFor(role_.isEmpty() ? portName_ : portName_ + QLatin1Char('#') + role_));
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
  const bool known = file_->getLockInfo(&pid, &host, &app);
  if (role_ == QLatin1String("schedule"))
    return QStringLiteral("端口 %1 已有定时服务在运行(进程 %2)，不能再启动一个").arg(portName_).arg(known ? pid : 0);
  if (known)
    return QStringLiteral("端口 %1 正由另一个程序使用(进程 %2 %3)，请先关闭它再试").arg(portName_).arg(pid).arg(app);
  return QStringLiteral("端口 %1 正由另一个程序使用，请先关闭它再试").arg(portName_);
}

namespace {

struct Claim {
  std::shared_ptr<PortLock> lock;
  int count = 0;
};

std::mutex claimsMutex;
QHash<QString, Claim>& claims() {
  static QHash<QString, Claim> held;
  return held;
}

}  // namespace

QString claimPort(const QString& portName) {
  // A simulated line lives inside its program: there is nothing to share.
  if (portName.startsWith(QLatin1String("sim:"))) return {};
  const std::lock_guard<std::mutex> hold(claimsMutex);
  Claim& c = claims()[portName];
  if (c.count == 0) {
    auto lock = std::make_unique<PortLock>(portName);
    if (!lock->tryLock()) {
      const QString why = lock->refusal();
      claims().remove(portName);
      return why;
    }
    c.lock = std::move(lock);
  }
  ++c.count;
  return {};
}

void releasePort(const QString& portName) {
  const std::lock_guard<std::mutex> hold(claimsMutex);
  auto it = claims().find(portName);
  if (it == claims().end()) return;
  if (--it->count <= 0) claims().erase(it);
}

}  // namespace caption::schedule

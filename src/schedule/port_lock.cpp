#include "schedule/port_lock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <memory>
#include <mutex>

#include "link/network_address.h"
#include "link/network_module.h"

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace caption::schedule {

namespace {

// How long the identity of a network name may wait for its host's address.
constexpr int kLookupMs = 1000;

#ifdef Q_OS_UNIX
// The process holding a flock on the file `fd` is open on, from the kernel's table of locks;
// 0 when it cannot be told.
qint64 flockHolder(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return 0;
  QFile locks(QStringLiteral("/proc/locks"));
  if (!locks.open(QIODevice::ReadOnly)) return 0;
  const QString wanted = QStringLiteral("%1:%2:%3")
                             .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                             .arg(static_cast<qulonglong>(st.st_ino));
  // "1: FLOCK  ADVISORY  WRITE 812 08:01:131 0 EOF"; "->" lines are waiters.
  for (const QByteArray& line : locks.readAll().split('\n')) {
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 6 || f[1] != "FLOCK") continue;
    if (QString::fromLatin1(f[5]).compare(wanted, Qt::CaseInsensitive) != 0) continue;
    const qint64 pid = f[4].toLongLong();
    if (pid > 0) return pid;
  }
  return 0;
}

bool processAlive(qint64 pid) { return pid > 0 && (kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM); }

QString processName(qint64 pid) {
  QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
  if (!comm.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(comm.readAll()).trimmed();
}

// Opens (or makes) the lock file without following a symbolic link: the folder is shared by
// every user. A file that cannot be written (another user's) is opened to read, which is
// enough to lock it.
int openLockFile(const QString& path) {
  const QByteArray p = QFile::encodeName(path);
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(p.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(p.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return fd;
    if (errno != ENOENT) return -1;
    fd = ::open(p.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      fchmod(fd, 0666);  // past the umask: other users lock the same file
      return fd;
    }
    if (errno != EEXIST) return -1;  // else made meanwhile by another program: open that one
  }
  return -1;
}
#endif

}  // namespace

QString PortLock::identityOf(const QString& portName) {
  if (isNetworkPortName(portName)) {
    const std::optional<NetworkAddress> address = parseNetworkAddress(portName);
    if (!address) return portName;
    // Through the network module, as the line itself is opened: loaded here only for a network name.
    QString found;
    const QString host = lookUpHostAddress(address->host, kLookupMs, &found) == 0 ? found : address->host.toLower();
    return QStringLiteral("net:%1:%2").arg(host).arg(address->port);
  }
  const QString canonical = QFileInfo(portName).canonicalFilePath();
  return canonical.isEmpty() ? portName : canonical;
}

QString PortLock::fileNameFor(const QString& identity) {
  QString safe = identity;
  static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]"));
  safe.replace(unsafe, QStringLiteral("_"));
  const QByteArray hash = QCryptographicHash::hash(identity.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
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
  const QString identity = identityOf(portName_);
  path_ = QDir(dir).filePath(fileNameFor(role_.isEmpty() ? identity : identity + QLatin1Char('#') + role_));
}

PortLock::~PortLock() { unlock(); }

bool PortLock::tryLock() {
  if (fd_ >= 0) return true;
#ifdef Q_OS_UNIX
  const int fd = openLockFile(path_);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return false;
  }
  fd_ = fd;
  // Who holds it, for programs that cannot read the kernel's table; a file opened to read only
  // keeps the last holder's lines, which refusal() checks against the living processes.
  struct stat st {};
  if (fstat(fd_, &st) == 0 && S_ISREG(st.st_mode) && ftruncate(fd_, 0) == 0) {
    const QByteArray info = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                            QCoreApplication::applicationName().toUtf8() + '\n';
    if (::pwrite(fd_, info.constData(), static_cast<size_t>(info.size()), 0) < 0) {
      // The lines are only a hint; the lock holds without them.
    }
  }
  return true;
#else
  return false;
#endif
}

void PortLock::unlock() {
#ifdef Q_OS_UNIX
  if (fd_ < 0) return;
  // The file stays: removing it could split the lock between a program that still has the old
  // file open and one that makes a new one.
  ::close(fd_);  // lets go of the flock
#endif
  fd_ = -1;
}

QString PortLock::refusal() const {
  qint64 pid = 0;
  QString app;
#ifdef Q_OS_UNIX
  if (const int fd = ::open(QFile::encodeName(path_).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC); fd >= 0) {
    pid = flockHolder(fd);
    // The holder's own lines: its process and the name it goes by ("captionctl serve" for the
    // service), when that process is the holder (or, with no kernel table to read, lives).
    char buffer[256] = {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer - 1, 0);
    const QList<QByteArray> lines = QByteArray(buffer, n > 0 ? static_cast<int>(n) : 0).split('\n');
    const qint64 written = lines.value(0).toLongLong();
    if (pid == 0 && processAlive(written)) pid = written;
    if (pid > 0 && pid == written) app = QString::fromUtf8(lines.value(1)).trimmed();
    ::close(fd);
  }
  if (pid > 0 && app.isEmpty()) app = processName(pid);
#endif
  if (role_ == QLatin1String("schedule"))
    return QStringLiteral("端口 %1 已有定时服务在运行(进程 %2)，不能再启动一个").arg(portName_).arg(pid);
  if (pid > 0)
    return QStringLiteral("端口 %1 正由另一个程序使用(进程 %2 %3)，请先关闭它再试").arg(portName_).arg(pid).arg(app);
  return QStringLiteral("端口 %1 正由另一个程序使用，请先关闭它再试").arg(portName_);
}

bool isSimulatedPortName(const QString& portName) {
  return portName.startsWith(QLatin1String("sim:"), Qt::CaseInsensitive);
}

namespace {

struct Claim {
  std::shared_ptr<PortLock> lock;
  int count = 0;
};

std::mutex claimsMutex;
// Claims by port identity, and the identity each claimed name was found to have.
QHash<QString, Claim>& claims() {
  static QHash<QString, Claim> held;
  return held;
}
QHash<QString, QString>& identities() {
  static QHash<QString, QString> known;
  return known;
}

}  // namespace

QString claimPort(const QString& portName) {
  // A simulated line lives inside its program: there is nothing to share.
  if (isSimulatedPortName(portName)) return {};
  const QString identity = PortLock::identityOf(portName);
  const std::lock_guard<std::mutex> hold(claimsMutex);
  Claim& c = claims()[identity];
  if (c.count == 0) {
    auto lock = std::make_unique<PortLock>(portName);
    if (!lock->tryLock()) {
      const QString why = lock->refusal();
      claims().remove(identity);
      return why;
    }
    c.lock = std::move(lock);
  }
  ++c.count;
  identities()[portName] = identity;
  return {};
}

void releasePort(const QString& portName) {
  const std::lock_guard<std::mutex> hold(claimsMutex);
  const auto found = identities().constFind(portName);
  if (found == identities().constEnd()) return;
  const QString identity = *found;
  auto it = claims().find(identity);
  if (it == claims().end()) return;
  if (--it->count <= 0) {
    claims().erase(it);
    // The names of a port let go stay known until claimed again; drop them with the claim.
    for (auto n = identities().begin(); n != identities().end();)
      n = (n.value() == identity) ? identities().erase(n) : std::next(n);
  }
}

}  // namespace caption::schedule

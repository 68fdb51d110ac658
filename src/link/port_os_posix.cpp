// POSIX side of port_os.h.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "link/link_errors.h"
#include "link/port_os.h"

namespace caption::port_os {

int deviceAccessError(const QString& path) {
  if (path.isEmpty()) return kNoSuchPort;
  // A bare name means a node in /dev, as QSerialPort reads it.
  const QString device = path.contains(QLatin1Char('/')) ? path : QStringLiteral("/dev/") + path;
  const QByteArray native = device.toLocal8Bit();
  // AT_EACCESS: the effective user decides, as it does for open().
  if (::faccessat(AT_FDCWD, native.constData(), R_OK | W_OK, AT_EACCESS) == 0) return kLinkOk;
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return kNoSuchPort;
    case EACCES:
    case EPERM:
      return kPermissionDenied;
    default:
      return kLinkOk;
  }
}

qint64 osOutputQueued(qintptr handle) {
  if (handle < 0) return 0;
  int queued = 0;
  if (::ioctl(static_cast<int>(handle), TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return queued;
}

}  // namespace caption::port_os

// port_os.h for platforms without POSIX devices (Windows): ports are names like "COM3", and
// QSerialPort reports a missing port (DeviceNotFoundError) and a port held by another program
// (PermissionError) by itself.
#include "link/link_errors.h"
#include "link/port_os.h"

namespace caption::port_os {

int deviceAccessError(const QString&) { return kLinkOk; }

qint64 osOutputQueued(qintptr) { return 0; }

}  // namespace caption::port_os

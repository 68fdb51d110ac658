#pragma once
// The few things the serial backend asks of the operating system directly, beside QSerialPort.
// One implementation file per platform: port_os_posix.cpp (Linux and other Unix systems) and
// port_os_other.cpp (everything else, where QSerialPort's own errors are enough).

#include <QString>
#include <QtGlobal>

namespace caption::port_os {

// Whether this program may open the device `path` for reading and writing, judged with the
// effective user's rights before the port is opened (on Unix a bare name means /dev/NAME):
//   0     the path may be opened (or the platform cannot tell: Windows names like "COM3"),
//   8002  nothing exists at the path,
//   8100  the path exists but the user may not read and write it (Linux: not in dialout).
// Other failures give 0 and are left to the open itself.
int deviceAccessError(const QString& path);

// Bytes the operating system still holds for sending on the open device `handle` (the driver's
// transmit queue); 0 when the platform cannot tell or the handle is not a terminal.
qint64 osOutputQueued(qintptr handle);

}  // namespace caption::port_os

#pragma once
// The port table: what a port name opens, for the station window and captionctl alike.
//
//   /dev/ttyUSB0, /dev/pts/3, COM3 on Windows   a serial device or pseudo-terminal, by its path
//   COM1 .. COM12 (any letter case)             through the port map (PORTMAP.TXT), else the
//                                               platform default (port_map.h)
//   sim:1,2,3,4                                 the built-in simulated line: virtual caption
//                                               machines at those addresses (0..254)
//
// A COMn entry of the port map may itself name a device path or a sim: line.

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "link/clock.h"
#include "link/port_map.h"
#include "link/serial_port.h"

namespace caption {

// The entry number 1..12 of a "COMn" name (any letter case, no leading zero), or 0.
int comEntryNumber(const QString& name);

// What `name` stands for once COMn went through `map`: a device path or a sim: name. Any other
// name is returned as it is (trimmed).
QString resolvePortName(const QString& name, const PortMap& map);

// The addresses of a "sim:1,2,3" name (items that are not numbers 0..254 are left out), or
// std::nullopt when the name is not a simulated line.
std::optional<QList<int>> simulatedAddresses(const QString& name);

// A new, closed port for a resolved name: the simulated line for sim:, else the real serial
// port backend. Its name is set; its rate is the default 115200.
std::unique_ptr<SerialPort> makePort(const QString& resolvedName, Clock& clock);

}  // namespace caption

#pragma once
// The port table: what a port name opens, for the station window and captionctl alike.
//
//   /dev/ttyUSB0, /dev/pts/3, COM3 on Windows   a serial device or pseudo-terminal, by its path
//   COM1 .. COM12 (any letter case)             through the port map (PORTMAP.TXT), else the
//                                               platform default (port_map.h)
//   sim:1,2,3,4                                 the built-in simulated line: virtual caption
//                                               machines at those addresses (0..254)
//   tcp://HOST:PORT, rfc2217://HOST:PORT        an Ethernet-to-serial server, raw or with the
//                                               line settings over telnet (network_address.h)
//   /dev/serial/by-id/...                       a device path too: the stable name of a USB
//                                               adapter, which survives unplugging
//
// A COMn entry of the port map may itself name a device path, a sim: line or a network line.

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

enum class PortKind { Serial, Simulated, Network };
// Which backend a resolved name needs.
PortKind portKind(const QString& resolvedName);

// A new, closed port for a resolved name: the simulated line for sim:, the network backend for
// tcp:// and rfc2217://, else the real serial port backend. Its name is set; its rate is the
// default 115200. The network backend comes from the network module (link/network_module.h),
// loaded by the first network name; without it the port's open() fails with 8002 and its
// faultDetail() names the files looked for.
std::unique_ptr<SerialPort> makePort(const QString& resolvedName, Clock& clock);

}  // namespace caption

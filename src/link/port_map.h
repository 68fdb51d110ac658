#pragma once
// The port selector's entries "COM1" .. "COM12" (index 1..12) as this platform's device names.
//
// Windows: entry COMn opens the port "COMn".
// Linux and other Unix systems, by default: COMn opens /dev/ttyUSB(n-1) when that exists (USB
// adapters), otherwise /dev/ttyS(n-1) (ports on the board). So COM1 is /dev/ttyUSB0 or
// /dev/ttyS0, COM3 is /dev/ttyUSB2 or /dev/ttyS2.
//
// The mapping file PORTMAP.TXT in the savefiles folder overrides entries, on every platform:
//
//     # Lines starting with # are comments; blank lines are ignored.
//     COM3=/dev/serial/by-id/usb-0403_6001-if00-port0
//     com4 = /dev/ttyACM0
//
// - One entry per line: an entry name, "=", the device. The name is COM1 .. COM12 in any letter
//   case; blanks around the name and the device are ignored. The device is taken as written
//   (on Linux a path; a bare name such as ttyACM0 means /dev/ttyACM0).
// - Lines end with CR LF or LF.
// - A line without "=", with another name (COM0, COM13, COM03, LPT1) or with nothing after "="
//   is ignored; so is a comment. When an entry appears twice, the later line counts.
// - An entry the file does not name keeps the default above. A missing file changes nothing.

#include <QList>
#include <QString>
#include <array>
#include <functional>

namespace caption {

// Read with ReadSaveFile: the file is PORTMAP.TXT in savefiles.
inline constexpr char kPortMapSaveName[] = "PORTMAP";

struct PortMap {
  // The device for entry 1..12 from the file; empty: the platform default. Index 0 is unused.
  std::array<QString, 13> overrides;
  // 1-based numbers of the lines that were ignored as malformed (not blank, not comments).
  QList<int> malformedLines;
};

// Parses the text of PORTMAP.TXT (any text: never fails, malformed lines are skipped).
PortMap parsePortMap(const QString& text);

enum class PortPlatform { Windows, Unix };

constexpr PortPlatform thisPortPlatform() {
#ifdef Q_OS_WIN
  return PortPlatform::Windows;
#else
  return PortPlatform::Unix;
#endif
}

// Tells whether a device path exists; the real check looks at the file system.
using DeviceExists = std::function<bool(const QString& path)>;
bool deviceExists(const QString& path);

// The device for entry `index` (1..12): the file's override, else the platform default. Empty
// for an index out of range (the port is then reported as not existing).
QString portDeviceFor(int index, const PortMap& map, PortPlatform platform,
                      const DeviceExists& exists);
// The same on this platform with the real existence check.
QString portDeviceFor(int index, const PortMap& map);

}  // namespace caption

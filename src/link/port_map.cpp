/*
 * Maps the selector's entries to device names. Parsing fills a table of overrides indexed by entry
 * number, and the lookup consults that table before it falls back to the platform's default name.
 */
#include "link/port_map.h"

#include <QFileInfo>
#include <QStringList>

namespace caption {

namespace {

constexpr int kFirstEntry = 1;
constexpr int kLastEntry = 12;

// "COM1" .. "COM12" in any letter case, no leading zero: the index, else 0.
int entryIndex(const QString& name) {
  // Four or five characters leave one or two digits, so the conversion below cannot overflow;
  // "COM13" gets that far and fails the range check.
  if (name.size() < 4 || name.size() > 5 ||
      !name.startsWith(QLatin1String("COM"), Qt::CaseInsensitive))
    return 0;
  const QString digits = name.mid(3);
  if (digits.startsWith(QLatin1Char('0'))) return 0;
  for (const QChar c : digits)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return 0;
  const int index = digits.toInt();
  return index >= kFirstEntry && index <= kLastEntry ? index : 0;
}

}  // namespace

PortMap parsePortMap(const QString& text) {
  PortMap map;
  const QStringList lines = text.split(QLatin1Char('\n'));
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();  // also drops the CR of CR LF
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // Splits at the first "=", so the device itself may contain more of them.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    const int index = eq < 0 ? 0 : entryIndex(line.left(eq).trimmed());
    const QString device = eq < 0 ? QString() : line.mid(eq + 1).trimmed();
    if (index == 0 || device.isEmpty()) {
      map.malformedLines.append(static_cast<int>(i + 1));
      continue;
    }
    // The index is 1..12 here, within the array of 13; a repeated entry overwrites the earlier
    // one.
    map.overrides[static_cast<size_t>(index)] = device;
  }
  return map;
}

bool deviceExists(const QString& path) { return QFileInfo::exists(path); }

QString portDeviceFor(int index, const PortMap& map, PortPlatform platform,
                      const DeviceExists& exists) {
  if (index < kFirstEntry || index > kLastEntry) return {};
  const QString& override = map.overrides[static_cast<size_t>(index)];
  // An override is returned without asking whether the device exists.
  if (!override.isEmpty()) return override;
  if (platform == PortPlatform::Windows) return QStringLiteral("COM") + QString::number(index);
  const QString usb = QStringLiteral("/dev/ttyUSB") + QString::number(index - 1);
  // An empty `exists` is tolerated, since calling it would throw; the entry then gets the ttyS
  // name. Entry 3 tries /dev/ttyUSB2, then gives /dev/ttyS2.
  if (exists && exists(usb)) return usb;
  return QStringLiteral("/dev/ttyS") + QString::number(index - 1);
}

QString portDeviceFor(int index, const PortMap& map) {
  return portDeviceFor(index, map, thisPortPlatform(), deviceExists);
}

}  // namespace caption

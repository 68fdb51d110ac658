/*
 * Turns the port name a user gives into a backend. A COM entry is first mapped to its device, then
 * the form of the resolved name decides between simulated, network and serial, with serial taking
 * whatever the other two tests leave.
 */
#include "lines/port_table.h"

#include "lines/simulated_line.h"
#include "link/network_address.h"
#include "link/network_module.h"
#include "link/qt_serial_port.h"

namespace caption {

// Gives 0 for a name that isn't such an entry: "com12" gives 1, then 1 * 10 + 2 = 12, while
// "COM13" and "COM01" give 0.
int comEntryNumber(const QString& name) {
  // COM1..COM12 in any letter case, without leading zeros.
  const QString n = name.trimmed();
  if (n.size() < 4 || n.size() > 5 || !n.startsWith(QStringLiteral("COM"), Qt::CaseInsensitive)) return 0;
  int number = 0;
  for (qsizetype i = 3; i < n.size(); ++i) {
    const char16_t u = n[i].unicode();
    if (u < u'0' || u > u'9' || (i == 3 && u == u'0')) return 0;
    number = number * 10 + (u - u'0');
  }
  return number <= 12 ? number : 0;
}

PortKind portKind(const QString& resolvedName) {
  if (simulatedAddresses(resolvedName)) return PortKind::Simulated;
  if (isNetworkPortName(resolvedName)) return PortKind::Network;
  return PortKind::Serial;
}

QString resolvePortName(const QString& name, const PortMap& map) {
  const int entry = comEntryNumber(name);
  return entry > 0 ? portDeviceFor(entry, map) : name.trimmed();
}

// Items that aren't numbers from 0 to 254 are dropped, so "sim:3,300,x" gives just 3. A bare
// "sim:" gives an empty list, which still counts as simulated, unlike nullopt.
std::optional<QList<int>> simulatedAddresses(const QString& name) {
  if (!name.startsWith(QStringLiteral("sim:"), Qt::CaseInsensitive)) return std::nullopt;
  QList<int> addresses;
  for (const QString& item : name.mid(4).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int a = item.trimmed().toInt(&ok);
    if (ok && a >= 0 && a <= 254) addresses.append(a);
  }
  return addresses;
}

std::unique_ptr<SerialPort> makePort(const QString& resolvedName, Clock& clock) {
  std::unique_ptr<SerialPort> port;
  // Tests the same conditions in the same order as portKind, which NamedPort relies on for its
  // cast to SimulatedLine.
  if (const auto addresses = simulatedAddresses(resolvedName))
    port = std::make_unique<SimulatedLine>(*addresses, clock);
  else if (isNetworkPortName(resolvedName))
    port = makeNetworkPort();  // the network module, loaded by the first network name
  else
    port = std::make_unique<QtSerialPort>();
  port->setPortName(resolvedName);
  return port;
}

}  // namespace caption

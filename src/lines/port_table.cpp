/*
 * Turns a port name into a backend: COMn goes through the map first, then the form of the name
 * selects the simulated, network or serial port. portKind and makePort test the kinds in the same
 * order, so they agree on a name.
 */
#include "lines/port_table.h"

#include <QRegularExpression>

#include "lines/simulated_line.h"
#include "link/network_address.h"
#include "link/qt_serial_port.h"
#include "link/tcp_port.h"

namespace caption {

int comEntryNumber(const QString& name) {
  static const QRegularExpression com(QStringLiteral("^COM([1-9][0-9]?)$"), QRegularExpression::CaseInsensitiveOption);
  const auto match = com.match(name.trimmed());
  if (!match.hasMatch()) return 0;
  const int n = match.captured(1).toInt();
  // The pattern admits 1 to 99, so COM13 matches but yields 0, and resolvePortName then returns
  // that name merely trimmed.
  return n <= 12 ? n : 0;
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

std::optional<QList<int>> simulatedAddresses(const QString& name) {
  if (!name.startsWith(QStringLiteral("sim:"), Qt::CaseInsensitive)) return std::nullopt;
  QList<int> addresses;
  for (const QString& item : name.mid(4).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int a = item.trimmed().toInt(&ok);
    // "sim:1,300,x,4" yields 1 and 4; a bare "sim:" yields an empty list, which still counts as a
    // simulated line.
    if (ok && a >= 0 && a <= 254) addresses.append(a);
  }
  return addresses;
}

std::unique_ptr<SerialPort> makePort(const QString& resolvedName, Clock& clock) {
  std::unique_ptr<SerialPort> port;
  if (const auto addresses = simulatedAddresses(resolvedName))
    port = std::make_unique<SimulatedLine>(*addresses, clock);
  else if (isNetworkPortName(resolvedName))
    port = std::make_unique<TcpPort>();
  else
    port = std::make_unique<QtSerialPort>();
  port->setPortName(resolvedName);
  return port;
}

}  // namespace caption

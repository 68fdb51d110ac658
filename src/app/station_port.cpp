/*
 * Lets the station talk either to a real serial port or to virtual machines inside the program.
 * The name given to setPortName() is parsed by simulatedAddresses() and decides which backend
 * current() returns for later calls. On the simulated line write() collects the devices' answers
 * in input_ at once, and takeAll() hands them out.
 */
#include "app/station_port.h"

#include "link/link_errors.h"

namespace caption {

SimulatedPort::SimulatedPort(const QList<int>& addresses) : line_(addresses) {}

int SimulatedPort::open() {
  if (open_) return kInvalidWhileOpen;
  open_ = true;
  input_.clear();
  return kLinkOk;
}

void SimulatedPort::close() {
  open_ = false;
  input_.clear();
}

int SimulatedPort::write(const QByteArray& bytes) {
  if (!open_) return kWriteToClosedPort;
  input_ += line_.receive(bytes, baud_);  // devices at another rate do not hear it
  return kLinkOk;
}

QByteArray SimulatedPort::takeAll() {
  QByteArray out;
  // The swap empties input_ before the held part moves in, so a two-part reply takes two calls to
  // read.
  out.swap(input_);
  input_ = line_.takeHeld();  // the second part of a two-part reply follows the first
  return out;
}

std::optional<QList<int>> simulatedAddresses(const QString& name) {
  if (!name.startsWith(QStringLiteral("sim:"), Qt::CaseInsensitive)) return std::nullopt;
  QList<int> addresses;
  // "sim:1, 2,,300,x" gives 1 and 2: empty, out-of-range and non-numeric items are dropped. "sim:"
  // alone gives an empty list, which still counts as a simulated line.
  for (const QString& item : name.mid(4).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int a = item.trimmed().toInt(&ok);
    if (ok && a >= 0 && a <= 254) addresses.append(a);
  }
  return addresses;
}

StationPort::StationPort() = default;

void StationPort::setPortName(const QString& name) {
  if (sim_ && sim_->portName() == name) return;  // the same simulated line keeps its devices
  const auto addresses = simulatedAddresses(name);
  // Closed before sim_ changes, because current() chooses by sim_ and would afterwards reach the
  // other backend.
  current().close();
  if (addresses) {
    sim_ = std::make_unique<SimulatedPort>(*addresses);
    sim_->setBaudRate(baud_);
    sim_->setPortName(name);
  } else {
    sim_.reset();
    real_.setPortName(name);
  }
}

void StationPort::setBaudRate(qint32 rate) {
  baud_ = rate;
  current().setBaudRate(rate);
}

}  // namespace caption

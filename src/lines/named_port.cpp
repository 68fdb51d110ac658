#include "lines/named_port.h"

namespace caption {

NamedPort::NamedPort(Clock& clock) : clock_(clock), port_(makePort(QString(), clock)) {}

void NamedPort::setPortName(const QString& name) {
  if (simulated() && port_->portName() == name) return;
  port_->close();
  if (!simulated() && !simulatedAddresses(name)) {
    port_->setPortName(name);  // a real port is renamed in place
    return;
  }
  port_ = makePort(name, clock_);
  port_->setBaudRate(baud_);
}

void NamedPort::setBaudRate(qint32 rate) {
  baud_ = rate;
  port_->setBaudRate(rate);
}

}  // namespace caption

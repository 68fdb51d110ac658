/*
 * Forwards port calls to a backend that is replaced when a new name needs another one, and
 * remembers the rate and connect timeout so that the replacement gets them too. The mutex lets
 * another thread copy a simulated line's screens while the worker exchanges bytes or renames the
 * port. What open, write and fault return feeds one line state, whose changes go to onLineState.
 */
#include "lines/named_port.h"

#include <QFileInfo>

#include "link/link_errors.h"

namespace caption {

NamedPort::NamedPort(Clock& clock) : clock_(clock), port_(makePort(QString(), clock)) {}

// The state is reset before the mutex is taken, so an onLineState handler can call
// simulatedScreens() without locking the same mutex twice.
void NamedPort::setPortName(const QString& name) {
  stableOpened_ = false;
  setLineState(kLinkOk);
  std::lock_guard<std::mutex> lock(simMutex_);
  if (simulated() && port_->portName() == name) return;
  port_->close();
  if (portKind(port_->portName()) == PortKind::Serial && portKind(name) == PortKind::Serial) {
    port_->setPortName(name);  // a serial port is renamed in place
    return;
  }
  // The assignment destroys the former backend and leaves sim_ dangling until the next statement;
  // the held mutex keeps simulatedScreens() from using it in between.
  port_ = makePort(name, clock_);
  // makePort gives a SimulatedLine for a sim: name and for nothing else.
  sim_ = portKind(name) == PortKind::Simulated ? static_cast<SimulatedLine*>(port_.get()) : nullptr;
  port_->setBaudRate(baud_);
  if (connectTimeoutMs_ > 0) port_->setConnectTimeoutMs(connectTimeoutMs_);
}

void NamedPort::setBaudRate(qint32 rate) {
  baud_ = rate;
  std::lock_guard<std::mutex> lock(simMutex_);
  port_->setBaudRate(rate);
}

void NamedPort::close() {
  std::lock_guard<std::mutex> lock(simMutex_);
  port_->close();
}

qint64 NamedPort::bytesAvailable() {
  std::lock_guard<std::mutex> lock(simMutex_);
  return port_->bytesAvailable();
}

QByteArray NamedPort::takeAll() {
  std::lock_guard<std::mutex> lock(simMutex_);
  return port_->takeAll();
}

void NamedPort::discardInput() {
  std::lock_guard<std::mutex> lock(simMutex_);
  port_->discardInput();
}

std::optional<NamedPort::SimulatedScreens> NamedPort::simulatedScreens() const {
  std::lock_guard<std::mutex> lock(simMutex_);
  const SimulatedLine* sim = simulated();
  if (sim == nullptr) return std::nullopt;
  SimulatedScreens screens;
  screens.portName = sim->portName();
  screens.addresses = sim->line().addresses();
  for (const int address : screens.addresses) {
    const sim::VirtualDevice* device = sim->line().device(static_cast<quint8>(address));
    // An address without a device still gets a default state, so the two lists stay aligned by
    // index.
    screens.states.append(device != nullptr ? device->state() : sim::DeviceState{});
  }
  return screens;
}

void NamedPort::setConnectTimeoutMs(int ms) {
  connectTimeoutMs_ = ms;
  if (ms > 0) port_->setConnectTimeoutMs(ms);
}

int NamedPort::open() {
  // A network line's connect may take seconds: only a simulated line's open is held.
  int error = 0;
  if (simulated() != nullptr) {
    std::lock_guard<std::mutex> lock(simMutex_);
    error = port_->open();
  } else {
    error = port_->open();
  }
  // A failed open leaves stableOpened_ as the last successful one set it, so repeated tries on an
  // unplugged adapter keep giving 8106.
  if (error == kNoSuchPort && stableOpened_) error = kPortUnplugged;
  if (error == kLinkOk && portKind(port_->portName()) == PortKind::Serial)
    stableOpened_ = QFileInfo(port_->portName()).isSymLink();
  // A refusal that says nothing about the line (already open, a bad rate) leaves the state.
  if (error == kLinkOk || error == kNoSuchPort || error == kPortUnplugged || error >= kPermissionDenied)
    setLineState(error);
  return error;
}

int NamedPort::write(const QByteArray& bytes) {
  int error = 0;
  {
    std::lock_guard<std::mutex> lock(simMutex_);
    error = port_->write(bytes);
  }
  // The mutex is released by now, as the handler may need it.
  if (error != kLinkOk && error != kWriteToClosedPort) setLineState(error);
  return error;
}

int NamedPort::fault() const {
  const int f = port_->fault();
  // A result of kLinkOk doesn't clear an earlier failure; that takes a successful open or a new
  // name.
  if (f != kLinkOk && f != lineState_) setLineState(f);
  return f;
}

void NamedPort::setLineState(int state) const {
  if (state == lineState_) return;
  lineState_ = state;
  if (onLineState) onLineState(state);
}

}  // namespace caption

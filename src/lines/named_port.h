#pragma once
// A port whose backend follows its name: each new name makes its port through the port table
// (the former one is closed). Naming the same simulated line again keeps its devices' state.

#include <memory>

#include "lines/port_table.h"
#include "lines/simulated_line.h"

namespace caption {

class NamedPort final : public SerialPort {
 public:
  explicit NamedPort(Clock& clock);

  // `name` is a resolved name (resolvePortName): a device path or sim:.
  void setPortName(const QString& name) override;
  QString portName() const override { return port_->portName(); }
  void setBaudRate(qint32 rate) override;
  qint32 baudRate() const override { return port_->baudRate(); }
  int open() override { return port_->open(); }
  void close() override { port_->close(); }
  bool isOpen() const override { return port_->isOpen(); }
  int write(const QByteArray& bytes) override { return port_->write(bytes); }
  qint64 bytesToWrite() override { return port_->bytesToWrite(); }
  qint64 bytesAvailable() override { return port_->bytesAvailable(); }
  QByteArray takeAll() override { return port_->takeAll(); }
  void discardInput() override { port_->discardInput(); }
  int fault() const override { return port_->fault(); }

  // The simulated line in use, or nullptr when a real port is named.
  const SimulatedLine* simulated() const { return dynamic_cast<const SimulatedLine*>(port_.get()); }

 private:
  Clock& clock_;
  std::unique_ptr<SerialPort> port_;
  qint32 baud_ = 115200;
};

}  // namespace caption

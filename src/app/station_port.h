#pragma once
// The station's port: a real serial device or pseudo-terminal by its path, or the built-in
// simulated line of virtual caption machines when the name is "sim:" followed by addresses
// ("sim:1,2,3,4"). The backend is chosen by the name each time the port is named.

#include <memory>

#include "link/qt_serial_port.h"
#include "sim/sim_line.h"

namespace caption {

// A line of virtual caption machines inside the program: what is written reaches the devices
// at once, and their answers are waiting right after the write.
class SimulatedPort final : public SerialPort {
 public:
  explicit SimulatedPort(const QList<int>& addresses);

  void setPortName(const QString& name) override { name_ = name; }
  QString portName() const override { return name_; }
  void setBaudRate(qint32 rate) override { baud_ = rate; }
  qint32 baudRate() const override { return baud_; }
  int open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  int write(const QByteArray& bytes) override;
  qint64 bytesToWrite() override { return 0; }
  qint64 bytesAvailable() override { return open_ ? input_.size() : 0; }
  QByteArray takeAll() override;
  void discardInput() override { input_.clear(); }
  int fault() const override { return 0; }

  const sim::SimLine& line() const { return line_; }

 private:
  sim::SimLine line_;
  QString name_;
  qint32 baud_ = 115200;
  bool open_ = false;
  QByteArray input_;
};

// The addresses of a "sim:1,2,3" name, or std::nullopt when the name is not a simulated line.
std::optional<QList<int>> simulatedAddresses(const QString& name);

class StationPort final : public SerialPort {
 public:
  StationPort();

  // Names the port; a new "sim:" name makes a fresh simulated line (closing the former port),
  // the same name keeps the line and its devices' state.
  void setPortName(const QString& name) override;
  QString portName() const override { return current().portName(); }
  void setBaudRate(qint32 rate) override;
  qint32 baudRate() const override { return current().baudRate(); }
  int open() override { return current().open(); }
  void close() override { current().close(); }
  bool isOpen() const override { return current().isOpen(); }
  int write(const QByteArray& bytes) override { return current().write(bytes); }
  qint64 bytesToWrite() override { return current().bytesToWrite(); }
  qint64 bytesAvailable() override { return current().bytesAvailable(); }
  QByteArray takeAll() override { return current().takeAll(); }
  void discardInput() override { current().discardInput(); }
  int fault() const override { return current().fault(); }

  // The simulated line in use, or nullptr when a real port is named.
  const SimulatedPort* simulated() const { return sim_.get(); }

 private:
  SerialPort& current() { return sim_ ? static_cast<SerialPort&>(*sim_) : real_; }
  const SerialPort& current() const { return sim_ ? static_cast<const SerialPort&>(*sim_) : real_; }

  QtSerialPort real_;
  std::unique_ptr<SimulatedPort> sim_;
  qint32 baud_ = 115200;
};

}  // namespace caption

#pragma once
// The built-in simulated line: virtual caption machines behind the in-memory line. What the
// station writes reaches the devices at once; their answers wait right after the write, and the
// second part of a two-part answer follows once the first was read.

#include <QList>

#include "link/memory_line.h"
#include "sim/sim_line.h"

namespace caption {

class SimulatedLine final : public SerialPort {
 public:
  // One virtual device per address (0..254; others are left out). Keeps no record of writes:
  // the line may run as long as the station does.
  SimulatedLine(const QList<int>& addresses, Clock& clock);

  void setPortName(const QString& name) override { line_.setPortName(name); }
  QString portName() const override { return line_.portName(); }
  void setBaudRate(qint32 rate) override { line_.setBaudRate(rate); }
  qint32 baudRate() const override { return line_.baudRate(); }
  int open() override { return line_.open(); }
  void close() override { line_.close(); }
  bool isOpen() const override { return line_.isOpen(); }
  int write(const QByteArray& bytes) override { return line_.write(bytes); }
  qint64 bytesToWrite() override { return line_.bytesToWrite(); }
  qint64 bytesAvailable() override { return line_.bytesAvailable(); }
  QByteArray takeAll() override { return line_.takeAll(); }
  void discardInput() override { line_.discardInput(); }
  int fault() const override { return line_.fault(); }

  // The virtual devices, for the preview and tests.
  const sim::SimLine& line() const { return devices_; }
  // Fires the devices' close timers due by the clock's time (a delivery does it too).
  void tick() { devices_.tick(); }
  // The in-memory line beneath, for tests that make the port fail (an open error, a pulled
  // adapter after some bytes).
  MemoryLine& memoryLine() { return line_; }

 private:
  MemoryLine line_;
  sim::SimLine devices_;
};

}  // namespace caption

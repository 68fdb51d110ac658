#pragma once
// A port that passes every call on to another one: a test overrides the calls it watches or
// bends (an open that fails, a write that is counted, a look that raises a flag).

#include "link/serial_port.h"

namespace caption::testing {

class ForwardingPort : public SerialPort {
 public:
  explicit ForwardingPort(SerialPort& inner) : inner_(inner) {}

  void setPortName(const QString& name) override { inner_.setPortName(name); }
  QString portName() const override { return inner_.portName(); }
  void setBaudRate(qint32 rate) override { inner_.setBaudRate(rate); }
  qint32 baudRate() const override { return inner_.baudRate(); }
  int open() override { return inner_.open(); }
  void close() override { inner_.close(); }
  bool isOpen() const override { return inner_.isOpen(); }
  int write(const QByteArray& bytes) override { return inner_.write(bytes); }
  qint64 bytesToWrite() override { return inner_.bytesToWrite(); }
  qint64 bytesAvailable() override { return inner_.bytesAvailable(); }
  QByteArray takeAll() override { return inner_.takeAll(); }
  void discardInput() override { inner_.discardInput(); }
  int fault() const override { return inner_.fault(); }
  bool changesRate() const override { return inner_.changesRate(); }
  bool changesRateWhileOpen() const override { return inner_.changesRateWhileOpen(); }
  QString takeRemark() override { return inner_.takeRemark(); }
  QString faultDetail() const override { return inner_.faultDetail(); }

 protected:
  SerialPort& inner_;
};

}  // namespace caption::testing

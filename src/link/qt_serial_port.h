#pragma once
// The real port: a serial device or a pseudo-terminal slave opened by name through QSerialPort,
// framed no parity, 8 data bits, 1 stop bit, no flow control.
//
// Works without an event loop: write() hands the bytes to the operating system at once, and
// bytesAvailable() pulls waiting input in. Needs a QCoreApplication (QSerialPort's notifiers)
// and must be used on the thread that created it.
//
// Errors as link numbers:
//   open():  8002 nothing at the name, or a node that answers I/O error (no UART behind it),
//            8005 another program holds the port (its lock file, or an exclusive open),
//            8100 the user may not read and write the device (Linux: not in dialout),
//            8006 the name is not a serial device (a plain file, a directory),
//            8007 a rate of 0 or less, 8000 the port is already open.
//   write(): 8018 the port is not open.
//   A device that vanishes while open (far end of a pseudo-terminal closed, USB adapter pulled:
//   end of file or I/O error) sets fault() to 8101; from then on write() returns 8101 at once,
//   the counts are 0 and takeAll() is empty, until close().

#include <QSerialPort>
#include <memory>

#include "link/serial_port.h"

namespace caption {

class QtSerialPort final : public SerialPort {
 public:
  QtSerialPort();
  ~QtSerialPort() override;
  QtSerialPort(const QtSerialPort&) = delete;
  QtSerialPort& operator=(const QtSerialPort&) = delete;

  // A device path ("/dev/ttyUSB0", "/dev/pts/3") or a platform name ("COM3", or on Linux a
  // bare name taken as /dev/NAME). Used by the next open().
  void setPortName(const QString& name) override;
  QString portName() const override { return name_; }
  // Bits per second (1200 .. 115200 in use); changes an open port at once. A rate the device
  // refuses leaves the open port at its former rate.
  void setBaudRate(qint32 rate) override;
  qint32 baudRate() const override { return baud_; }

  // Opens and configures the port and discards input left from before. A failure leaves the
  // port closed.
  int open() override;
  // Hands bytes still queued in this program to the system while they keep leaving (it gives
  // up after 1 s without progress), then closes. Never fails.
  void close() override;
  bool isOpen() const override { return open_; }

  int write(const QByteArray& bytes) override;
  // Queued in this program plus held in the system's transmit queue.
  qint64 bytesToWrite() override;
  qint64 bytesAvailable() override;
  // Takes the bytes counted by the last bytesAvailable() (pulls first when none are counted).
  QByteArray takeAll() override;
  void discardInput() override;
  int fault() const override { return open_ ? fault_ : 0; }

  // Longest time close() waits for queued bytes that make no progress, in milliseconds.
  static constexpr int kDrainStallMs = 1000;

 private:
  void push();
  void pull();
  void noteError();
  void lose();
  void drain();

  QSerialPort& serial();

  std::unique_ptr<QSerialPort> serial_;
  QString name_;
  qint32 baud_ = 115200;
  bool open_ = false;
  int fault_ = 0;
};

}  // namespace caption

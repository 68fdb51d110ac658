#pragma once
// The serial port as the link sees it. Backends: a real serial device or pseudo-terminal
// (qt_serial_port.h), a line through an Ethernet-to-serial server (tcp_port.h, built into the
// network module that network_module.h loads) and an in-memory line for tests (memory_line.h).
//
// Failures are link error numbers (link_errors.h), 0 meaning success. No call blocks for long:
// write() queues and hands the bytes to the operating system without waiting for the line.

#include <QByteArray>
#include <QString>

namespace caption {

class SerialPort {
 public:
  virtual ~SerialPort() = default;

  // Port name: a device path ("/dev/ttyUSB0", "/dev/pts/3"), a platform name ("COM3") or, for
  // the network backend, "tcp://HOST:PORT" or "rfc2217://HOST:PORT".
  virtual void setPortName(const QString& name) = 0;
  virtual QString portName() const = 0;
  // Bits per second; the framing is always no parity, 8 data bits, 1 stop bit. Takes effect at
  // once on an open port.
  virtual void setBaudRate(qint32 rate) = 0;
  virtual qint32 baudRate() const = 0;

  // Opens the port (0, or 8002 no such port, 8005 in use, 8100 no permission, ...).
  virtual int open() = 0;
  // Closes the port; never fails. Closing a closed port does nothing.
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  // Queues bytes for sending: 0, 8018 when the port is not open, 8101 when it has vanished
  // (8105 when the server of a network line closed the connection).
  virtual int write(const QByteArray& bytes) = 0;
  // Bytes queued and not yet sent (0 on a closed or failed port).
  virtual qint64 bytesToWrite() = 0;
  // Received bytes waiting to be taken.
  virtual qint64 bytesAvailable() = 0;
  // Takes every waiting received byte.
  virtual QByteArray takeAll() = 0;
  // Discards every waiting received byte.
  virtual void discardInput() = 0;
  // The error that broke an open port (8101 for a vanished device, 8105 for a network line the
  // server closed), or 0.
  virtual int fault() const = 0;

  // Whether a rate change reaches the line. A raw network line cannot change the rate of the
  // server's serial side, nor can a server that refused the COM-PORT option or confirmed a rate
  // other than the one asked: there the rate stays whatever the server is set to.
  virtual bool changesRate() const { return true; }
  // Whether a rate change on the open port reaches the line without reopening it (a network
  // line with the COM-PORT option), so that a sweep over the rates keeps one connection.
  virtual bool changesRateWhileOpen() const { return false; }
  // A remark about the line, found while opening it or changing its rate, to be shown once
  // (a server that refused the COM-PORT option); empty when none. Taken by the call.
  virtual QString takeRemark() { return {}; }
  // What the other end said before it broke the connection (a server's own refusal text, such
  // as "Port already in use"), or empty. Kept until the next open.
  virtual QString faultDetail() const { return {}; }
  // How long open() waits for the server of a network line whose name sets no
  // "?connect-timeout=", in milliseconds. The other backends have nothing to wait for.
  virtual void setConnectTimeoutMs(int ms) { static_cast<void>(ms); }
};

}  // namespace caption

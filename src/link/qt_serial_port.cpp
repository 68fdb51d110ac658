#include "link/qt_serial_port.h"

#include <QThread>

#include <QElapsedTimer>

#include "link/link_errors.h"
#include "link/port_os.h"

namespace caption {

namespace {

// At most this many reads per pull; each takes up to QSerialPort's read chunk (32 KiB).
constexpr int kMaxReadsPerPull = 8;
// "The device identifier is invalid or unsupported".
constexpr int kDeviceUnsupported = 8006;

// A failed QSerialPort::open as a link number. The device's existence and the user's rights
// were checked before, so a permission error left here is a lock held by another program.
int openErrorNumber(QSerialPort::SerialPortError error) {
  switch (error) {
    case QSerialPort::DeviceNotFoundError:
      return kNoSuchPort;
    case QSerialPort::PermissionError:
      return kPortInUse;
    case QSerialPort::ResourceError:  // EIO: a /dev/ttyS node with no UART behind it
      return kNoSuchPort;
    case QSerialPort::OpenError:
      return kInvalidWhileOpen;
    default:  // not a terminal, settings refused, anything else
      return kDeviceUnsupported;
  }
}

}  // namespace

QtSerialPort::QtSerialPort() = default;

QtSerialPort::~QtSerialPort() { close(); }

void QtSerialPort::setPortName(const QString& name) { name_ = name; }

void QtSerialPort::setBaudRate(qint32 rate) {
  baud_ = rate;
  if (!open_ || fault_ != kLinkOk || rate <= 0) return;
  serial().setBaudRate(rate);
  noteError();
}

// The QSerialPort lives on the thread that opens the port (the line's worker): it makes its
// notifiers there. One made on another thread is replaced while the port is closed.
QSerialPort& QtSerialPort::serial() {
  if (serial_ && serial_->thread() != QThread::currentThread() && !serial_->isOpen()) serial_.reset();
  if (!serial_) serial_ = std::make_unique<QSerialPort>();
  return *serial_;
}

int QtSerialPort::open() {
  if (open_) return kInvalidWhileOpen;
  if (name_.isEmpty()) return kNoSuchPort;
  if (baud_ <= 0) return kBaudUnsupported;
  if (const int access = port_os::deviceAccessError(name_); access != kLinkOk) return access;

  serial().setPortName(name_);
  serial().setBaudRate(baud_);
  serial().setDataBits(QSerialPort::Data8);
  serial().setParity(QSerialPort::NoParity);
  serial().setStopBits(QSerialPort::OneStop);
  serial().setFlowControl(QSerialPort::NoFlowControl);
  if (!serial().open(QIODevice::ReadWrite)) {
    const int number = openErrorNumber(serial().error());
    if (serial().isOpen()) serial().close();
    serial().clearError();
    return number;
  }
  serial().clearError();  // later calls judge the port by the error state alone
  open_ = true;
  fault_ = kLinkOk;
  discardInput();
  if (fault_ != kLinkOk) {  // gone while opening
    const int number = fault_;
    close();
    return number;
  }
  return kLinkOk;
}

void QtSerialPort::close() {
  if (!open_) return;
  if (fault_ == kLinkOk) drain();
  if (serial().isOpen()) serial().close();
  serial().clearError();
  open_ = false;
  fault_ = kLinkOk;
}

void QtSerialPort::drain() {
  QElapsedTimer sinceProgress;
  sinceProgress.start();
  while (fault_ == kLinkOk && serial().bytesToWrite() > 0 &&
         sinceProgress.elapsed() < kDrainStallMs) {
    const qint64 before = serial().bytesToWrite();
    serial().waitForBytesWritten(10);
    noteError();
    if (serial().bytesToWrite() < before) sinceProgress.restart();
  }
}

int QtSerialPort::write(const QByteArray& bytes) {
  if (!open_) return kWriteToClosedPort;
  if (fault_ != kLinkOk) return fault_;
  if (bytes.isEmpty()) return kLinkOk;
  if (serial().write(bytes) != bytes.size()) {
    noteError();
    if (fault_ == kLinkOk) lose();  // QSerialPort refuses bytes only on a broken port
    return fault_;
  }
  push();
  return fault_;
}

qint64 QtSerialPort::bytesToWrite() {
  if (!open_ || fault_ != kLinkOk) return 0;
  push();
  if (fault_ != kLinkOk) return 0;
  return serial().bytesToWrite() + port_os::osOutputQueued(serial().handle());
}

qint64 QtSerialPort::bytesAvailable() {
  if (!open_ || fault_ != kLinkOk) return 0;
  pull();
  return fault_ == kLinkOk ? serial().bytesAvailable() : 0;
}

QByteArray QtSerialPort::takeAll() {
  if (!open_ || fault_ != kLinkOk) return {};
  if (serial().bytesAvailable() == 0) pull();
  return fault_ == kLinkOk ? serial().readAll() : QByteArray();
}

void QtSerialPort::discardInput() {
  if (!open_ || fault_ != kLinkOk) return;
  pull();
  if (fault_ != kLinkOk) return;
  serial().readAll();
  serial().clear(QSerialPort::Input);
  noteError();
}

// QSerialPort moves queued bytes to the system only inside its event handling or a wait; a
// zero wait writes what the system takes now and does not block.
void QtSerialPort::push() {
  if (serial().bytesToWrite() == 0) return;
  serial().waitForBytesWritten(0);
  noteError();
}

// The same for input: each zero wait reads what the system holds, without blocking.
void QtSerialPort::pull() {
  for (int i = 0; i < kMaxReadsPerPull && fault_ == kLinkOk; ++i) {
    const bool got = serial().waitForReadyRead(0);
    noteError();
    if (!got) break;
  }
}

// End of file and I/O errors on an open port mean the device is gone (QSerialPort reports end
// of file as ReadError, EIO as ResourceError). A timeout of a zero wait is no error.
void QtSerialPort::noteError() {
  switch (serial().error()) {
    case QSerialPort::NoError:
      return;
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
      lose();
      return;
    default:
      serial().clearError();
      return;
  }
}

void QtSerialPort::lose() {
  fault_ = kPortLost;
  if (serial().isOpen()) serial().close();
  serial().clearError();
}

}  // namespace caption

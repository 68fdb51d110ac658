#include "link/device_link.h"

#include "link/link_errors.h"
#include "protocol/bytes.h"

namespace caption {

DeviceLink::DeviceLink(SerialPort& port, Clock& clock, Operator& op)
    : port_(port), clock_(clock), op_(op) {}

int DeviceLink::TryOpenLink() {
  if (port_.isOpen()) return kLinkOk;
  const int error = port_.open();
  if (error != kLinkOk) {
    ReportLinkError(error);
    return error;
  }
  fault_ = kLinkOk;
  return kLinkOk;
}

bool DeviceLink::OpenLink() {
  if (port_.isOpen()) return true;
  if (TryOpenLink() != kLinkOk) return false;
  clock_.sleepMs(kAfterOpenMs);
  return true;
}

void DeviceLink::CloseLink() {
  clock_.sleepMs(kBeforeCloseMs);
  port_.close();
  clock_.sleepMs(kAfterCloseMs);
}

void DeviceLink::writePiece(const QByteArray& piece) {
  if (fault_ != kLinkOk) return;
  const int error = port_.write(piece);
  if (error != kLinkOk) fault_ = error;
}

void DeviceLink::SendBytes(const QByteArray& bytes) {
  clock_.sleepMs(kPiecePauseMs);
  qsizetype pos = 0;
  while (bytes.size() - pos > kPieceSize) {
    writePiece(bytes.mid(pos, kPieceSize));
    clock_.sleepMs(kPiecePauseMs);
    pos += kPieceSize;
  }
  if (pos < bytes.size()) writePiece(bytes.mid(pos));
  clock_.sleepMs(kPiecePauseMs);
}

void DeviceLink::WaitSent() {
  while (fault_ == kLinkOk && port_.fault() == kLinkOk && port_.bytesToWrite() > 0) {
    clock_.processEvents();
    clock_.sleepMs(1);
  }
}

QString DeviceLink::ReadReply(quint16 count, quint32 timeoutMs) {
  lastReply_ = QByteArray(count, '\0');
  qint64 seen = 0;
  qint64 start = clock_.nowMs();
  for (;;) {
    if (port_.fault() != kLinkOk) {
      if (fault_ == kLinkOk) fault_ = port_.fault();
      return QStringLiteral("Err");
    }
    const qint64 waiting = port_.bytesAvailable();
    if (waiting == count) {
      lastReply_ = port_.takeAll();
      return HexReply(lastReply_);
    }
    if (waiting > seen) {
      // All that arrived counts at once: taking one byte per 1 ms pass would let a long reply
      // that stops short run on for its length in milliseconds before the timeout began.
      seen = waiting;
      start = clock_.nowMs();
    } else if (clock_.nowMs() - start > static_cast<qint64>(timeoutMs)) {
      port_.discardInput();
      return QStringLiteral("Err");
    }
    clock_.sleepMs(1);
  }
}

QString DeviceLink::entryText() const {
  return portEntryText ? portEntryText() : port_.portName();
}

void DeviceLink::ReportLinkError(int number) {
  if (number == kLinkOk) return;
  lastError_ = number;
  op_.ask(Message{Icon::Error, QStringLiteral("警告！"), linkErrorText(number, entryText()), Buttons::Ok, Answer::Ok,
                  number});
}

}  // namespace caption

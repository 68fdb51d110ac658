/*
 * Runs timed exchanges over one serial port: frames go out in paced pieces, and replies are read
 * by polling the count of waiting bytes with 1 ms pauses. An operation opens the link, sends, may
 * wait for the output queue to empty, reads, and closes. The steps share `fault_`, which keeps the
 * first error or cancellation; while it is set writes are dropped, and only opening a closed port
 * clears it. A silent or overlong reply is no fault, so the open line can be used again.
 */
#include "link/device_link.h"

#include "link/link_errors.h"
#include "protocol/bytes.h"

namespace caption {

// `port` and `clock` are held by reference and must outlive the link; the operator is a pointer
// because `setOperator` swaps it between requests.
DeviceLink::DeviceLink(SerialPort& port, Clock& clock, Operator& op)
    : port_(port), clock_(clock), op_(&op) {}

int DeviceLink::TryOpenLink() {
  // Checked before `isOpen()`, so a cancelled request is refused even on an open port. An earlier
  // fault is kept, since it tells more than the cancellation.
  if (cancelled()) {
    lastError_ = kCancelled;
    if (fault_ == kLinkOk) fault_ = kCancelled;
    return kCancelled;
  }
  if (port_.isOpen()) return kLinkOk;
  const QString name = port_.portName();
  if (claimPort) {
    const QString refusal = claimPort(name);
    if (!refusal.isEmpty()) {
      tell(*op_, Icon::Error, QStringLiteral("警告！"), refusal);
      return kPortInUse;
    }
    // Remembered only once the claim was granted, so a refusal leaves nothing to release.
    claimed_ = name;
  }
  const int error = port_.open();
  if (error != kLinkOk) {
    // Given back before the report, so the port is not held while the operator is being told.
    releaseClaim();
    ReportLinkError(error);
    return error;
  }
  fault_ = kLinkOk;
  showRemark();
  return kLinkOk;
}

void DeviceLink::showRemark() {
  const QString remark = port_.takeRemark();
  if (!remark.isEmpty()) tell(*op_, Icon::Warning, QStringLiteral("警告！"), remark);
}

bool DeviceLink::OpenLink() {
  // A cancelled request goes on to `TryOpenLink` even when the port is open, because that records
  // the cancellation.
  if (port_.isOpen() && !cancelled()) return true;
  if (TryOpenLink() != kLinkOk) return false;
  clock_.sleepMs(kAfterOpenMs);
  return true;
}

void DeviceLink::CloseLink() {
  clock_.sleepMs(kBeforeCloseMs);
  port_.close();
  // Only after `close()`: another program granted the claim earlier would find the port still
  // open. `fault_` and `lastError_` survive closing, so the operation can still return them.
  releaseClaim();
  clock_.sleepMs(kAfterCloseMs);
}

void DeviceLink::releaseClaim() {
  if (claimed_.isEmpty()) return;
  if (releasePort) releasePort(claimed_);
  claimed_.clear();
}

bool DeviceLink::writePiece(const QByteArray& piece) {
  // Once one piece fails, the later ones never reach the port, so a frame is not sent with a hole
  // in it.
  if (fault_ != kLinkOk) return false;
  const int error = port_.write(piece);
  if (error != kLinkOk) fault_ = error;
  return error == kLinkOk;
}

void DeviceLink::tapEvent(LineEvent event, qint64 atMs, qint64 endMs) {
  event.atMs = atMs;
  // The gap runs from the end of the previous event to the start of this one: a write that ended
  // at 1040 and a reply at 1065 give 25. The first event has -1.
  event.pauseMs = lastEventEndMs_ < 0 ? -1 : atMs - lastEventEndMs_;
  event.port = port_.portName();
  event.baud = port_.baudRate();
  lastEventEndMs_ = endMs;
  tap_->record(event);
}

void DeviceLink::SendBytes(const QByteArray& bytes) {
  if (cancelled()) {
    // The next frame is where a cancelled request stops: nothing of it goes out.
    if (fault_ == kLinkOk) fault_ = kCancelled;
    return;
  }
  clock_.sleepMs(kPiecePauseMs);
  const qint64 startMs = tap_ ? clock_.nowMs() : 0;
  qsizetype pos = 0;
  int pieces = 0;
  qsizetype handedOver = 0;  // what the port took before a fault (a failed piece counts as not taken)
  // With `>`, a last full piece is left to the branch below: 150 bytes go as 64, 64 and 22, and
  // 128 as two pieces. After a fault the loop still runs on, so `pieces` counts attempts while
  // `handedOver` stops growing. Cancellation is not looked at here; a frame once begun is
  // finished.
  while (bytes.size() - pos > kPieceSize) {
    if (writePiece(bytes.mid(pos, kPieceSize))) handedOver += kPieceSize;
    clock_.sleepMs(kPiecePauseMs);
    pos += kPieceSize;
    ++pieces;
  }
  if (pos < bytes.size()) {
    if (writePiece(bytes.mid(pos))) handedOver += bytes.size() - pos;
    ++pieces;
  }
  if (tap_) {
    LineEvent e;
    e.kind = LineEvent::Kind::Write;
    e.bytes = bytes;
    e.pieces = pieces;
    e.handedOver = static_cast<int>(handedOver);
    e.error = fault_;
    tapEvent(e, startMs, clock_.nowMs());
  }
  if (fault_ == kLinkOk) ++framesWritten_;
  clock_.sleepMs(kPiecePauseMs);
}

void DeviceLink::WaitSent() {
  // A port that has failed may never drain its queue, hence the check of its own fault. It is not
  // copied to `fault_` here; the reads do that.
  while (fault_ == kLinkOk && !cancelled() && port_.fault() == kLinkOk && port_.bytesToWrite() > 0)
    clock_.sleepMs(1);
}

qint64 DeviceLink::readBoundMs(quint16 count, quint32 timeoutMs, qint32 baud) {
  const qint64 rate = baud > 0 ? baud : 1200;
  // Rounded up to whole milliseconds: 100 bytes at 9600 baud take 105, and with a timeout of 200
  // the bound is 1305. A rate of 0 or less counts as 1200, which avoids dividing by zero.
  const qint64 bytesMs = (static_cast<qint64>(count) * 10 * 1000 + rate - 1) / rate;
  return bytesMs + static_cast<qint64>(timeoutMs) + kReadMarginMs;
}

QString DeviceLink::overrunText(const QString& portEntry) {
  return QStringLiteral("串口") + portEntry +
         QStringLiteral("上设备回应的数据过多或不停，已放弃这次读取并丢弃收到的数据。"
                        "请检查波特率是否一致、线路上是否有别的设备在发送。");
}

QString DeviceLink::ReadReply(quint16 count, quint32 timeoutMs) {
  lastReply_ = QByteArray(count, '\0');
  qint64 seen = 0;
  qint64 start = clock_.nowMs();
  const qint64 deadline = start + readBoundMs(count, timeoutMs, port_.baudRate());
  for (;;) {
    if (cancelled()) {
      if (fault_ == kLinkOk) fault_ = kCancelled;
      return QStringLiteral("Err");
    }
    if (port_.fault() != kLinkOk) {
      if (fault_ == kLinkOk) fault_ = port_.fault();
      if (tap_) tapReadFailure(LineEvent::Kind::LinkError, count, timeoutMs, seen);
      return QStringLiteral("Err");
    }
    const qint64 waiting = port_.bytesAvailable();
    // Only an exact match succeeds. If 9 bytes wait when 8 were asked for, the read runs into the
    // timeout below and fails.
    if (waiting == count) {
      lastReply_ = port_.takeAll();
      if (tap_) {
        LineEvent e;
        e.kind = LineEvent::Kind::Reply;
        e.bytes = lastReply_;
        e.expected = count;
        e.timeoutMs = timeoutMs;
        const qint64 now = clock_.nowMs();
        tapEvent(e, now, now);
      }
      return HexReply(lastReply_);
    }
    if (clock_.nowMs() > deadline) {
      // More keeps coming than any reply holds: give up rather than wait for a silence that
      // does not come.
      port_.discardInput();
      if (tap_) tapReadFailure(LineEvent::Kind::Timeout, count, timeoutMs, waiting, true);
      tell(*op_, Icon::Warning, QStringLiteral("警告！"), overrunText(entryText()));
      return QStringLiteral("Err");
    }
    if (waiting > seen) {
      // All that arrived counts at once: taking one byte per 1 ms pass would let a long reply
      // that stops short run on for its length in milliseconds before the timeout began.
      seen = waiting;
      start = clock_.nowMs();
    } else if (clock_.nowMs() - start > static_cast<qint64>(timeoutMs)) {
      // Leftovers would otherwise be counted towards the next reply.
      port_.discardInput();
      if (tap_) tapReadFailure(LineEvent::Kind::Timeout, count, timeoutMs, seen);
      return QStringLiteral("Err");
    }
    clock_.sleepMs(1);
  }
}

QByteArray DeviceLink::ReadUntilQuiet(quint32 timeoutMs, quint32 quietMs, quint16 maxBytes) {
  lastReply_.clear();
  const qint64 start = clock_.nowMs();
  const qint64 deadline = start + readBoundMs(maxBytes, timeoutMs + quietMs, port_.baudRate());
  qint64 seen = 0;
  qint64 lastMs = start;
  for (;;) {
    if (cancelled()) {
      if (fault_ == kLinkOk) fault_ = kCancelled;
      return {};
    }
    if (port_.fault() != kLinkOk) {
      if (fault_ == kLinkOk) fault_ = port_.fault();
      if (tap_) tapReadFailure(LineEvent::Kind::LinkError, maxBytes, timeoutMs, seen);
      return {};
    }
    const qint64 waiting = port_.bytesAvailable();
    const qint64 now = clock_.nowMs();
    if (waiting > seen) {
      seen = waiting;
      lastMs = now;
    }
    const bool quiet = seen > 0 && now - lastMs > static_cast<qint64>(quietMs);
    // Bytes seen at 50 and 60 ms with `quietMs` 20 are returned at about 81 ms. Reaching
    // `maxBytes` ends the read without waiting for quiet, and what exceeds it is dropped.
    if (quiet || seen >= maxBytes) {
      lastReply_ = port_.takeAll().left(maxBytes);
      port_.discardInput();
      if (tap_) {
        LineEvent e;
        e.kind = LineEvent::Kind::Reply;
        e.bytes = lastReply_;
        e.expected = maxBytes;
        e.timeoutMs = timeoutMs;
        tapEvent(e, now, now);
      }
      return lastReply_;
    }
    // Applies only before the first byte; after it, quiet, `maxBytes` or the deadline ends the
    // read.
    if (seen == 0 && now - start > static_cast<qint64>(timeoutMs)) {
      if (tap_) tapReadFailure(LineEvent::Kind::Timeout, maxBytes, timeoutMs, 0);
      return {};
    }
    if (now > deadline) {
      port_.discardInput();
      if (tap_) tapReadFailure(LineEvent::Kind::Timeout, maxBytes, timeoutMs, seen, true);
      tell(*op_, Icon::Warning, QStringLiteral("警告！"), overrunText(entryText()));
      return {};
    }
    clock_.sleepMs(1);
  }
}

void DeviceLink::tapReadFailure(LineEvent::Kind kind, quint16 count, quint32 timeoutMs, qint64 seen, bool overrun) {
  LineEvent e;
  e.overrun = overrun;
  e.kind = kind;
  e.expected = count;
  e.got = static_cast<int>(seen);
  e.timeoutMs = timeoutMs;
  // Callers store the port's error in `fault_` before recording a link error.
  e.error = kind == LineEvent::Kind::LinkError ? fault_ : 0;
  const qint64 now = clock_.nowMs();
  tapEvent(e, now, now);
}

QString DeviceLink::entryText() const { return entryName_.isEmpty() ? port_.portName() : entryName_; }

void DeviceLink::ReportLinkError(int number) {
  if (number == kLinkOk) return;
  if (tap_) {
    LineEvent e;
    e.kind = LineEvent::Kind::LinkError;
    e.error = number;
    const qint64 now = clock_.nowMs();
    tapEvent(e, now, now);
  }
  // Recorded before the cancellation check, so a cancelled request also counts as reported
  // although no box appears.
  lastError_ = number;
  ++reportedErrors_;
  if (number == kCancelled) return;
  QString text = linkErrorText(number, entryText(), port_.portName());
  // A server's own words before it hung up say why ("Port already in use").
  // A network line that cannot be opened at all (its module is missing) says what was looked for.
  if (const QString said = port_.faultDetail(); !said.isEmpty() && number >= kConnectionRefused)
    text += QStringLiteral("\r\n服务器的回应：") + said;
  else if (!said.isEmpty() && number == kNoSuchPort)
    text += QStringLiteral("\r\n") + said;
  op_->ask(Message{Icon::Error, QStringLiteral("警告！"), text, Buttons::Ok, Answer::Ok, number});
}

}  // namespace caption

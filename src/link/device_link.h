#pragma once
// `DeviceLink`: the one serial connection to every device on the line, opened per operation.
// All calls block the calling thread (the line's worker) and take their time from the injected
// Clock. Once the request's CancelFlag is set nothing more goes to the line: writes are dropped
// and the link reports `kCancelled` as its fault, reads fail at once, and no box is shown.

#include <QByteArray>
#include <QString>
#include <functional>

#include "link/cancel.h"
#include "link/clock.h"
#include "link/line_tap.h"
#include "link/link_errors.h"
#include "link/operator.h"
#include "link/serial_port.h"

namespace caption {

class DeviceLink {
 public:
  DeviceLink(SerialPort& port, Clock& clock, Operator& op);

  // Timing of the link, in milliseconds.
  static constexpr int kPieceSize = 64;
  static constexpr qint64 kPiecePauseMs = 2;
  static constexpr qint64 kAfterOpenMs = 5;
  static constexpr qint64 kBeforeCloseMs = 100;
  static constexpr qint64 kAfterCloseMs = 5;

  // `OpenLink`: opens a closed port, then pauses 5 ms; an open port stays open with no pause.
  // A failure is shown with ReportLinkError. Returns whether the port is open afterwards, so
  // that an operation can stop instead of writing to a port that is not there.
  bool OpenLink();
  // `TryOpenLink`: like OpenLink without the pause; returns 0 or the error number (shown).
  int TryOpenLink();
  // `CloseLink`: pauses 100 ms, closes the port, pauses 5 ms; never reports anything.
  void CloseLink();
  // `SendBytes`: 2 ms, the bytes in pieces of at most 64 with 2 ms between pieces, 2 ms.
  // After a write failure (port vanished or not open) the rest is dropped; see fault().
  void SendBytes(const QByteArray& bytes);
  // `WaitSent`: returns when the output queue is empty. Returns at once when the port has
  // failed or the request was cancelled.
  void WaitSent();
  // `ReadReply`: waits for exactly `count` bytes (1 or more), restarting the `timeoutMs`
  // inactivity timeout whenever more bytes wait than before (so a reply that stops short
  // fails `timeoutMs` after its last byte, however long it is). Returns the
  // `HexReply` text, or "Err" after the silence exceeded the timeout (the waiting bytes are
  // discarded) or when the port failed. Window events do not run.
  // Every read also ends within readBoundMs(): a line that never stops talking (a babbling
  // device, a wrong rate on a radio link, a server that floods) fails the read with "Err", the
  // waiting bytes discarded and a warning shown (overrunText), and the line stays usable.
  QString ReadReply(quint16 count, quint32 timeoutMs);
  // A reply of unknown length, such as one acknowledgement byte from each of several devices:
  // waits up to `timeoutMs` for the first byte, then takes every byte until `quietMs` pass
  // without a new one (or `maxBytes` arrived). Returns the bytes (also LastReply()), empty after
  // the timeout or when the port failed. Bounded like ReadReply, by readBoundMs(maxBytes, ...).
  QByteArray ReadUntilQuiet(quint32 timeoutMs, quint32 quietMs, quint16 maxBytes);
  // The overall bound of a read: the time `count` bytes take at `baud` (10 bits each), plus the
  // inactivity timeout, plus kReadMarginMs.
  static qint64 readBoundMs(quint16 count, quint32 timeoutMs, qint32 baud);
  static constexpr qint64 kReadMarginMs = 1000;
  // The warning of a read ended by its overall bound.
  static QString overrunText(const QString& portEntry);
  // Shows the port's remark about the line (SerialPort::takeRemark), if it has one, as a
  // warning box. Opening the link does it; so should whoever changes the rate of an open port.
  void showRemark();
  // `ReportLinkError`: a message box (error icon, OK, title "警告！") with the error's text and
  // its number in `Message::linkError` (and the words a network server sent before it hung up,
  // when it sent any); nothing for 0, and no box for `kCancelled` (only
  // recorded). What the window does about the error (a missing port is deselected) is its own
  // business: the operation returns the number in its result.
  void ReportLinkError(int number);
  // The number of the last error reported, 0 before any; operations return it in their result.
  int lastError() const { return lastError_; }
  // How many errors were reported so far (a request compares it before and after).
  int reportedErrors() const { return reportedErrors_; }

  // The bytes of the last reply (`LastReply`): as many as the last ReadReply asked for, zero
  // until they arrive.
  const QByteArray& LastReply() const { return lastReply_; }
  // The error that broke the port during the current operation (write to a closed port,
  // vanished device), 0 when none. Cleared when the link opens again.
  int fault() const { return fault_; }

  // The line monitor's tap (nullptr: none). Each write, reply, timeout and link error is
  // recorded as raw bytes and times; the pacing of the pieces does not change.
  void setTap(LineTap* tap) { tap_ = tap; }
  LineTap* tap() const { return tap_; }

  SerialPort& port() { return port_; }
  Clock& clock() { return clock_; }
  // Where the link's own boxes go (a port that cannot be opened, a claim refused): the
  // requester of the request that runs. The line's worker sets it before each request.
  void setOperator(Operator& op) { op_ = &op; }

  // The request's cancellation (nullptr: none). Set by the line's worker before each request.
  void setCancel(const CancelFlag* flag) { cancel_ = flag; }
  bool cancelled() const { return cancel_ != nullptr && cancel_->cancelled(); }
  // For an operation between frames, blocks or addresses: true once the request was cancelled,
  // and the link's fault then says so (kCancelled), as after a cut write.
  bool stopIfCancelled() {
    if (!cancelled()) return false;
    if (fault_ == kLinkOk) fault_ = kCancelled;
    return true;
  }
  // The frames handed to the port since the link was made (a frame cut by a fault counts as not
  // handed over); the worker reports how far a cancelled request got from it.
  int framesWritten() const { return framesWritten_; }

  // The name the operator knows the port by, for messages ("COM3"); the port name when empty.
  void setEntryName(const QString& name) { entryName_ = name; }
  const QString& entryName() const { return entryName_; }
  // Before the port opens: claims it against other programs; a non-empty text is the refusal,
  // shown as a message box (title "警告！"), and the open fails with 8005. `releasePort` runs
  // after the port closed (and after an open that failed once claimed).
  std::function<QString(const QString& portName)> claimPort;
  std::function<void(const QString& portName)> releasePort;

 private:
  bool writePiece(const QByteArray& piece);  // false: not taken (a fault, now or before)
  // Fills the common fields of an event starting at `atMs` and hands it to the tap.
  void tapEvent(LineEvent event, qint64 atMs, qint64 endMs);
  void tapReadFailure(LineEvent::Kind kind, quint16 count, quint32 timeoutMs, qint64 seen, bool overrun = false);
  void releaseClaim();
  QString entryText() const;

  SerialPort& port_;
  Clock& clock_;
  Operator* op_;
  QByteArray lastReply_;
  int fault_ = 0;
  LineTap* tap_ = nullptr;
  qint64 lastEventEndMs_ = -1;
  QString claimed_;  // the port name claimed at the last open, until it closes
  int lastError_ = 0;
  int reportedErrors_ = 0;
  const CancelFlag* cancel_ = nullptr;
  int framesWritten_ = 0;
  QString entryName_;
};

}  // namespace caption

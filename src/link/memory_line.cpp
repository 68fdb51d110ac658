/*
 * Simulates a serial line in memory, driven by the clock it is given. Writes go to the record and
 * to the peer's callback, and the peer's answers wait in a list until their time has come and the
 * station takes them.
 */
#include "link/memory_line.h"

#include "link/link_errors.h"

namespace caption {

MemoryLine::MemoryLine(Clock& clock) : clock_(clock) {}

void MemoryLine::deliver(const QByteArray& bytes, qint64 atMs) {
  if (!bytes.isEmpty()) pending_.append(Pending{atMs, bytes});
}

QByteArray MemoryLine::written() const {
  QByteArray all;
  for (const Write& w : writes_) all += w.bytes;
  return all;
}

int MemoryLine::open() {
  if (open_) return kInvalidWhileOpen;
  if (openError != 0) return openError;
  open_ = true;
  fault_ = 0;
  if (keepRecord) events_.append(Event{clock_.nowMs(), true});
  return kLinkOk;
}

void MemoryLine::close() {
  if (!open_) return;
  open_ = false;
  pending_.clear();  // a closed port keeps nothing it received
  afterTake_.clear();
  if (keepRecord) events_.append(Event{clock_.nowMs(), false});
}

int MemoryLine::write(const QByteArray& bytes) {
  if (!open_) return kWriteToClosedPort;
  if (fault_ != 0) return fault_;
  QByteArray sent = bytes;
  // With a limit of 10, a write of 6 leaves 4; a following write of 8 then sends 4 and returns
  // 8101. A write that just meets the limit succeeds.
  if (cutAfterBytes >= 0 && bytes.size() > cutAfterBytes) {
    sent = bytes.left(cutAfterBytes);
    fault_ = kPortLost;
  }
  if (cutAfterBytes >= 0) cutAfterBytes -= sent.size();
  if (!sent.isEmpty()) {
    if (keepRecord) writes_.append(Write{clock_.nowMs(), sent, baud_});
    if (onWrite) onWrite(sent, clock_.nowMs());
  }
  return fault_;
}

qint64 MemoryLine::bytesAvailable() {
  if (!open_) return 0;
  const qint64 now = clock_.nowMs();
  qint64 count = 0;
  for (const Pending& p : pending_)
    if (p.atMs <= now) count += p.bytes.size();
  return count;
}

QByteArray MemoryLine::takeAll() {
  const qint64 now = clock_.nowMs();
  QByteArray out;
  QList<Pending> later;
  for (const Pending& p : pending_) {
    if (p.atMs <= now) out += p.bytes;
    else later.append(p);
  }
  pending_ = later;
  // Appended only after `out` is complete, so the next take finds it, not this one. Even a take
  // that returned nothing releases it.
  if (!afterTake_.isEmpty()) {
    pending_.append(Pending{now, afterTake_});
    afterTake_.clear();
  }
  return out;
}

void MemoryLine::discardInput() {
  // Cleared first, or takeAll() would queue these bytes and they would survive the discard.
  afterTake_.clear();
  takeAll();
}

}  // namespace caption

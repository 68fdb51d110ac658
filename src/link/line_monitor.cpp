/*
 * Carries line events from the link's thread to readable rows. The recorder queues events under a
 * mutex; a reader waits for them, takes the whole queue and passes each event to LineRowMaker, and
 * the text functions flatten the finished row. The row maker feeds a single decoder event by event
 * and resets it at a link error, so events should reach it in the order they were recorded.
 */
#include "link/line_monitor.h"

#include <QDateTime>
#include <QMutexLocker>

#include "link/link_errors.h"
#include "protocol/bytes.h"
#include "protocol/frame_decoder.h"

namespace caption {

void LineRecorder::record(const LineEvent& event) {
  QMutexLocker lock(&mutex_);
  events_.append(event);
  // A full queue loses its oldest event, so a slow reader costs history but neither memory without
  // limit nor a wait on the link's side.
  if (events_.size() > kMaxEvents) events_.removeFirst();
  arrived_.wakeAll();
}

QList<LineEvent> LineRecorder::takeAll() {
  QMutexLocker lock(&mutex_);
  // Taken and emptied under one lock, so no event is lost or handed out twice between two calls.
  return std::exchange(events_, {});
}

bool LineRecorder::waitForEvents(unsigned long ms) {
  QMutexLocker lock(&mutex_);
  // Waits once, without a loop, so wake() can end it early. False therefore means only that
  // nothing is queued yet, not that `ms` have passed.
  if (events_.isEmpty()) arrived_.wait(&mutex_, ms);
  return !events_.isEmpty();
}

void LineRecorder::wake() {
  QMutexLocker lock(&mutex_);
  arrived_.wakeAll();
}

namespace {

QString spacedHex(const QByteArray& bytes) {
  QString out;
  for (const char c : bytes) {
    if (!out.isEmpty()) out += QLatin1Char(' ');
    out += HexReply(QByteArray(1, c));
  }
  return out;
}

}  // namespace

// Beyond the limit only the first 16 and last 4 bytes are shown, followed by the full size. With a
// limit under 19 the two ends could overlap and show a byte twice.
QString foldedHex(const QByteArray& bytes, qsizetype limit) {
  if (bytes.size() <= limit) return spacedHex(bytes);
  return spacedHex(bytes.left(16)) + QStringLiteral(" … ") + spacedHex(bytes.right(4)) +
         QStringLiteral(" (%1 字节)").arg(bytes.size());
}

QString rowText(const LineRow& row) {
  // A negative pause marks the first event, which has nothing before it to measure from.
  QString pause = row.pauseMs < 0 ? QStringLiteral("-") : QStringLiteral("+%1ms").arg(row.pauseMs);
  QString line = row.time + QStringLiteral("  ") + row.direction + QStringLiteral("  ") + row.port +
                 QStringLiteral("  ") + pause + QStringLiteral("  ") + row.meaning;
  if (!row.hex.isEmpty()) line += QStringLiteral("  [") + row.hex + QLatin1Char(']');
  return line;
}

QString logRowText(const LineRow& row) {
  return row.date.isEmpty() ? rowText(row) : row.date + QLatin1Char(' ') + rowText(row);
}

bool rowConcerns(const LineRow& row, int address) {
  if (row.address == address || row.queue.contains(address)) return true;
  // A row meant for all concerns each address but 0xFF, which matches only when the row names it
  // as its address or in its queue.
  return row.toAll && address != 0xFF;
}

LineRow LineRowMaker::make(const LineEvent& e) {
  const Wording w = decoder_.wording();
  LineRow row;
  // The offset moves the link clock's arbitrary start to wall time; the pauses are differences and
  // need no shift.
  row.epochMs = e.atMs + offsetMs_;
  const QDateTime at = QDateTime::fromMSecsSinceEpoch(row.epochMs, zone_);
  row.time = at.toString(QStringLiteral("HH:mm:ss.zzz"));
  row.date = at.toString(QStringLiteral("yyyy-MM-dd"));
  row.port = QStringLiteral("%1 %2").arg(e.port).arg(e.baud);
  row.pauseMs = e.pauseMs;
  row.hex = foldedHex(e.bytes);
  DecodedRow d;
  switch (e.kind) {
    case LineEvent::Kind::Write:
      row.direction = QStringLiteral("发送");
      d = decoder_.written(e.bytes);
      if (e.pieces > 1) d.meaning += worded(w, QStringLiteral(" (%1 pieces)"), QStringLiteral("（分 %1 段写入）")).arg(e.pieces);
      if (e.error != 0) {
        // The row keeps the whole frame the station meant to send, so that it can be read; what
        // reached the port is said beside it.
        d.meaning += worded(w, QStringLiteral(" (write failed: %1; %2 of %3 bytes handed to the port)"),
                            QStringLiteral("（写入失败：%1；已交给端口 %2/%3 字节）"))
                         .arg(e.error)
                         .arg(e.handedOver)
                         .arg(e.bytes.size());
        // Marked as damaged even when the frame itself decodes well, because not all of it was
        // taken by the port.
        d.damaged = true;
      }
      break;
    case LineEvent::Kind::Reply:
      row.direction = QStringLiteral("接收");
      d = decoder_.replied(e.bytes);
      break;
    case LineEvent::Kind::Timeout:
      row.direction = QStringLiteral("超时");
      d = decoder_.timedOut(e.expected, e.got);
      if (e.overrun)
        d.meaning += worded(w, QStringLiteral(", more kept coming: given up"), QStringLiteral("，数据不停到来：已放弃"));
      else
        d.meaning += worded(w, QStringLiteral(", silent over %1 ms"), QStringLiteral("，%1 毫秒内无数据")).arg(e.timeoutMs);
      break;
    case LineEvent::Kind::LinkError:
      row.direction = QStringLiteral("错误");
      d.damaged = true;
      d.meaning = worded(w, QStringLiteral("link error %1: %2"), QStringLiteral("通信错误 %1：%2"))
                      .arg(e.error)
                      .arg(linkErrorText(e.error, e.port));
      // What the decoder held from before the error must not colour the reading of the next event.
      decoder_.reset();
      break;
  }
  row.address = d.address;
  row.meaning = d.meaning;
  row.damaged = d.damaged;
  row.queue = d.queue;
  row.toAll = d.toAll;
  // A known command names the row even for a timeout; the event's own kind is used only when the
  // decoder gives a negative command.
  if (d.command >= 0) row.kind = commandHead(static_cast<quint8>(d.command));
  else if (e.kind == LineEvent::Kind::Timeout) row.kind = QStringLiteral("超时");
  else if (e.kind == LineEvent::Kind::LinkError) row.kind = QStringLiteral("错误");
  else row.kind = QStringLiteral("未知");
  return row;
}

}  // namespace caption

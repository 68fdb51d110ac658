#include "sim/frame_reader.h"

#include "protocol/bytes.h"
#include "sim/admin_frames.h"

namespace caption::sim {

namespace {

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

Layout needMore() { return Layout{}; }
Layout parts(QList<qsizetype> sizes) { return Layout{true, true, std::move(sizes)}; }

}  // namespace

Layout layoutOf(const QByteArray& b) {
  if (b.size() < 4) return needMore();
  switch (at(b, 3)) {
    case 0x22: {  // frame 7 + queue, size block 3, text block n + 1
      if (b.size() < 5) return needMore();
      const qsizetype frame = 7 + at(b, 4);
      if (b.size() < frame + 3) return needMore();
      return parts({frame, 3, wordAt(b, frame + 1) + 1});
    }
    case 0x80: {  // frame 11, the queue as its own block, the power-on block m + 1
      if (b.size() < 11) return needMore();
      const qsizetype queue = at(b, 8);
      const qsizetype block = wordAt(b, 6) + 1;
      return queue > 0 ? parts({11, queue, block}) : parts({11, block});
    }
    case 0x23:  // frame 18 + queue, text block n + 1
      if (b.size() < 18) return needMore();
      return parts({18 + at(b, 4), wordAt(b, 12) + 1});
    case 0x20:  // frame 5 + queue, parameter block 14
      if (b.size() < 5) return needMore();
      return parts({5 + at(b, 4), 14});
    case 0x24:  // frame 8 + queue
      if (b.size() < 5) return needMore();
      return parts({8 + at(b, 4)});
    case 0x88: {  // frame 18 + queue, then the bitmap block (rows + check byte)
      if (b.size() < 14) return needMore();
      return parts({18 + at(b, 13), qsizetype{at(b, 4)} * wordAt(b, 5) + 1});
    }
    case 0x89: {  // logo or QR code: frame 22 + queue, then the bitmap block
      if (const auto service = serviceReadLayout(b)) return *service;  // or the 5-byte service read
      if (b.size() < 14) return needMore();
      return parts({22 + at(b, 13), qsizetype{at(b, 4)} * wordAt(b, 5) + 1});
    }
    case 0x8B:  // picture parameters: frame 12 + queue (the queue comes as a second write)
      if (b.size() < 12) return needMore();
      return parts({12 + at(b, 11)});
    case 0x13:  // frame 7 + queue (the queue may come as a second write)
      if (b.size() < 7) return needMore();
      return parts({7 + at(b, 6)});
    case 0x15:  // restart (05) or clear (06): frame 6 + queue
    case 0x19:  // captions off or on: frame 6 + queue
      if (b.size() < 6) return needMore();
      return parts({6 + at(b, 5)});
    case 0xD2:
      return parts({4});
    case 0x10: case 0x11: case 0x12: case 0x16: case 0x17: case 0x84: case 0x90: case 0x91:
      return adminLayoutOf(b);  // read-backs and administration
    default:
      return Layout{true, false, {}};
  }
}

QList<Message> FrameReader::feed(const QByteArray& bytes) {
  buffer_ += bytes;
  QList<Message> done;
  for (;;) {
    const qsizetype head = buffer_.indexOf("\x5A\x5B");
    if (head < 0) {
      // Keep a trailing 0x5A: it may be the start of the next head.
      buffer_ = buffer_.endsWith('\x5A') ? QByteArray(1, '\x5A') : QByteArray();
      break;
    }
    buffer_.remove(0, head);
    const Layout layout = layoutOf(buffer_);
    if (!layout.known) break;
    if (!layout.supported) {
      buffer_.remove(0, 2);  // not a frame this device reads: look for the next head
      continue;
    }
    qsizetype total = 0;
    for (qsizetype s : layout.partSizes) total += s;
    if (buffer_.size() < total) break;
    Message m;
    m.address = at(buffer_, 2);
    m.command = at(buffer_, 3);
    qsizetype pos = 0;
    for (qsizetype i = 0; i < layout.partSizes.size(); ++i) {
      const QByteArray part = buffer_.mid(pos, layout.partSizes[i]);
      if (i == 0) m.frame = part;
      else m.blocks.append(part);
      pos += layout.partSizes[i];
    }
    buffer_.remove(0, total);
    done.append(m);
  }
  if (isQuietServiceRead(buffer_)) {  // the station now waits for the answer
    done.append(Message{at(buffer_, 2), at(buffer_, 3), buffer_, {}});
    buffer_.clear();
  }
  if (buffer_.size() > kMaxPending) buffer_.clear();
  return done;
}

}  // namespace caption::sim

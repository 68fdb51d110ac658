#pragma once
// The device side of the line: cuts the byte stream that the station writes into messages (a
// frame and the blocks that belong to it). Bytes before a frame head are skipped.

#include <QByteArray>
#include <QList>
#include <optional>

#include "protocol/frame_decoder.h"

namespace caption::sim {

// A frame and the blocks that belong to it.
using Message = FrameMessage;

// The sizes of a message's parts once enough of it is known.
struct Layout {
  bool known = false;          // false: more bytes are needed to tell
  bool supported = true;       // false: a command this reader does not know
  QList<qsizetype> partSizes;  // frame first, then each block
};

// The layout of the message at the start of `bytes` (which begins with 0x5A 0x5B).
Layout layoutOf(const QByteArray& bytes);

class FrameReader {
 public:
  // Adds bytes from the line; returns each message completed by them.
  QList<Message> feed(const QByteArray& bytes);
  // Bytes held for a message not yet complete.
  qsizetype pending() const { return buffer_.size(); }
  // Drops a partial message (a device's receive timeout between frames).
  void reset() { buffer_.clear(); }

  // At most this many bytes are held; a longer partial message is dropped.
  static constexpr qsizetype kMaxPending = 1 << 20;

 private:
  QByteArray buffer_;
};

}  // namespace caption::sim

// The station's line decoder reading whatever the line carries. Byte 0 of the input seeds the
// cut points; the rest is cut into writes, replies and timeouts in turn. Every row must come
// back with a meaning, and the whole-message line must read any frame and blocks.

#include "fuzz_support.h"
#include "protocol/frame_decoder.h"
#include "protocol/line_decoder.h"

CAPTION_FUZZ_CORE_APP()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption;
  if (size == 0) return 0;
  const auto control = static_cast<quint8>(data[0]);
  const QByteArray stream = caption::fuzz::bytesOf(data + 1, size - 1);

  LineDecoder decoder;
  FrameMessage message;
  quint32 state = 0x2545F491u ^ control;
  for (qsizetype pos = 0; pos < stream.size();) {
    state = state * 1664525u + 1013904223u;
    const qsizetype length = 1 + static_cast<qsizetype>((state >> 16) % 80);
    const QByteArray piece = stream.mid(pos, length);
    pos += length;
    DecodedRow row;
    switch ((state >> 8) % 5) {
      case 0: case 1: row = decoder.written(piece); break;
      case 2: row = decoder.replied(piece); break;
      case 3: row = decoder.timedOut(static_cast<int>(piece.size())); break;
      default: decoder.reset(); row.meaning = QStringLiteral("reset"); break;
    }
    if (row.meaning.isEmpty()) std::abort();
    if (message.frame.isEmpty()) {
      message.frame = piece;
      if (piece.size() > 3) {
        message.address = static_cast<quint8>(piece[2]);
        message.command = static_cast<quint8>(piece[3]);
      }
    } else {
      message.blocks.append(piece);
    }
  }
  if (describeMessage(message).isEmpty()) std::abort();
  return 0;
}

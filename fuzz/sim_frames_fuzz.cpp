// The virtual caption machines reading whatever the line carries. Byte 0 of the input picks the
// line (one-channel or four-channel machines, its rate) and seeds the cut points; the rest is
// the byte stream, handed over in pieces cut at those points. The frame reader must cut the same
// messages whether the stream comes whole or in pieces (except where a write's end decides),
// and the line must take every piece.

#include "fuzz_support.h"
#include "sim/frame_reader.h"
#include "sim/sim_line.h"

CAPTION_FUZZ_CORE_APP()

namespace {

bool sameMessages(const QList<caption::sim::Message>& a, const QList<caption::sim::Message>& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i)
    if (a[i].address != b[i].address || a[i].command != b[i].command || a[i].frame != b[i].frame ||
        a[i].blocks != b[i].blocks)
      return false;
  return true;
}

// A 5-byte service read whose kind also starts a logo frame is complete only when the write
// ends after it (the station then waits for the answer), so where the writes end matters there.
bool endsWithWrite(const QList<caption::sim::Message>& messages) {
  for (const caption::sim::Message& m : messages)
    if (m.command == 0x89 && m.address == 0xFF && m.frame.size() == 5) return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption::sim;
  if (size == 0) return 0;
  const auto control = static_cast<quint8>(data[0]);
  const QByteArray stream = caption::fuzz::bytesOf(data + 1, size - 1);

  // The cut points: a small generator seeded by the control byte, pieces of 1..64 bytes.
  QList<QByteArray> pieces;
  quint32 state = 0x9E3779B9u ^ control;
  for (qsizetype pos = 0; pos < stream.size();) {
    state = state * 1664525u + 1013904223u;
    const qsizetype length = 1 + static_cast<qsizetype>((state >> 16) % 64);
    pieces.append(stream.mid(pos, length));
    pos += length;
  }

  FrameReader whole;
  const QList<Message> expected = whole.feed(stream);
  FrameReader cut;
  QList<Message> got;
  for (const QByteArray& piece : pieces) got += cut.feed(piece);
  if (!endsWithWrite(got) && !endsWithWrite(expected) &&
      (!sameMessages(expected, got) || whole.pending() != cut.pending()))
    std::abort();

  const int channels = (control & 1) ? 4 : 1;
  const QList<int> addresses = channels == 4 ? QList<int>{0, 1, 62} : QList<int>{0, 1, 2, 254};
  const qint32 baud = (control & 2) ? 9600 : SimLine::kDefaultBaud;
  SimLine line(addresses, channels, SimLine::kDefaultBaud);
  for (const QByteArray& piece : pieces) {
    (void)line.receive(piece, baud);
    (void)line.takeHeld();
  }
  if (line.received() != stream.size()) std::abort();
  return 0;
}

// The telnet side of an rfc2217:// line, fed with any bytes from a server, cut into pieces at
// places the input chooses (a command may continue in the next piece). None may crash, and:
// the data given back is never more than came in, the answers waiting are bounded, data that
// this side escaped comes back unchanged, and a SET-BAUDRATE reply is read whatever its bytes.

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

#include "link/telnet_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption::telnet;
  if (size == 0) return 0;
  const QByteArray input(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const int piece = 1 + data[0] % 17;  // the server's writes arrive in pieces of this size

  Session session;
  const QByteArray opening = session.opening();
  if (opening.isEmpty()) std::abort();
  qsizetype dataBytes = 0;
  for (qsizetype at = 0; at < input.size(); at += piece) {
    const QByteArray part = input.mid(at, piece);
    dataBytes += session.feed(part).size();
    if (dataBytes > at + part.size()) std::abort();
    if (session.takeAnswers().size() > Session::kMaxPendingAnswers) std::abort();
  }
  if (session.comPortReplies() < 0) std::abort();

  // The same bytes as data, escaped by this side and read by a fresh session in one go and in
  // pieces, come back as they were.
  const QByteArray escaped = escapeData(input);
  Session reader;
  if (reader.feed(escaped) != input) std::abort();
  Session pieces;
  QByteArray back;
  for (qsizetype at = 0; at < escaped.size(); at += piece) back += pieces.feed(escaped.mid(at, piece));
  if (back != input || pieces.heardCommand()) std::abort();

  // A SET-BAUDRATE reply carrying the first four input bytes as the rate.
  if (input.size() >= 4) {
    quint32 rate = 0;
    for (int i = 0; i < 4; ++i) rate = (rate << 8) | quint8(input[i]);
    Session confirmed;
    confirmed.feed(comPortCommand(static_cast<quint8>(kSetBaudRate + kServerOffset), input.left(4)));
    if (confirmed.serverBaudRate() != rate || confirmed.comPortReplies() != 1) std::abort();
  }
  return 0;
}

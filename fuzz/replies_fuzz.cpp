// The decoders of the devices' read-back replies, fed with any bytes: the status report (header,
// scroll text and block cut from the input), the stored subtitle, the presence check and the
// scroll text. None may crash; the checks below hold for every input.

#include "fuzz_support.h"
#include "protocol/bytes.h"
#include "protocol/replies.h"

CAPTION_FUZZ_CORE_APP()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace caption;
  const QByteArray input = fuzz::bytesOf(data, size);

  // Status report: 3 header bytes, then the L bytes of text the header announces (fewer when the
  // input ends early), then the block.
  const QByteArray header = input.left(3);
  const quint16 length = statusTextLength(header);
  const bool readable = statusReplyReadable(length);
  if (readable && int{length} + kStatusBlockSize > kMaxCountedRead) std::abort();
  const QByteArray text = input.mid(3, length);
  const QByteArray block = input.mid(3 + text.size());
  const quint8 fontSize = header.size() > 2 ? static_cast<quint8>(header[2]) : 0;
  const QString report = StatusReportText(QString::fromLatin1(input.left(4).toHex()), fontSize, text, block);
  if (!report.endsWith(QStringLiteral("\r\n"))) std::abort();

  // Stored subtitle: a 4-byte header and the text after it.
  const StoredSubtitleHeader stored = parseStoredSubtitleHeader(input.left(4));
  const quint8 address = input.isEmpty() ? 0 : static_cast<quint8>(input[0]);
  const QString subtitle = StoredSubtitleText(address, stored, input.mid(4));
  if (!subtitle.startsWith(storedSubtitleHeading(address))) std::abort();
  (void)storedTextFollows(stored);
  (void)decodeStoredText(input);

  // Presence: the reply is the queried address itself or not.
  const bool answered = presenceAnswered(address, HexReply(input.mid(1)), input.mid(1));
  if (answered && (input.size() < 2 || static_cast<quint8>(input[1]) != address)) std::abort();

  // Scroll text: one character per two bytes, an odd last byte unused.
  const QString scroll = decodeScrollText(input);
  if (scroll.size() > input.size() / 2 * 2) std::abort();
  for (const quint8 b : {quint8{0}, static_cast<quint8>(address)}) {
    (void)BackgroundEffectName(b);
    (void)scrollCountLine(b);
    (void)pauseLine(b, static_cast<qint16>(length), fontSize);
  }
  (void)ScanReportText(static_cast<int>(input.size()), input.left(input.size() / 2), input.mid(input.size() / 2));
  return 0;
}

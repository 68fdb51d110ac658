// The replies the station reads, each decoded as the answer to the query before it.

#include <QStringList>

#include "protocol/bytes.h"
#include "protocol/line_decoder.h"
#include "protocol/replies.h"

namespace caption {

namespace {

// Does no bounds check, so callers must have tested the length first; twoStepAnswer reads byte 2
// only after it has seen exactly 3 bytes.
quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

// The report text on one line: its line ends become " | ", runs of blanks one blank.
QString oneLine(const QString& text) {
  // The report separates its sections with blank lines. These come out of the split as empty
  // pieces and are dropped, so the row never shows two separators in a row.
  QStringList lines;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) {
    const QString t = line.simplified();
    if (!t.isEmpty()) lines.append(t);
  }
  return lines.join(QStringLiteral(" | "));
}

// Length is tested before kind, so a header with length 0 reads as nothing stored whatever its
// kind byte says.
QString storedHeaderText(const StoredSubtitleHeader& h, Wording w) {
  if (h.length == 0) return worded(w, QStringLiteral("nothing stored"), QStringLiteral("无静止字幕"));
  if (h.kind == 0x01)
    return worded(w, QStringLiteral("text %1 dots, %2 bytes follow"), QStringLiteral("字幕为%1点阵，随后 %2 字节"))
        .arg(h.sizeByte == 0x20 ? QStringLiteral("32x32") : QStringLiteral("48x48"))
        .arg(h.length);
  // The width arrives in bytes of eight dots and the height in rows: sizeByte 10 with length 64
  // reads as 80x64.
  return worded(w, QStringLiteral("picture %1x%2"), QStringLiteral("图片 %1×%2")).arg(h.sizeByte * 8).arg(h.length);
}

// A reply of the wrong length: its hex, and the query is over.
DecodedRow wrongLength(DecodedRow row, const QByteArray& bytes, qsizetype want, Wording w) {
  // `row` is a copy that already carries command and address. Clearing query_ is left to the
  // caller, and the hex is cut at 64 bytes to keep the row to one line.
  row.damaged = true;
  row.meaning = worded(w, QStringLiteral("answer of %1 bytes where %2 belong: %3"), QStringLiteral("应答长度不符：%1 字节，应为 %2：%3"))
                    .arg(bytes.size())
                    .arg(want)
                    .arg(HexReply(bytes.left(64)));
  return row;
}

}  // namespace

DecodedRow LineDecoder::replied(const QByteArray& bytes) {
  // Built before the switch because the branches set query_ to -1, after which the query could no
  // longer be named.
  const QString to = query_ >= 0 ? queryText() + say(QStringLiteral(": "), QStringLiteral(" 应答：")) : QString();
  switch (query_) {
    case 0xD2: case 0x16: case 0x10: case 0x12: case 0x91:
      return oneByteAnswer(bytes, to);
    case 0x84: case 0x90:
      return twoStepAnswer(bytes, to);
    // This read has no expected length here, so no count marks it damaged. The first 32 bytes are
    // shown, with an ellipsis when there are more.
    case 0x89: {
      DecodedRow row{query_, queryAddress_, {}, false, {}, queryAddress_ == 0xFF};
      row.meaning = to +
                    say(QStringLiteral("service read kind %1, %2 bytes: %3"), QStringLiteral("服务读取 类型 %1，%2 字节：%3"))
                        .arg(queryDetail_)
                        .arg(bytes.size())
                        .arg(HexReply(bytes.left(32))) +
                    (bytes.size() > 32 ? QStringLiteral("…") : QString());
      query_ = -1;
      return row;
    }
    // Reached when no query waits (query_ is -1) and for a command without a reply format above.
    // The query state is left untouched.
    default:
      return DecodedRow{-1, -1,
                        say(QStringLiteral("answer with no query: %1"), QStringLiteral("没有询问的应答：%1")).arg(HexReply(bytes.left(64))),
                        true, {}, false};
  }
}

DecodedRow LineDecoder::oneByteAnswer(const QByteArray& bytes, const QString& to) {
  // Takes command and address from the members before query_ is cleared below; the switch then
  // works on the local copy.
  DecodedRow row{query_, queryAddress_, {}, false, {}, queryAddress_ == 0xFF};
  const int query = query_;
  // One reply ends the query whether its length is right or wrong, so a further reply is not read
  // as a second answer.
  query_ = -1;
  if (bytes.size() != 1) return wrongLength(row, bytes, 1, w_);
  const quint8 b = at(bytes, 0);
  switch (query) {
    // A nonzero byte is a valid negative answer, so the row is not marked damaged.
    case 0xD2:
      row.meaning = b == 0 ? say(QStringLiteral("content arrived (00)"), QStringLiteral("已确认收到（00）"))
                           : say(QStringLiteral("content did not arrive (%1)"), QStringLiteral("未确认收到（%1）")).arg(HexReply(bytes));
      break;
    case 0x16:
      // The device answers with its own address, so any other value is damage: a query to 5
      // answered by 6 is marked.
      row.damaged = b != queryAddress_;
      row.meaning = row.damaged ? say(QStringLiteral("answer %1, not the queried address"), QStringLiteral("地址码 %1，不是所询问的地址")).arg(b)
                                : say(QStringLiteral("present, address %1"), QStringLiteral("在线，地址码 %1")).arg(b);
      break;
    case 0x10:
      row.meaning = say(QStringLiteral("channel %1 version V%2"), QStringLiteral("第 %1 路 版本号V%2"))
                        .arg(queryDetail_)
                        .arg(versionText(b));
      break;
    case 0x12:
      row.meaning = say(QStringLiteral("channel %1 address %2"), QStringLiteral("第 %1 路 地址码 %2")).arg(queryDetail_).arg(b);
      break;
    // replied() sends only five commands here and four have their own case, so the default can
    // only be 0x91.
    default:  // 0x91
      row.damaged = b != 0x55;
      row.meaning = row.damaged ? say(QStringLiteral("font block %1 answer %2, not 55"), QStringLiteral("字库第 %1 块未收到（应答 %2，不是 55）"))
                                      .arg(queryDetail_)
                                      .arg(HexReply(bytes))
                                : say(QStringLiteral("font block %1 taken (55)"), QStringLiteral("字库第 %1 块已收到（55）"))
                                      .arg(queryDetail_);
      break;
  }
  row.meaning.prepend(to);
  return row;
}

// The first reply is a header that fixes how many bytes the second must have. Between the two
// calls query_ stays set and replyStep_, announced_ and queryDetail_ carry what the second needs.
DecodedRow LineDecoder::twoStepAnswer(const QByteArray& bytes, const QString& to) {
  DecodedRow row{query_, queryAddress_, {}, false, {}, queryAddress_ == 0xFF};
  const bool status = query_ == 0x84;
  if (replyStep_ == 0) {
    // Status headers have 3 bytes (length, font size), stored-subtitle headers 4 (kind, size,
    // length).
    const qsizetype want = status ? 3 : 4;
    if (bytes.size() != want) {
      query_ = -1;
      return wrongLength(row, bytes, want, w_);
    }
    replyStep_ = 1;
    if (status) {
      // Header 00 0A 01 announces 10 bytes of text in font size 1, so the row says 49 bytes
      // follow: 10 plus the 39-byte block.
      announced_ = statusTextLength(bytes);
      queryDetail_ = at(bytes, 2);  // the font size, for the body
      row.meaning = to + say(QStringLiteral("status header: scroll text of %1 bytes, font size %2, %3 bytes follow"),
                             QStringLiteral("字幕信息头：滚动文字 %1 字节，字号 %2，随后 %3 字节"))
                             .arg(announced_).arg(at(bytes, 2)).arg(announced_ + kStatusBlockSize);
    } else {
      const StoredSubtitleHeader h = parseStoredSubtitleHeader(bytes);
      announced_ = h.length;
      row.meaning = to + say(QStringLiteral("stored subtitle header: "), QStringLiteral("静止字幕信息头：")) + storedHeaderText(h, w_);
      // A picture or an empty store sends no second reply. The query ends here, or the next bytes
      // would be taken for its text.
      if (!storedTextFollows(h)) query_ = -1;
    }
    return row;
  }
  query_ = -1;
  // The sum is made in int, so an announced length near 65535 does not wrap around at 16 bits.
  const qsizetype want = status ? announced_ + kStatusBlockSize : announced_;
  if (bytes.size() != want) return wrongLength(row, bytes, want, w_);
  // The reply holds the text first and the fixed block straight after it, so announced_ is the
  // split point.
  if (status)
    row.meaning = to + say(QStringLiteral("status: "), QStringLiteral("字幕信息：")) +
                  oneLine(StatusReportText(QString::number(queryAddress_), static_cast<quint8>(queryDetail_),
                                           bytes.left(announced_), bytes.mid(announced_)));
  else
    row.meaning = to + say(QStringLiteral("stored text: "), QStringLiteral("静止字幕：")) +
                  decodeStoredText(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("/"));
  return row;
}

}  // namespace caption

// The replies the station reads, each decoded as the answer to the query before it.

#include <QStringList>

#include "protocol/bytes.h"
#include "protocol/line_decoder.h"
#include "protocol/replies.h"

namespace caption {

namespace {

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

// The report text on one line: its line ends become " | ", runs of blanks one blank.
QString oneLine(const QString& text) {
  QStringList lines;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) {
    const QString t = line.simplified();
    if (!t.isEmpty()) lines.append(t);
  }
  return lines.join(QStringLiteral(" | "));
}

QString storedHeaderText(const StoredSubtitleHeader& h) {
  if (h.length == 0) return QStringLiteral("nothing stored");
  if (h.kind == 0x01)
    return QStringLiteral("text %1 dots, %2 bytes follow").arg(h.sizeByte == 0x20 ? QStringLiteral("32x32") : QStringLiteral("48x48")).arg(h.length);
  return QStringLiteral("picture %1x%2").arg(h.sizeByte * 8).arg(h.length);
}

// A reply of the wrong length: its hex, and the query is over.
DecodedRow wrongLength(DecodedRow row, const QByteArray& bytes, qsizetype want) {
  row.damaged = true;
  row.meaning = QStringLiteral("answer of %1 bytes where %2 belong: %3").arg(bytes.size()).arg(want).arg(HexReply(bytes.left(64)));
  return row;
}

}  // namespace

DecodedRow LineDecoder::replied(const QByteArray& bytes) {
  const QString to = query_ >= 0 ? QStringLiteral("%1 from %2: ").arg(commandHead(static_cast<quint8>(query_))).arg(queryAddress_)
                                 : QString();
  switch (query_) {
    case 0xD2: case 0x16: case 0x10: case 0x12: case 0x91:
      return oneByteAnswer(bytes, to);
    case 0x84: case 0x90:
      return twoStepAnswer(bytes, to);
    case 0x89: {
      DecodedRow row{query_, queryAddress_, {}, false, {}, queryAddress_ == 0xFF};
      row.meaning = to + QStringLiteral("service read kind %1, %2 bytes: %3").arg(queryDetail_).arg(bytes.size()).arg(HexReply(bytes.left(32))) +
                    (bytes.size() > 32 ? QStringLiteral("…") : QString());
      query_ = -1;
      return row;
    }
    default:
      return DecodedRow{-1, -1, QStringLiteral("answer with no query: %1").arg(HexReply(bytes.left(64))), true, {}, false};
  }
}

DecodedRow LineDecoder::oneByteAnswer(const QByteArray& bytes, const QString& to) {
  DecodedRow row{query_, queryAddress_, {}, false, {}, queryAddress_ == 0xFF};
  const int query = query_;
  query_ = -1;
  if (bytes.size() != 1) return wrongLength(row, bytes, 1);
  const quint8 b = at(bytes, 0);
  switch (query) {
    case 0xD2:
      row.meaning = b == 0 ? QStringLiteral("content arrived (00)") : QStringLiteral("content did not arrive (%1)").arg(HexReply(bytes));
      break;
    case 0x16:
      row.damaged = b != queryAddress_;
      row.meaning = row.damaged ? QStringLiteral("answer %1, not the queried address").arg(b) : QStringLiteral("present, address %1").arg(b);
      break;
    case 0x10:
      row.meaning = QStringLiteral("channel %1 version V%2").arg(queryDetail_).arg(versionText(b));
      break;
    case 0x12:
      row.meaning = QStringLiteral("channel %1 address %2").arg(queryDetail_).arg(b);
      break;
    default:  // 0x91
      row.damaged = b != 0x55;
      row.meaning = row.damaged ? QStringLiteral("font block %1 answer %2, not 55").arg(queryDetail_).arg(HexReply(bytes))
                                : QStringLiteral("font block %1 taken (55)").arg(queryDetail_);
      break;
  }
  row.meaning.prepend(to);
  return row;
}

DecodedRow LineDecoder::twoStepAnswer(const QByteArray& bytes, const QString& to) {
  DecodedRow row{query_, queryAddress_, {}, false, {}, queryAddress_ == 0xFF};
  const bool status = query_ == 0x84;
  if (replyStep_ == 0) {
    const qsizetype want = status ? 3 : 4;
    if (bytes.size() != want) {
      query_ = -1;
      return wrongLength(row, bytes, want);
    }
    replyStep_ = 1;
    if (status) {
      announced_ = statusTextLength(bytes);
      queryDetail_ = at(bytes, 2);  // the font size, for the body
      row.meaning = to + QStringLiteral("status header: scroll text of %1 bytes, font size %2, %3 bytes follow")
                             .arg(announced_).arg(at(bytes, 2)).arg(announced_ + kStatusBlockSize);
    } else {
      const StoredSubtitleHeader h = parseStoredSubtitleHeader(bytes);
      announced_ = h.length;
      row.meaning = to + QStringLiteral("stored subtitle header: ") + storedHeaderText(h);
      if (!storedTextFollows(h)) query_ = -1;
    }
    return row;
  }
  query_ = -1;
  const qsizetype want = status ? announced_ + kStatusBlockSize : announced_;
  if (bytes.size() != want) return wrongLength(row, bytes, want);
  if (status)
    row.meaning = to + QStringLiteral("status: ") +
                  oneLine(StatusReportText(QString::number(queryAddress_), static_cast<quint8>(queryDetail_),
                                           bytes.left(announced_), bytes.mid(announced_)));
  else
    row.meaning = to + QStringLiteral("stored text: ") + decodeStoredText(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("/"));
  return row;
}

}  // namespace caption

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
  QStringList parts;
  for (const QString& line : text.split(QStringLiteral("\r\n"))) {
    const QString t = line.simplified();
    if (!t.isEmpty()) parts.append(t);
  }
  return parts.join(QStringLiteral(" | "));
}

QString storedHeaderText(const StoredSubtitleHeader& h) {
  if (h.length == 0) return QStringLiteral("nothing stored");
  if (h.kind == 0x01)
    return QStringLiteral("text %1 dots, %2 bytes follow").arg(h.sizeByte == 0x20 ? QStringLiteral("32x32") : QStringLiteral("48x48")).arg(h.length);
  return QStringLiteral("picture %1x%2").arg(h.sizeByte * 8).arg(h.length);
}

}  // namespace

DecodedRow LineDecoder::replied(const QByteArray& bytes) {
  DecodedRow row{query_, queryAddress_, {}, false};
  const auto wrongSize = [&](qsizetype want) {
    row.damaged = true;
    row.meaning = QStringLiteral("answer of %1 bytes where %2 belong: %3").arg(bytes.size()).arg(want).arg(HexReply(bytes.left(64)));
    query_ = -1;
    return row;
  };
  const QString to = query_ >= 0 ? QStringLiteral("%1 from %2: ").arg(commandHead(static_cast<quint8>(query_))).arg(queryAddress_) : QString();
  switch (query_) {
    case 0xD2:
      if (bytes.size() != 1) return wrongSize(1);
      row.meaning = to + (at(bytes, 0) == 0 ? QStringLiteral("content arrived (00)")
                                            : QStringLiteral("content did not arrive (%1)").arg(HexReply(bytes)));
      query_ = -1;
      return row;
    case 0x16:
      if (bytes.size() != 1) return wrongSize(1);
      row.meaning = to + (at(bytes, 0) == queryAddress_ ? QStringLiteral("present, address %1").arg(at(bytes, 0))
                                                        : QStringLiteral("answer %1, not the queried address").arg(at(bytes, 0)));
      row.damaged = at(bytes, 0) != queryAddress_;
      query_ = -1;
      return row;
    case 0x10:
      if (bytes.size() != 1) return wrongSize(1);
      row.meaning = to + QStringLiteral("channel %1 version V%2").arg(queryDetail_).arg(versionText(at(bytes, 0)));
      query_ = -1;
      return row;
    case 0x12:
      if (bytes.size() != 1) return wrongSize(1);
      row.meaning = to + QStringLiteral("channel %1 address %2").arg(queryDetail_).arg(at(bytes, 0));
      query_ = -1;
      return row;
    case 0x91:
      if (bytes.size() != 1) return wrongSize(1);
      row.meaning = to + (at(bytes, 0) == 0x55 ? QStringLiteral("font block %1 taken (55)").arg(queryDetail_)
                                               : QStringLiteral("font block %1 answer %2, not 55").arg(queryDetail_).arg(HexReply(bytes)));
      row.damaged = at(bytes, 0) != 0x55;
      query_ = -1;
      return row;
    case 0x89:
      row.meaning = to + QStringLiteral("service read kind %1, %2 bytes: %3").arg(queryDetail_).arg(bytes.size()).arg(HexReply(bytes.left(32))) +
                    (bytes.size() > 32 ? QStringLiteral("…") : QString());
      query_ = -1;
      return row;
    case 0x84:
      if (replyStep_ == 0) {
        if (bytes.size() != 3) return wrongSize(3);
        announced_ = statusTextLength(bytes);
        queryDetail_ = at(bytes, 2);
        replyStep_ = 1;
        row.meaning = to + QStringLiteral("status header: scroll text of %1 bytes, font size %2, %3 bytes follow")
                               .arg(announced_).arg(at(bytes, 2)).arg(announced_ + kStatusBlockSize);
        return row;
      }
      if (bytes.size() != announced_ + kStatusBlockSize) return wrongSize(announced_ + kStatusBlockSize);
      row.meaning = to + QStringLiteral("status: ") +
                    oneLine(StatusReportText(QString::number(queryAddress_), static_cast<quint8>(queryDetail_),
                                             bytes.left(announced_), bytes.mid(announced_)));
      query_ = -1;
      return row;
    case 0x90: {
      if (replyStep_ == 0) {
        if (bytes.size() != 4) return wrongSize(4);
        const StoredSubtitleHeader h = parseStoredSubtitleHeader(bytes);
        announced_ = h.length;
        replyStep_ = 1;
        row.meaning = to + QStringLiteral("stored subtitle header: ") + storedHeaderText(h);
        if (!storedTextFollows(h)) query_ = -1;
        return row;
      }
      if (bytes.size() != announced_) return wrongSize(announced_);
      row.meaning = to + QStringLiteral("stored text: ") + decodeStoredText(bytes).replace(QStringLiteral("\r\n"), QStringLiteral("/"));
      query_ = -1;
      return row;
    }
    default:
      row.damaged = true;
      row.meaning = QStringLiteral("answer with no query: %1").arg(HexReply(bytes.left(64)));
      return row;
  }
}

}  // namespace caption

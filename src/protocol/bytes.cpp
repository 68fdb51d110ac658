/*
 * Converts between numbers, raw bytes and hex text, reading bytes as quint8 so that values from
 * 128 up do not turn negative where char is signed.
 */
#include "protocol/bytes.h"

namespace caption {

QByteArray bytesOf(std::initializer_list<int> values) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(values.size()));
  for (int v : values) out.append(static_cast<char>(static_cast<quint8>(v)));
  return out;
}

quint8 XorCheck(const QByteArray& data, qsizetype from, qsizetype to) {
  // An end past the data is cut back to its size; an empty range gives 0.
  if (to < 0 || to > data.size()) to = data.size();
  quint8 check = 0;
  for (qsizetype i = from; i < to; ++i) check ^= static_cast<quint8>(data[i]);
  return check;
}

void appendWord(QByteArray& out, quint16 value) {
  out.append(static_cast<char>(value / 256));
  out.append(static_cast<char>(value % 256));
}

quint16 wordAt(const QByteArray& data, qsizetype pos) {
  return static_cast<quint16>(static_cast<quint8>(data[pos]) * 256 + static_cast<quint8>(data[pos + 1]));
}

QString HexReply(const QByteArray& reply) {
  return QString::fromLatin1(reply.toHex()).toUpper();
}

QByteArray parseHex(const QString& text) {
  QByteArray digits;
  for (QChar c : text) {
    if (c.isSpace()) continue;
    if (!isxdigit(c.toLatin1())) return {};
    digits.append(c.toLatin1());
  }
  // Refused here because fromHex does not report an odd number of digits.
  if (digits.size() % 2 != 0) return {};
  return QByteArray::fromHex(digits);
}

}  // namespace caption

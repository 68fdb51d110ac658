#pragma once
// Byte helpers shared by every frame: check bytes, 16-bit words and the hex text of replies.

#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace caption {

// Builds a byte array from small integers (each 0..255), for frames and tables.
QByteArray bytesOf(std::initializer_list<int> values);

// Exclusive-or of bytes [from, to) of `data`, starting from 0. `to` = -1 means the end.
quint8 XorCheck(const QByteArray& data, qsizetype from = 0, qsizetype to = -1);

// Appends a 16-bit value high byte first (value / 256, then value % 256).
void appendWord(QByteArray& out, quint16 value);

// Reads the 16-bit value at `pos`, high byte first. Precondition: pos + 1 < data.size().
quint16 wordAt(const QByteArray& data, qsizetype pos);

// The `HexReply` text of a reply: two upper-case hex digits per byte, no separators
// (5A 0F FF gives "5A0FFF"). The empty array gives the empty text.
QString HexReply(const QByteArray& reply);

// Parses a text of hex digits such as "5A 5B ff" (blanks allowed) into bytes; for tests and tools.
// Returns an empty array for a text with an odd number of digits or a non-hex character.
QByteArray parseHex(const QString& text);

}  // namespace caption

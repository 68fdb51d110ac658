#pragma once
// GBK (code page 936) conversions: the devices' built-in fonts and every settings file use it.

#include <QByteArray>
#include <QString>
#include <optional>

namespace caption {

// The GBK bytes of one character (one or two UTF-16 units in `ch`): one byte below 0x80,
// two bytes (lead byte first) otherwise. Empty when GBK has no code for it.
QByteArray gbkCodeOf(QStringView ch);

// The whole text in GBK; std::nullopt when any character has no GBK code.
std::optional<QByteArray> toGbk(const QString& text);

// GBK bytes to text; a byte sequence that is not GBK decodes to U+FFFD replacement characters.
QString fromGbk(const QByteArray& bytes);

// The whole text in GBK for a file: a character without a GBK code becomes the converter's
// substitute ('?' or 0x1A), the rest keep their codes.
QByteArray toGbkReplacing(const QString& text);

// Position (in characters, from 0) and text of the first character that cannot be sent as a
// device code: no GBK code, a single-byte code of 0x80 or more (the euro sign), or a control
// code below 17 other than CR and LF.
struct BadCharacter {
  qsizetype position = -1;
  QString character;
};
std::optional<BadCharacter> findUnsendable(const QString& text);

// `EncodeScrollText`: the GB2312 code bytes of a scrolling message. Trailing spaces, CRs and
// LFs are removed (a text made only of them is kept whole); a space becomes A1 A1, a CR or an
// LF one A1, a single-byte code 17..127 becomes A3 followed by code + 0x80, a double-byte
// character its two bytes. Precondition: findUnsendable(text) is empty (other characters are
// skipped). These bytes are what a scroll frame carries: ScrollSizeBlock counts them, and
// CheckScrollLength (text/) measures a message as half their number.
QByteArray EncodeScrollText(const QString& text);

}  // namespace caption

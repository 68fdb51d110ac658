#pragma once
// The number rules of the entry boxes: what counts as a number, and its whole value.

#include <QString>
#include <optional>

namespace caption {

// A number: optional blanks, an optional sign, decimal digits with at most one decimal point
// and at least one digit, an optional exponent (E or e, an optionally signed integer), optional
// blanks. Returns its real value, or std::nullopt when the text is not a number.
std::optional<double> parseNumber(const QString& text);

// The whole value of a number: rounded to the nearest whole number, a half going to the even
// neighbour. Values beyond the 32-bit signed range are clamped to just past it (so they count
// as above or below every limit). std::nullopt when the text is not a number.
std::optional<qint64> wholeValue(const QString& text);

// The whole value of a box the validation keeps in 0..max, for building frames: the empty text
// and anything unreadable give `fallback`; the value is clamped to 0..max.
qint64 boxValue(const QString& text, qint64 max, qint64 fallback = 0);

}  // namespace caption

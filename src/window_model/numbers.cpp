/*
 * Reads numbers in layers: parseNumber checks the form, wholeValue rounds and bounds the result,
 * boxValue fits it to a box.
 */
#include "window_model/numbers.h"

#include <QRegularExpression>
#include <cmath>

namespace caption {

std::optional<double> parseNumber(const QString& text) {
  static const QRegularExpression kNumber(QStringLiteral(
      "^[ \\t]*[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?[ \\t]*$"));
  if (!kNumber.match(text).hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok && !std::isinf(value)) return std::nullopt;
  return value;
}

std::optional<qint64> wholeValue(const QString& text) {
  const auto value = parseNumber(text);
  if (!value) return std::nullopt;
  constexpr double kLimit = 2147483648.0;  // 2^31
  if (std::isnan(*value)) return std::nullopt;
  // The limits come before the cast, since converting an infinite double to an integer is
  // undefined.
  if (*value >= kLimit) return static_cast<qint64>(kLimit);
  if (*value < -kLimit) return -static_cast<qint64>(kLimit) - 1;
  return static_cast<qint64>(std::nearbyint(*value));  // default rounding: half to even
}

qint64 boxValue(const QString& text, qint64 max, qint64 fallback) {
  const auto value = wholeValue(text);
  if (!value) return fallback;
  // With max 60000, "-5" gives 0 and "70000" gives 60000; `fallback` itself is returned unclamped.
  return std::clamp<qint64>(*value, 0, max);
}

}  // namespace caption

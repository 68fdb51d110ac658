/*
 * Builds the selectors' entry texts; the panel stores indexes, so the order and number of entries
 * carry meaning.
 */
#include "window_model/picture_panel.h"

namespace caption {

QStringList lineSpacingEntries() {
  QStringList out;
  for (int i = 0; i <= 16; ++i) out.append(QString::number(i));
  return out;
}

QStringList verticalAdjustEntries() {
  QStringList out;
  // Counting down puts "上移60" at index 0 and "原形" at 60, where verticalOffsetOf gives 0. Each
  // entry is a step of 2 pixels: "下移1" at 61 gives 2.
  for (int n = 60; n >= 1; --n) out.append(QStringLiteral("上移") + QString::number(n));
  out.append(QStringLiteral("原形"));
  for (int n = 1; n <= 60; ++n) out.append(QStringLiteral("下移") + QString::number(n));
  return out;
}

QStringList extraRowEntries() {
  // "原形" takes index 0, so index n stands for n extra rows.
  QStringList out{QStringLiteral("原形")};
  for (int n = 1; n <= 60; ++n) out.append(QStringLiteral("+") + QString::number(n));
  return out;
}

QStringList brightnessEntries() {
  return {QStringLiteral("⒈字符最亮"), QStringLiteral("⒉字符较亮"), QStringLiteral("⒊字符较暗"),
          QStringLiteral("⒋字符最暗"), QStringLiteral("⒌黑色字符")};
}

QStringList backgroundEntries() {
  return {QStringLiteral("⒈灰透明背景A"), QStringLiteral("⒉灰透明背景B"), QStringLiteral("⒊灰透明背景C"),
          QStringLiteral("⒋灰透明背景D"), QStringLiteral("⒌黑背景覆盖"),  QStringLiteral("⒍灰背景覆盖"),
          QStringLiteral("⒎无背景全透明"), QStringLiteral("⒏背景白色")};
}

// value() yields an empty string for -1 or an index past the end, where operator[] would be out of
// range.
QString fontNameOf(const PicturePanel& panel) { return panel.Combo16List.value(panel.Combo16); }

}  // namespace caption

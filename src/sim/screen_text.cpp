// The scrolling and the static text of a virtual caption machine's screen, drawn in character
// cells of the built-in fonts' size (48 or 32 dots) with an installed CJK font.
#include <QFont>
#include <QPainter>
#include <algorithm>

#include "sim/screen.h"
#include "sim/screen_parts.h"
#include "sim/text_content.h"

namespace caption::sim {

namespace {

constexpr char32_t kFullWidthSpace = 0x3000;

// The glyph drawn for a character: the printable ASCII forms that decodeDeviceText gives for
// the full-width codes (A3 xx) go back to their full-width forms, as the device's font has them.
char32_t cellGlyph(char32_t c) { return c > 0x20 && c < 0x7F ? c - 0x20 + 0xFF00 : c; }

// The glyph is 7/8 of the cell, 42 pixels in a 48 cell and 28 in a 32 cell. Smoothing is off so
// that no pixel gets a shade between ink and background.
QFont cellFont(int cell) {
  QFont font(QStringLiteral("WenQuanYi Micro Hei"));
  font.setPixelSize(cell * 7 / 8);
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

}  // namespace

int scrollPixelsPerSecond(int speedIndex) { return 25 * (16 - std::clamp(speedIndex, 0, 15)); }

// Adding the screen width before the modulo makes the text start at x 0 instead of at the right
// edge. With a 480 pixel text at speed 0 the period is 1200 pixels: after 1000 ms x is 720 - 1120
// = -400, and after 1200 ms the sum wraps to 0 and x is 720.
int scrollX(int textWidth, int speedIndex, qint64 atMs) {
  const qint64 period = kScreenWidth + std::max(textWidth, 0);
  const qint64 travelled = std::max<qint64>(atMs, 0) * scrollPixelsPerSecond(speedIndex) / 1000;
  return kScreenWidth - static_cast<int>((travelled + kScreenWidth) % period);
}

namespace screen_parts {

int cellSize(quint8 font) { return font == 0 ? 48 : 32; }

// Counts UCS-4 values because a character outside the basic plane takes two QChars; drawCells
// walks the text the same way, so widths agree.
int cellCount(const QString& text) { return static_cast<int>(text.toUcs4().size()); }

void drawCells(QImage& frame, const QString& text, int x, int y, int cell, QRgb ink) {
  if (y >= frame.height() || y + cell <= 0) return;
  QPainter painter(&frame);
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, false);
  painter.setFont(cellFont(cell));
  painter.setPen(QColor::fromRgb(ink));
  int left = x;
  for (const char32_t c : text.toUcs4()) {
    // A cell partly inside the frame is still drawn, and the painter cuts it.
    const bool shown = left + cell > 0 && left < frame.width() && c != U' ' && c != kFullWidthSpace;
    if (shown) {
      const char32_t glyph = cellGlyph(c);
      painter.drawText(QRect(left, y, cell, cell), Qt::AlignCenter, QString::fromUcs4(&glyph, 1));
    }
    // Spaces and hidden cells advance too, which keeps later characters in their places.
    left += cell;
  }
}

QString scrollText(const DeviceState& state, quint8* font) {
  if (!state.scrollCodes.isEmpty()) {
    *font = state.scrollFont;
    return decodeDeviceText(state.scrollCodes);
  }
  *font = state.powerOnFont;
  return state.powerOnCodes.isEmpty() ? QString() : decodeDeviceText(state.powerOnCodes);
}

QStringList staticLines(const DeviceState& state) {
  QStringList lines;
  // Splitting an empty array would give one empty line, and so a background block without text.
  if (state.staticCodes.isEmpty()) return lines;
  // Empty lines are kept: two FF bytes in a row make a blank line, and a trailing FF adds one at
  // the end.
  for (const QByteArray& line : state.staticCodes.split('\xFF')) lines.append(decodeDeviceText(line));
  return lines;
}

void drawScroll(QImage& frame, const DeviceState& state, qint64 atMs) {
  quint8 font = 0;
  const QString text = scrollText(state, &font);
  if (text.isEmpty()) return;
  const ScrollParams p = scrollParamsInForce(state);
  const int cell = cellSize(font);
  const int y = p.verticalPosition;
  // The bar goes under the text, or its effect would tint the ink. With y 85, 4 above, 6 below and
  // a 48 cell it covers rows 81 to 138, across the full width.
  fillBackground(frame, QRect(0, y - p.barAbove, kScreenWidth, p.barAbove + cell + p.barBelow), p.barEffect);
  const int x = scrollX(cellCount(text) * cell, p.speed, atMs);
  drawCells(frame, text, x, y, cell, inkColour(p.brightness));
}

void drawStaticText(QImage& frame, const DeviceState& state) {
  const QStringList lines = staticLines(state);
  if (lines.isEmpty()) return;
  const StaticTextFields& f = state.staticText;
  const int cell = cellSize(f.font);
  const int pitch = cell + f.lineSpacing;
  int widest = 0;
  for (const QString& line : lines) widest = std::max(widest, cellCount(line));
  const int count = static_cast<int>(lines.size());
  // Spacing lies only between lines: two lines of 32 with spacing 4 are 68 high, with the second
  // starting 36 down. The block is as wide as the longest line, so shorter ones have background to
  // their right.
  const QRect block(f.horizontalOffset, f.verticalPosition, widest * cell, count * cell + (count - 1) * f.lineSpacing);
  fillBackground(frame, block, f.style & 0x1F);
  const QRgb ink = inkColour(f.style >> 5);
  for (int i = 0; i < count; ++i) drawCells(frame, lines[i], f.horizontalOffset, f.verticalPosition + i * pitch, cell, ink);
}

}  // namespace screen_parts

}  // namespace caption::sim

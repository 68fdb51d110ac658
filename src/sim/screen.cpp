/*
 * Builds the output picture by painting layers in place on one 32-bit frame: the test picture
 * first, then whatever the device state lets through. Translucent effects mix with the pixels
 * already there, so the order of the layers changes the result. The text layers come from the
 * functions of screen_parts, and visibleItems decides for both renderScreen and screenSummary what
 * shows. screenFingerprint hashes the state that rendering reads, so a field newly used in drawing
 * has to be added there as well.
 */
#include "sim/screen.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QIODevice>
#include <QStringList>
#include <algorithm>

#include "sim/screen_parts.h"

namespace caption::sim {

namespace {

using namespace screen_parts;

constexpr int kBars = 8;
constexpr int kBarLevels[kBars] = {180, 160, 140, 120, 100, 80, 60, 40};
constexpr int kGridStep = 48;
// Brighter than each of the bar levels, so the grid stays visible across all the bars.
constexpr int kGridLevel = 200;

// One channel of `under` mixed with `over` at `percent` percent.
int mix(int under, int over, int percent) { return (under * (100 - percent) + over * percent) / 100; }

// The integer division rounds each channel down: 180 under 48 at 25 percent gives (180 x 75 + 48 x
// 25) / 100 = 147.
QRgb mixRgb(QRgb under, QRgb over, int percent) {
  return qRgb(mix(qRed(under), qRed(over), percent), mix(qGreen(under), qGreen(over), percent),
              mix(qBlue(under), qBlue(over), percent));
}

// The top-left corner of a `width` x `height` bitmap held at (x, y): moved left or up when it
// would cross the right or bottom edge, never past the left or top edge.
QPoint fittedCorner(int x, int y, int width, int height) {
  // The upper limit is applied before the lower one: x 720 with width 96 gives 624, while a width
  // of 800 gives -80 and then 0, so an oversized bitmap starts at the edge and loses its far side.
  return {std::max(0, std::min(x, kScreenWidth - width)), std::max(0, std::min(y, kScreenHeight - height))};
}

// A stored 1-bit picture, dot for pixel: 1 in the ink colour of the style's brightness (bits
// 5..7), 0 as the style's background effect (bits 0..4) over the video.
void drawBitmap(QImage& frame, const StoredPicture& p) {
  const int rowBytes = p.width / 8;
  // A width below 8 makes rowBytes 0, which would be a division by zero in the row count.
  if (rowBytes <= 0 || p.height <= 0) return;
  // For example style 0x87 splits into brightness 4 (black ink) and effect 7 (solid white).
  const QRgb ink = inkColour(p.style >> 5);
  const int effect = p.style & 0x1F;
  const QPoint at = fittedCorner(p.x, p.y, p.width, p.height);
  // Data shorter than the stated height draws its complete rows only: at width 112 a row takes 14
  // bytes, so 700 bytes give 50 rows.
  const int rows = std::min<int>(p.height, static_cast<int>(p.rows.size() / rowBytes));
  for (int r = 0; r < rows && at.y() + r < kScreenHeight; ++r) {
    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(at.y() + r));
    for (int c = 0; c < p.width && at.x() + c < kScreenWidth; ++c) {
      const auto byte = static_cast<quint8>(p.rows[r * rowBytes + c / 8]);
      // The highest bit is the leftmost dot: column 10 is in byte 1, shifted right by 5.
      const bool isInk = ((byte >> (7 - c % 8)) & 1) != 0;
      QRgb& pixel = line[at.x() + c];
      pixel = isInk ? ink : backgroundOver(pixel, effect);
    }
  }
}

// Reports the corner after fitting, where drawBitmap really puts the picture, not the stored x and
// y.
QString bitmapSummary(const QString& what, const StoredPicture& p) {
  const QPoint at = fittedCorner(p.x, p.y, p.width, p.height);
  return QStringLiteral("%1 %2x%3 at %4,%5").arg(what).arg(p.width).arg(p.height).arg(at.x()).arg(at.y());
}

bool hasBitmap(const StoredPicture& p) { return p.width > 0 && p.height > 0 && !p.rows.isEmpty(); }

}  // namespace

QRgb inkColour(int brightness) {
  constexpr int kLevels[] = {255, 215, 175, 135};
  if (brightness < 0) brightness = 0;
  // Together with the clamp above, this keeps the index inside kLevels.
  if (brightness >= 4) return qRgb(0, 0, 0);
  const int v = kLevels[brightness];
  return qRgb(v, v, v);
}

QRgb backgroundOver(QRgb under, int effect) {
  constexpr int kGreyPercent[] = {25, 40, 55, 70};  // A..D
  switch (effect) {
    case 0:
    case 1:
    case 2:
    case 3:
      return mixRgb(under, qRgb(48, 48, 48), kGreyPercent[effect]);
    case 4:
      return qRgb(0, 0, 0);
    case 5:
      return qRgb(128, 128, 128);
    case 7:
      return qRgb(255, 255, 255);
    default:
      break;
  }
  if (effect >= 8 && effect <= 15) return mixRgb(under, qRgb(0, 0, 160), 50);
  if (effect >= 16 && effect <= 23) return mixRgb(under, qRgb(0, 128, 0), 50);
  // The colour is unchanged; qRgb only sets the alpha to opaque, as the other branches do.
  return qRgb(qRed(under), qGreen(under), qBlue(under));  // 6 and 24..31: none
}

void screen_parts::fillBackground(QImage& frame, const QRect& area, int effect) {
  // Cutting first keeps scanLine within the frame. An area wholly outside gives an empty rectangle
  // whose bottom lies above its top, so neither loop runs.
  const QRect cut = area.intersected(frame.rect());
  for (int y = cut.top(); y <= cut.bottom(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
    for (int x = cut.left(); x <= cut.right(); ++x) line[x] = backgroundOver(line[x], effect);
  }
}

QImage videoPicture() {
  QImage frame(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
  const int barWidth = kScreenWidth / kBars;
  for (int y = 0; y < kScreenHeight; ++y) {
    auto* line = reinterpret_cast<QRgb*>(frame.scanLine(y));
    for (int x = 0; x < kScreenWidth; ++x) {
      const bool grid = x % kGridStep == 0 || y % kGridStep == 0;
      // Each bar is 90 pixels wide; the limit would matter if the width stopped being a multiple
      // of kBars, when the leftover columns join the last bar.
      const int v = grid ? kGridLevel : kBarLevels[std::min(x / barWidth, kBars - 1)];
      line[x] = qRgb(v, v, v);
    }
  }
  return frame;
}

VisibleItems visibleItems(const DeviceState& state) {
  VisibleItems v;
  if (!state.captionsOn) return v;
  // Each item needs both its mask bit and its shown flag: mask 5 admits the scroll and the logo
  // but not the static items.
  v.scroll = (state.displayItemsMask & 1) != 0 && state.scrollShown;
  v.staticItems = (state.displayItemsMask & 2) != 0 && state.staticShown;
  v.logo = (state.displayItemsMask & 4) != 0 && state.logoShown;
  return v;
}

// Layers from the bottom: the static picture, the static text, the logo or QR code, and the
// scroll bar with its text on top.
QImage renderScreen(const DeviceState& state, qint64 atMs) {
  QImage frame = videoPicture();
  const VisibleItems v = visibleItems(state);
  if (v.staticItems) {
    // The picture goes first because the text's background effect mixes with what is under it.
    if (hasBitmap(state.picture)) drawBitmap(frame, state.picture);
    drawStaticText(frame, state);
  }
  if (v.logo && hasBitmap(state.logo.picture)) drawBitmap(frame, state.logo.picture);
  if (v.scroll) drawScroll(frame, state, std::max<qint64>(atMs, 0));
  return frame;
}

namespace {

// The stream writes the length of the rows before their bytes, so data cannot run into the fields
// that follow.
void addPicture(QDataStream& out, const StoredPicture& p) { out << p.width << p.height << p.x << p.y << p.style << p.rows; }

}  // namespace

QByteArray screenFingerprint(const DeviceState& state) {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << state.captionsOn << state.displayItemsMask << state.scrollShown << state.staticShown << state.logoShown;
  out << state.scrollCodes << state.scrollFont << state.powerOnCodes << state.powerOnFont;
  // Hashes the parameters in force, the same ones drawScroll uses, so a change that does not reach
  // them causes no new rendering.
  const ScrollParams p = scrollParamsInForce(state);
  out << p.verticalPosition << p.brightness << p.barEffect << p.barAbove << p.barBelow << p.speed;
  const StaticTextFields& f = state.staticText;
  out << state.staticCodes << f.font << f.lineSpacing << f.horizontalOffset << f.verticalPosition << f.style;
  addPicture(out, state.picture);
  addPicture(out, state.logo.picture);
  return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

QString screenSummary(const DeviceState& state) {
  if (!state.captionsOn) return QStringLiteral("captions off");
  const VisibleItems v = visibleItems(state);
  QStringList parts;
  quint8 font = 0;
  // Also sets the font, which chooses the word big or small below.
  const QString scroll = scrollText(state, &font);
  if (v.scroll && !scroll.isEmpty())
    parts.append(QStringLiteral("scroll %1 \"%2\" y %3")
                     .arg(font == 0 ? QStringLiteral("big") : QStringLiteral("small"), scroll)
                     .arg(scrollParamsInForce(state).verticalPosition));
  const QStringList lines = staticLines(state);
  if (v.staticItems && !lines.isEmpty())
    parts.append(QStringLiteral("static text %1 lines at %2,%3")
                     .arg(lines.size())
                     .arg(state.staticText.horizontalOffset)
                     .arg(state.staticText.verticalPosition));
  if (v.staticItems && hasBitmap(state.picture)) parts.append(bitmapSummary(QStringLiteral("picture"), state.picture));
  // Told apart by the style alone: 0x87, black ink on solid white, is reported as a QR code.
  if (v.logo && hasBitmap(state.logo.picture))
    parts.append(bitmapSummary(state.logo.picture.style == 0x87 ? QStringLiteral("qr code") : QStringLiteral("logo"),
                               state.logo.picture));
  return parts.isEmpty() ? QStringLiteral("video only") : parts.join(QStringLiteral("; "));
}

}  // namespace caption::sim

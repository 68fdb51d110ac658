/*
 * Reduces a picture to one bit per pixel and decides whether its size may be sent. The packer
 * widens rows to a multiple of 16 through a table of source columns, compares each pixel's colour
 * number with the given threshold and folds each finished byte into an XOR check. It does not test
 * the limits itself, so that check has to come first, on the unrounded size.
 */
#include "picture/device_bitmap.h"

#include <cmath>

namespace caption {

qint64 pictureThreshold(double gray) {
  // At gray 650 the result is 16703488, still below pure white (16777215), so white stays paper
  // over the whole gray range.
  return static_cast<qint64>(std::nearbyint(static_cast<double>(kPictureThresholdBase) + 4096.0 * gray));
}

int stretchedWidth(int width) {
  if (width <= 0) return 0;
  return width % 16 == 0 ? width : width + (16 - width % 16);
}

int sourceColumn(int x, int width, int stretched) {
  // The product is widened before dividing. With 100 columns stretched to 112, x = 111 gives 11100
  // / 112 = 99, the last source column.
  return static_cast<int>(static_cast<qint64>(x) * width / stretched);
}

DeviceBitmap PackDeviceBitmap(const QImage& surface, qint64 threshold) {
  DeviceBitmap bitmap;
  if (surface.isNull()) return bitmap;
  // ARGB32 passes unconverted because the colour number ignores alpha; other formats become 32-bit
  // so that a scan line can be read as QRgb.
  const QImage rgb = surface.format() == QImage::Format_RGB32 || surface.format() == QImage::Format_ARGB32
                         ? surface
                         : surface.convertToFormat(QImage::Format_RGB32);
  const int w = rgb.width();
  const int w16 = stretchedWidth(w);
  bitmap.width = w16;
  bitmap.height = rgb.height();
  bitmap.rows = QByteArray(qsizetype{bitmap.height} * (w16 / 8), '\0');

  QList<int> columns(w16);  // the surface column of each bitmap column
  for (int x = 0; x < w16; ++x) columns[x] = sourceColumn(x, w, w16);

  quint8 check = 0;
  char* out = bitmap.rows.data();
  for (int y = 0; y < bitmap.height; ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
    for (int x = 0; x < w16; x += 8) {
      quint8 byte = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (colourNumber(line[columns[x + bit]]) < threshold) byte = static_cast<quint8>(byte | (0x80u >> bit));
      *out++ = static_cast<char>(byte);
      check ^= byte;
    }
  }
  bitmap.check = check;
  return bitmap;
}

LimitProblem checkDeviceLimits(int width, int height) {
  if (width > kMaxPictureWidth) return LimitProblem::TooWide;
  if (height > kMaxPictureHeight) return LimitProblem::TooHigh;
  // Both sides can pass and the area still fail: 896 × 560 is 501760 pixels.
  if (qint64{width} * height > kMaxPicturePixels) return LimitProblem::TooManyPixels;
  return LimitProblem::None;
}

QString limitMessage(LimitProblem problem, LimitMessages set) {
  const bool picture = set == LimitMessages::Picture;
  switch (problem) {
    case LimitProblem::None:
      return {};
    case LimitProblem::TooWide:
      return picture ? QStringLiteral("图片的宽度不能大于896像素")
                     : QStringLiteral("单行字符转换成图片后宽度太大，不能大于896像素");
    case LimitProblem::TooHigh:
      return picture ? QStringLiteral("图片的高度不能大于560线")
                     : QStringLiteral("字符转换成图片后图片的高度不能大于560线");
    case LimitProblem::TooManyPixels:
      return picture ? QStringLiteral("这张图片太大了，图片的最大像素不能大于265216像素")
                     : QStringLiteral("字符转换成图片后图片太大了，图片的最大像素不能大于265216像素");
  }
  return {};
}

}  // namespace caption

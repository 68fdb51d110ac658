#pragma once
// `DeviceBitmap`: the 1-bit picture as the devices receive it, packed from the work surface by a
// colour-number threshold; and the device limits every picture send checks first.

#include <QByteArray>
#include <QImage>
#include <QString>

namespace caption {

// The colour number of a pixel: B × 65536 + G × 256 + R (red in the low byte, blue high).
inline qint64 colourNumber(QRgb pixel) {
  return (qint64{qBlue(pixel)} << 16) | (qint64{qGreen(pixel)} << 8) | qint64{qRed(pixel)};
}

// `PictureThresholdBase`, 0xD64000.
inline constexpr qint64 kPictureThresholdBase = 0xD64000;
// The threshold of rendered text: every pixel that is not pure white is ink.
inline constexpr qint64 kTextThreshold = 0xFFFFFF;
// The threshold of a static picture or logo for the gray setting g (-650..650): base + 4096 × g,
// rounded to a whole number (halves to even) when g has a fraction.
qint64 pictureThreshold(double gray);

struct DeviceBitmap {
  int width = 0;    // W16: a multiple of 16
  int height = 0;   // rows
  QByteArray rows;  // height × width / 8 bytes, row 0 first, column 8k in bit 7 of byte k; 1 = ink
  quint8 check = 0; // XOR of all row bytes (0 when there are none)

  int bytesPerRow() const { return width / 8; }
  // The packed form: the row bytes followed by the check byte (the `BitmapBlock`).
  QByteArray packed() const {
    QByteArray out = rows;
    out.append(static_cast<char>(check));
    return out;
  }
};

// The bitmap width of a surface W pixels wide: W rounded up to a multiple of 16 (0 stays 0).
int stretchedWidth(int width);
// The surface column read for bitmap column x (0 ≤ x < W16) when W columns are stretched to
// W16: floor(x × W / W16), an even spread that reads every surface column at least once.
int sourceColumn(int x, int width, int stretched);

// `PackDeviceBitmap`: reads every pixel of `surface` (any format; read as opaque RGB) and sets
// its bit when its colour number is below `threshold`. A width that is not a multiple of 16 is
// stretched to the next one. A null surface gives an empty bitmap (width 0, no rows, check 0).
DeviceBitmap PackDeviceBitmap(const QImage& surface, qint64 threshold);

// The device limits, checked on the surface's pixel size before the width is rounded up.
inline constexpr int kMaxPictureWidth = 896;
inline constexpr int kMaxPictureHeight = 560;
inline constexpr qint64 kMaxPicturePixels = 265216;  // 896 × 296

enum class LimitProblem { None, TooWide, TooHigh, TooManyPixels };
// The first failing check: width above 896, height above 560, width × height above 265216.
LimitProblem checkDeviceLimits(int width, int height);

// Whose messages a failed check shows: a picture (file, logo, QR code) or a rendered text.
enum class LimitMessages { Picture, Text };
// The message of a failed check (empty for None).
QString limitMessage(LimitProblem problem, LimitMessages set);

}  // namespace caption

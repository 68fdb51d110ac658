#pragma once
// Reads QR symbols back, for tests: from a picture, and from a `BitmapBlock` as the devices get
// it (1 = ink = dark). Nothing is added around the picture, so the quiet zone must be in it.

#include <ZXing/ReadBarcode.h>

#include <QByteArray>
#include <QImage>
#include <vector>

namespace caption::testing {

// The bytes the QR code in `gray` (8-bit, one byte a pixel) holds; empty when none is found.
inline QByteArray decodeQr(const std::vector<quint8>& gray, int width, int height) {
  ZXing::DecodeHints hints;
  hints.setFormats(ZXing::BarcodeFormat::QRCode);
  hints.setTryHarder(true);
  const ZXing::ImageView view(gray.data(), width, height, ZXing::ImageFormat::Lum);
  const ZXing::Result result = ZXing::ReadBarcode(view, hints);
  if (!result.isValid()) return {};
  const auto& bytes = result.bytes();
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray decodeQr(const QImage& picture) {
  const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
  std::vector<quint8> pixels;
  for (int y = 0; y < gray.height(); ++y) {
    const uchar* line = gray.constScanLine(y);
    pixels.insert(pixels.end(), line, line + gray.width());
  }
  return decodeQr(pixels, gray.width(), gray.height());
}

// The rows of a packed bitmap (`bytesPerRow` × `height`, column 8k in bit 7) as a picture:
// ink black, background white.
inline std::vector<quint8> unpackRows(const QByteArray& rows, int bytesPerRow, int height) {
  std::vector<quint8> pixels;
  pixels.reserve(static_cast<size_t>(bytesPerRow) * 8 * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < bytesPerRow * 8; ++x) {
      const auto byte = static_cast<quint8>(rows[y * bytesPerRow + x / 8]);
      pixels.push_back((byte & (0x80 >> (x % 8))) ? 0 : 255);
    }
  return pixels;
}

}  // namespace caption::testing

#pragma once
// `Picture1`, the off-screen work surface every picture send draws on: a white raster with a
// size in whole pixels. A surface of width or height 0 holds no pixels (its image is null).

#include <QImage>
#include <algorithm>

namespace caption {

class WorkSurface {
 public:
  // The pixel format of the surface: 0xFFRRGGBB, no transparency.
  static constexpr QImage::Format kFormat = QImage::Format_RGB32;

  int width() const { return width_; }
  int height() const { return height_; }
  const QImage& image() const { return image_; }
  QImage& image() { return image_; }

  // Clears the picture to white (white background, nothing drawn); the size stays.
  void reset() { fillWhite(); }
  // `emptyPicture`: the picture is emptied (white); the size stays.
  void emptyPicture() { fillWhite(); }
  // New size in pixels (negative counts as 0), cleared to white.
  void resize(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    image_ = (width_ > 0 && height_ > 0) ? QImage(width_, height_, kFormat) : QImage();
    fillWhite();
  }
  // Takes `picture` as the whole surface (converted to the surface format; transparent parts
  // must already lie on white).
  void assign(const QImage& picture) {
    image_ = picture.convertToFormat(kFormat);
    width_ = image_.width();
    height_ = image_.height();
  }
  // A surface too large to hold for the devices: only its size is kept, it holds no pixels.
  void holdSizeOnly(int width, int height) {
    width_ = width > 0 ? width : 0;
    height_ = height > 0 ? height : 0;
    image_ = QImage();
  }
  // Whether every pixel of the surface is held (false after holdSizeOnly with a non-zero size).
  bool holdsPixels() const { return image_.width() == width_ && image_.height() == height_; }
  // A new width: columns right of `width` are dropped, new columns on the right are
  // white (0 empties the surface); the height stays.
  void setWidth(int width) {
    width = width > 0 ? width : 0;
    if (width == width_) return;
    QImage next = (width > 0 && height_ > 0) ? QImage(width, height_, kFormat) : QImage();
    if (!next.isNull()) {
      next.fill(0xFFFFFFFFu);
      const int keep = std::min(width, image_.width());
      for (int y = 0; y < std::min(height_, image_.height()); ++y)
        std::copy_n(reinterpret_cast<const QRgb*>(image_.constScanLine(y)), keep, reinterpret_cast<QRgb*>(next.scanLine(y)));
    }
    image_ = next;
    width_ = width;
  }

 private:
  void fillWhite() {
    if (!image_.isNull()) image_.fill(0xFFFFFFFFu);
  }

  int width_ = 0;
  int height_ = 0;
  QImage image_;
};

}  // namespace caption

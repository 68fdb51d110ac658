#pragma once
// Helpers of the screen tests: the station's own frames sent through a line of virtual caption
// machines, and the pixels of a rendered frame.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QRect>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "sim/screen.h"
#include "sim/sim_line.h"

namespace caption::screen_testing {

// Text drawing needs the GUI application (QT_QPA_PLATFORM=offscreen from the test registration).
// The test program's QGuiApplication (tests/support/gui_environment.cpp) is there.
inline void ensureGui() { ASSERT_NE(QCoreApplication::instance(), nullptr); }

inline AddressTarget to(int address) {
  AddressTarget t;
  t.TargetAddress = static_cast<quint8>(address);
  return t;
}

// The frames of a static picture (store 1) or a logo (0x89) with these rows, place and style.
inline QByteArray pictureStream(bool logo, int width, int height, int x, int y, quint8 style, const QByteArray& rows) {
  PicturePlacement p;
  p.bytesPerRow = static_cast<quint8>(width / 8);
  p.height = static_cast<quint16>(height);
  p.horizontalOffset = static_cast<quint16>(x);
  p.verticalOffset = static_cast<quint16>(y);
  p.style = style;
  const QByteArray head = logo ? LogoDownloadFrame(to(1), p, 0, 20) : PictureDownloadFrame(to(1), p, StoreKind::Temporary);
  return head + BitmapBlock(rows);
}

// A scrolling message (replace) in the big (0) or small (1) font.
inline QByteArray scrollStream(const QByteArray& codes, quint8 font) {
  const QByteArray size = ScrollSizeBlock(font, static_cast<quint16>(codes.size()));
  return ScrollMessageFrame(to(1), 0) + size + ScrollTextBlock(size, codes);
}

inline QByteArray scrollParamsStream(const ScrollParams& params) {
  return ScrollParamsFrame(to(1)) + ScrollParamsBlock(params);
}

// A static text: `codes` with FF between lines.
inline QByteArray staticStream(const QByteArray& codes, quint8 font, int x, int y, quint8 spacing, quint8 style) {
  StaticTextFields f;
  f.font = font;
  f.lineSpacing = spacing;
  f.horizontalOffset = static_cast<quint16>(x);
  f.verticalPosition = static_cast<quint16>(y);
  f.style = style;
  f.codeBytes = static_cast<quint16>(codes.size());
  return StaticTextFrame(to(1), f) + StaticTextBlock(codes);
}

// The state of the device at address 1 after `stream`.
inline sim::DeviceState stateAfter(sim::SimLine& line, const QByteArray& stream) {
  line.receive(stream);
  return line.device(1)->state();
}

// The rows of a bitmap `width` dots wide from a pattern: dot (r, c) is ink when pattern(r, c).
template <typename Pattern>
QByteArray bitmapRows(int width, int height, Pattern pattern) {
  QByteArray rows(height * width / 8, '\0');
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c)
      if (pattern(r, c)) rows[r * width / 8 + c / 8] = static_cast<char>(rows[r * width / 8 + c / 8] | (0x80 >> (c % 8)));
  return rows;
}

// Pixels of `frame` that differ from the bare video, outside `except` (may be empty).
inline int changedOutside(const QImage& frame, const QRect& except) {
  const QImage video = sim::videoPicture();
  int changed = 0;
  for (int y = 0; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (!except.contains(x, y) && frame.pixel(x, y) != video.pixel(x, y)) ++changed;
  return changed;
}

// The rows (top, bottom) and columns (left, right) holding pixels of colour `ink` inside `area`;
// an empty QRect when there are none.
inline QRect inkBounds(const QImage& frame, QRgb ink, const QRect& area) {
  QRect bounds;
  const QRect cut = area.intersected(frame.rect());
  for (int y = cut.top(); y <= cut.bottom(); ++y)
    for (int x = cut.left(); x <= cut.right(); ++x)
      if (frame.pixel(x, y) == ink) bounds |= QRect(x, y, 1, 1);
  return bounds;
}

}  // namespace caption::screen_testing

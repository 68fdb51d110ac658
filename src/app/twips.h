#pragma once
// Window geometry is laid out in twips (1440 to the inch). With Qt's high-DPI scaling a logical
// pixel is 1/96 inch, so a twip is 1/15 of a logical pixel.

#include <QRect>
#include <cmath>

namespace caption::app {

inline constexpr int kTwipsPerPixel = 15;

// Twips to logical pixels, rounded to the nearest pixel (halves away from zero: 7 -> 0,
// 8 -> 1, -45 -> -3). Any int; no failure.
inline int px(int twips) {
  return static_cast<int>(std::lround(static_cast<double>(twips) / kTwipsPerPixel));
}

// A rectangle given in twips (left, top, width, height), in logical pixels; each of the four
// values is rounded on its own.
inline QRect rectTw(int left, int top, int width, int height) {
  return QRect(px(left), px(top), px(width), px(height));
}

}  // namespace caption::app

#pragma once
// The picture a virtual caption machine puts out: a fixed test picture as the incoming video,
// with the scrolling text, the static text, the static picture and the logo or QR code laid
// over it as the device state says.
//
// Coordinates are video pixels of the 720 x 576 frame, top-left origin: the offsets of the
// frames (picture x/y, static text x/y, scroll vertical position) are taken as pixels as they
// come, and one bitmap dot or one font dot is one pixel. What lies past the frame's edges is
// cut, except that a stored picture, logo or QR code that would cross the right or bottom edge
// is moved left or up just enough to fit (the logo's usual place, x 720, is the right edge).

#include <QImage>
#include <QRgb>
#include <QString>

#include "sim/virtual_device.h"

namespace caption::sim {

inline constexpr int kScreenWidth = 720;
inline constexpr int kScreenHeight = 576;

// The frame at `atMs` milliseconds of scrolling time (>= 0; negative counts as 0): a 720 x 576
// QImage::Format_RGB32 picture. Needs a QGuiApplication (it draws text). Never fails: content
// the device cannot show (bad codes, offsets off screen) is left out or cut.
QImage renderScreen(const DeviceState& state, qint64 atMs = 0);

// The incoming video alone: grey bars (levels 40..180, never pure black or white) and a grid.
QImage videoPicture();

// A short digest of everything renderScreen reads from the state: states with equal
// fingerprints give equal frames (the reverse need not hold). Cheap next to rendering.
QByteArray screenFingerprint(const DeviceState& state);

// One line of what is visible, e.g. "scroll big \"中A\" y 85; static text 2 lines at 5,150;
// picture 112x96 at 1,470; logo 96x96 at 624,470" or "captions off".
QString screenSummary(const DeviceState& state);

// ---- the pieces the frame is built from (screen.cpp, screen_text.cpp) ----

// Ink colour of a brightness index (bits 5..7 of a `StyleByte`, or the scroll brightness):
// 0 white, 1..3 lighter to darker grey, 4 and above black.
QRgb inkColour(int brightness);

// What a background effect (bits 0..4 of a `StyleByte`, or the scroll bar effect) makes of the
// video pixel `under`: 0..3 grey translucent A..D (more opaque from A to D), 4 solid black,
// 5 solid grey, 6 none (the video itself), 7 solid white; indexes 8..31, which the station's
// lists do not offer, are translucent blue (8..15), translucent green (16..23) or none (24..31).
QRgb backgroundOver(QRgb under, int effect);

// Where the scrolling text's left edge is at `atMs` for a text `textWidth` pixels wide: at 0 ms
// the text starts at the left edge of the frame (x 0); it moves left at scrollPixelsPerSecond
// and, once gone past the left edge, comes back in from the right edge (period
// (720 + textWidth) / speed seconds).
int scrollX(int textWidth, int speedIndex, qint64 atMs);
// Speed index 0 (fastest) .. 15 (slowest) of the scroll parameters: 25 x (16 - index) pixels per
// second, 400 down to 25; indexes above 15 count as 15.
int scrollPixelsPerSecond(int speedIndex);

// What the display items and display functions let through.
struct VisibleItems {
  bool scroll = false;
  bool staticItems = false;  // static text and static picture
  bool logo = false;
};
// Nothing while the captions are off (0x19 state 0). Otherwise an item shows when its bit of
// the display item mask is set and the last display function did not switch it off: 9 turns
// the scroll off (8, 10, 16, 17 leave it on), 12 the static items, 14 the logo.
VisibleItems visibleItems(const DeviceState& state);

}  // namespace caption::sim

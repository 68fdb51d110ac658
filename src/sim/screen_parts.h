#pragma once
// Drawing steps of renderScreen, shared between screen.cpp (video, pictures, colours) and
// screen_text.cpp (scrolling and static text). Everything draws onto a 720 x 576 RGB32 frame
// and cuts at its edges.

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include "sim/device_answers.h"
#include "sim/virtual_device.h"

namespace caption::sim::screen_parts {

// Lays the background effect over every pixel of `area` (cut to the frame).
void fillBackground(QImage& frame, const QRect& area, int effect);

// The side of a character cell of the built-in fonts: 48 for font 0 (big), 32 otherwise.
int cellSize(quint8 font);

// Draws one character per cell from (x, y) to the right, in `ink`, without smoothing (every
// pixel a glyph touches is exactly `ink`). Cells past the frame are left out.
void drawCells(QImage& frame, const QString& text, int x, int y, int cell, QRgb ink);

// The number of characters of `text` (code points), each taking one cell.
int cellCount(const QString& text);

// The scrolling text: the received message, or the power-on message while none was received.
// Empty when the device has neither.
QString scrollText(const DeviceState& state, quint8* font);

// The lines of the static text (the byte FF ends a line).
QStringList staticLines(const DeviceState& state);

// The scroll bar and the scrolling text at `atMs`.
void drawScroll(QImage& frame, const DeviceState& state, qint64 atMs);
// The static text with its layout fields.
void drawStaticText(QImage& frame, const DeviceState& state);


}  // namespace caption::sim::screen_parts

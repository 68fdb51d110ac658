#pragma once
// Where the station's secondary windows (the preview, the line monitor, the schedule panel)
// open: beside the windows already open and never over them where the screen has room, the
// whole frame, title bar included, on the screen; and where the operator last put them.

#include <QList>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <optional>

class QWidget;

namespace caption::app {

// The gap left between two windows' frames.
inline constexpr int kWindowGap = 8;

// The frame rectangle for a window that wants a frame of `wanted` and can do with `minimum`,
// inside `free` (a screen's free area), overlapping none of `taken` (the frames of the windows
// open). Tried beside each taken window (right, below, left, above), cut back where another
// window lies; the largest place wins. With no such place: `wanted` (at most `free`) at the
// right of the first taken window, moved onto `free`.
QRect placeBeside(const QRect& free, const QList<QRect>& taken, const QSize& wanted, const QSize& minimum);

// Whether a remembered frame can be used again on `free`: its title bar strip (the top
// `titleHeight` pixels, at least a third of its width) lies on the free area and it is no
// larger than that area.
bool usablePlace(const QRect& free, const QRect& frame, int titleHeight);

// The remembered frames, one line each ("preview=x,y,w,h"), as kept in the settings file.
std::optional<QRect> rememberedPlace(const QString& fileText, const QString& name);
QString withRememberedPlace(const QString& fileText, const QString& name, const QRect& frame);

// Puts a top-level window at `frame` (its frame rectangle): moved by its frame's top left and
// sized by what is left inside the frame. `margins` is the frame's thickness on each side (the
// window's own once it has been shown; another window's before that).
void putFrame(QWidget* window, const QRect& frame, const QMargins& margins);

// The frame thickness of a shown top-level window (none where no window manager draws one).
QMargins frameMargins(const QWidget* window);

}  // namespace caption::app

/*
 * Works out where secondary windows go and turns remembered frames into text and back.
 * placeBeside() builds candidate rectangles around each taken window, using clampTo() to slide
 * them onto the screen and cutAway() to trim them clear of other windows. These steps are plain
 * geometry; only frameMargins() and putFrame() touch a widget. QRect's right() and bottom() are
 * the last pixel inside, which is why 1 is added or subtracted throughout.
 */
#include "app/window_places.h"

#include <QRegularExpression>
#include <QStringList>
#include <QWidget>
#include <algorithm>

namespace caption::app {

namespace {

// Invalid rectangles count as 0, so a default QRect loses to a real place. The product is taken in
// 64 bits so that it cannot overflow int.
qint64 area(const QRect& r) { return r.isValid() ? qint64(r.width()) * r.height() : 0; }

// `c` cut back so that it keeps its distance from `t`: the largest of its parts left of, right
// of, above and below `t` (an empty rectangle when none is left).
QRect cutAway(const QRect& c, const QRect& t) {
  // Growing `t` by the gap makes the test include the distance: with `t` ending at 99 and a gap of
  // 8, a rectangle starting at 108 is left whole and one starting at 107 is cut.
  if (!c.intersects(t.marginsAdded(QMargins(kWindowGap, kWindowGap, kWindowGap, kWindowGap)))) return c;
  // With `t` spanning 100..199 across and `c` 0..299, the left part is 0..91 and the right part
  // 208..299.
  const QRect parts[] = {
      QRect(c.topLeft(), QPoint(std::min(c.right(), t.left() - kWindowGap - 1), c.bottom())),
      QRect(QPoint(std::max(c.left(), t.right() + kWindowGap + 1), c.top()), c.bottomRight()),
      QRect(c.topLeft(), QPoint(c.right(), std::min(c.bottom(), t.top() - kWindowGap - 1))),
      QRect(QPoint(c.left(), std::max(c.top(), t.bottom() + kWindowGap + 1)), c.bottomRight()),
  };
  QRect best;
  for (const QRect& p : parts)
    if (area(p) > area(best)) best = p;
  return best;
}

int clampTo(int value, int low, int highEnd, int length) {  // value..value+length inside low..highEnd
  // The inner max keeps the upper bound from falling below `low`, which std::clamp requires; a
  // length too great for the range then starts at `low`. For 0..1919 and length 400 the last start
  // is 1520.
  return std::clamp(value, low, std::max(low, highEnd + 1 - length));
}

}  // namespace

QRect placeBeside(const QRect& free, const QList<QRect>& taken, const QSize& wanted, const QSize& minimum) {
  const QSize size = wanted.boundedTo(free.size());
  QRect best;
  for (const QRect& t : taken) {
    const int sideY = clampTo(t.top(), free.top(), free.bottom(), size.height());
    const int rowX = clampTo(t.left(), free.left(), free.right(), size.width());
    const QRect tries[] = {
        QRect(QPoint(t.right() + 1 + kWindowGap, sideY), size),
        QRect(QPoint(rowX, t.bottom() + 1 + kWindowGap), size),
        QRect(QPoint(t.left() - kWindowGap - size.width(), sideY), size),
        QRect(QPoint(rowX, t.top() - kWindowGap - size.height()), size),
    };
    for (QRect c : tries) {
      // A candidate that runs off the screen is trimmed, not shifted, so it may end up smaller
      // than `size`.
      c = c.intersected(free);
      // Twice round: a cut for one window may bring another back into view of none.
      for (int round = 0; round < 2 && c.isValid(); ++round)
        for (const QRect& other : taken) c = cutAway(c, other);
      // Tested after all the cuts, since each one can shrink the candidate below the minimum.
      if (!c.isValid() || c.width() < minimum.width() || c.height() < minimum.height()) continue;
      // Strictly larger, so among equal areas the earliest wins: the first taken window, and right
      // before below, left and above.
      if (area(c) > area(best)) best = c;
    }
  }
  if (best.isValid()) return best;
  // Also the ordinary path when nothing is taken: the loop finds no place and the window goes to
  // the top left of `free`. Otherwise this place may overlap taken windows.
  QRect fallback(QPoint(taken.isEmpty() ? free.left() : taken.first().right() + 1 + kWindowGap,
                        taken.isEmpty() ? free.top() : taken.first().top()),
                 size);
  fallback.moveLeft(clampTo(fallback.left(), free.left(), free.right(), fallback.width()));
  fallback.moveTop(clampTo(fallback.top(), free.top(), free.bottom(), fallback.height()));
  return fallback;
}

bool usablePlace(const QRect& free, const QRect& frame, int titleHeight) {
  if (!frame.isValid() || frame.width() > free.width() || frame.height() > free.height()) return false;
  // At least one pixel high, so that a window without a title bar still has a strip to test.
  const QRect title(frame.left(), frame.top(), frame.width(), std::max(1, titleHeight));
  const QRect shown = title.intersected(free);
  // The strip's full height must show, but a third of its width is enough. Multiplying avoids
  // rounding: a frame 400 wide needs 134 pixels, as 133 * 3 is only 399.
  return shown.height() == title.height() && shown.width() * 3 >= frame.width();
}

std::optional<QRect> rememberedPlace(const QString& fileText, const QString& name) {
  // The "=" belongs to the key, so a name does not match a longer one that begins with it.
  const QString key = name + QLatin1Char('=');
  for (const QString& line : fileText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts)) {
    if (!line.startsWith(key)) continue;
    const QStringList numbers = line.mid(key.size()).trimmed().split(QLatin1Char(','));
    // The first line with the key decides; if it is malformed, later lines are not tried.
    if (numbers.size() != 4) return std::nullopt;
    int v[4];
    for (int i = 0; i < 4; ++i) {
      bool ok = false;
      v[i] = numbers[i].trimmed().toInt(&ok);
      if (!ok) return std::nullopt;
    }
    const QRect r(v[0], v[1], v[2], v[3]);
    return r.isValid() ? std::optional<QRect>(r) : std::nullopt;
  }
  return std::nullopt;
}

QString withRememberedPlace(const QString& fileText, const QString& name, const QRect& frame) {
  const QString key = name + QLatin1Char('=');
  QStringList kept;
  // Drops every earlier line of this name and keeps the others in order; blank lines are lost, and
  // the new entry goes last.
  for (const QString& line : fileText.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
    if (!line.startsWith(key)) kept << line;
  kept << key + QStringLiteral("%1,%2,%3,%4").arg(frame.left()).arg(frame.top()).arg(frame.width()).arg(frame.height());
  return kept.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QMargins frameMargins(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                  outer.bottom() - inner.bottom());
}

void putFrame(QWidget* window, const QRect& frame, const QMargins& margins) {
  const QSize inside(frame.width() - margins.left() - margins.right(), frame.height() - margins.top() - margins.bottom());
  // The minimum size wins over the frame asked for, so the window can come out larger than
  // `frame`.
  window->resize(inside.expandedTo(window->minimumSize()));
  window->move(frame.topLeft());  // a window's position is that of its frame
}

}  // namespace caption::app

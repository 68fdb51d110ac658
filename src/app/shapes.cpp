/*
 * Draws two decorative widgets from stored colours: the rounded shape's setters schedule a
 * repaint, while the line is placed through its geometry.
 */
#include "app/shapes.h"

#include <QPainter>

namespace caption::app {

RoundedShape::RoundedShape(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RoundedShape::setBorderColor(const QColor& color) {
  border_ = color;
  update();
}

void RoundedShape::setFillColor(const QColor& color) {
  fill_ = color;
  update();
}

void RoundedShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(border_, 1));
  painter.setBrush(fill_.isValid() ? QBrush(fill_) : QBrush(Qt::NoBrush));
  // The pen is centred on the path, so without this half-pixel inset the border's outer half would
  // be clipped.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  // At most half the shorter side: a widget 11 pixels high has a box of 10, so radius 5.
  const qreal radius = qMin<qreal>(8.0, qMin(box.width(), box.height()) / 2.0);
  painter.drawRoundedRect(box, radius, radius);
}

LineShape::LineShape(const QColor& color, int thickness, QWidget* parent)
    : QWidget(parent), color_(color), thickness_(thickness) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LineShape::setSpan(int x1, int x2, int y) {
  // The ends may come in either order: 50 and 10 give left 10, width 40.
  setGeometry(qMin(x1, x2), y, qAbs(x2 - x1), thickness_);
}

void LineShape::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), color_);
}

}  // namespace caption::app

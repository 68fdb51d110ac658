#pragma once
// Decorations of the main window: a rounded outline (the shapes around the menu groups and
// under the other-functions toggle) and a straight line. They take no input.

#include <QColor>
#include <QWidget>

namespace caption::app {

// A rounded rectangle filling the widget: a 1-pixel border in `border` and, when `fill` is
// valid, that fill inside. Mouse events pass through to what lies beneath.
class RoundedShape : public QWidget {
  Q_OBJECT
 public:
  explicit RoundedShape(QWidget* parent = nullptr);

  void setBorderColor(const QColor& color);
  void setFillColor(const QColor& color);  // an invalid colour: no fill
  QColor borderColor() const { return border_; }
  QColor fillColor() const { return fill_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor border_{Qt::black};
  QColor fill_;
};

// A horizontal line of `thickness` pixels in `color`: a plain widget filled with the colour,
// its height the thickness.
class LineShape : public QWidget {
  Q_OBJECT
 public:
  LineShape(const QColor& color, int thickness, QWidget* parent = nullptr);
  // Places the line from x1 to x2 (pixels of the parent) at height y (its top edge).
  void setSpan(int x1, int x2, int y);
  QColor color() const { return color_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor color_;
  int thickness_;
};

}  // namespace caption::app

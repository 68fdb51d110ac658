#pragma once
// Creating a control at its place: the control's constructor arguments come first, the parent
// last (as Qt's constructors take them); the object name is the control's name.

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QScreen>
#include <QStringList>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <utility>

#include "app/twips.h"

namespace caption::app {

template <class W, class... Args>
W* placed(QWidget* parent, const char* name, const QRect& geometry, Args&&... args) {
  auto* widget = new W(std::forward<Args>(args)..., parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

// A caption before its control, one row (315 twips) high.
inline QLabel* caption(QWidget* parent, int left, int top, int width, const QString& text,
                       Qt::Alignment align = Qt::AlignRight) {
  auto* label = placed<QLabel>(parent, "Caption", rectTw(left, top, width, 315), text);
  label->setAlignment(align | Qt::AlignVCenter);
  return label;
}

// A centred number box, one row high.
inline QLineEdit* numberBox(QWidget* parent, const char* name, int left, int top, int width, const QString& text) {
  auto* box = placed<QLineEdit>(parent, name, rectTw(left, top, width, 315), text);
  box->setAlignment(Qt::AlignCenter);
  return box;
}

// A selector with its entries and the one selected.
inline QComboBox* selector(QWidget* parent, const char* name, const QRect& place, const QStringList& entries,
                           int index) {
  auto* combo = placed<QComboBox>(parent, name, place);
  combo->addItems(entries);
  combo->setCurrentIndex(index);
  return combo;
}

// The editors show LF line breaks; the model keeps the CR LF of the device texts.
inline QString fromEditor(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t;
}
inline QString toEditor(const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return t;
}

// Shows a model value in a box, leaving the box (and its cursor) alone when it already holds it.
inline void showText(QLineEdit* box, const QString& text) {
  if (box->text() != text) box->setText(text);
}

// Sets a window's caption. An empty caption stays empty on screen: the window system is given
// a single space, since Qt would otherwise put the program's name there.
inline void setCaption(QWidget* window, const QString& title) {
  window->setWindowTitle(title);
  if (!title.isEmpty()) return;
  window->winId();  // the native window exists from here on
  if (QWindow* handle = window->windowHandle()) handle->setTitle(QStringLiteral(" "));
}

// Moves a top-level window, frame included, inside the free area of its screen (a window opened
// beside or below the main window would otherwise run past the edge of a small screen).
inline void keepOnScreen(QWidget* window) {
  const QScreen* place = window->screen();
  if (place == nullptr) return;
  const QRect free = place->availableGeometry();
  const QRect frame = window->frameGeometry();
  const int x = std::clamp(frame.left(), free.left(), std::max(free.left(), free.right() + 1 - frame.width()));
  const int y = std::clamp(frame.top(), free.top(), std::max(free.top(), free.bottom() + 1 - frame.height()));
  if (x != frame.left() || y != frame.top()) window->move(x, y);
}

}  // namespace caption::app

#pragma once
// Creating a control at its place: the control's constructor arguments come first, the parent
// last (as Qt's constructors take them); the object name is the control's name.

#include <QRect>
#include <QString>
#include <QWidget>
#include <utility>

namespace caption::app {

template <class W, class... Args>
W* placed(QWidget* parent, const char* name, const QRect& geometry, Args&&... args) {
  auto* widget = new W(std::forward<Args>(args)..., parent);
  widget->setObjectName(QString::fromLatin1(name));
  widget->setGeometry(geometry);
  return widget;
}

}  // namespace caption::app

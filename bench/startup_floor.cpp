// The floor of the station's start-up: the least a Qt program does to show a window in the
// station's look. An application object, the station's style and window font, an empty main
// window of the station's size whose one label draws a Chinese text in that font (so the font
// is really opened, as the station's first screen opens it), shown and closed as
// `caption-station --quit-after-start` shows and closes its window. scripts/measure-startup
// times this program beside the station.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include "app/station_look.h"
#include "app/twips.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  caption::app::useStationLook();
  QMainWindow window;
  window.setFixedSize(caption::app::px(11880), caption::app::px(7450));  // the station's client area
  auto* label = new QLabel(QStringLiteral("多功能彩色滚动字幕机 ⒈⒉⒊"), &window);
  window.setCentralWidget(label);
  window.show();
  if (app.arguments().contains(QStringLiteral("--quit-after-start")))
    QTimer::singleShot(0, &window, [&window] { window.close(); });
  QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
  return QApplication::exec();
}

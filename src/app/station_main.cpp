// caption-station: the operator station. The program directory (data.txt, savefiles, help) is
// the folder of the program, or the one named with --program-dir.

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QTimer>

#include "app/main_window.h"
#include "app/quit_signals.h"
#include "app/station_app.h"
#include "link/clock.h"

// The order of the locals matters: they are destroyed in reverse, so the clock outlives the
// station that was given it, and the application outlives both.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The operator station for caption machines."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("program-dir"),
                    QStringLiteral("The program directory (data.txt, savefiles, help). Default: the program's folder."),
                    QStringLiteral("DIR")});
  parser.addOption({QStringLiteral("preview"),
                    QStringLiteral("Open the live preview of the virtual caption machines (also Ctrl+P in the window).")});
  parser.addOption({QStringLiteral("quit-after-start"),
                    QStringLiteral("Close the window as soon as start-up has shown it (for start-up measurements).")});
  // Ends the program right here after --help or an unknown option, so no window is made in those
  // cases.
  parser.process(app);
  // A relative DIR is resolved against the working directory once, here, so the station is handed
  // an absolute path.
  const QString programDir = parser.isSet(QStringLiteral("program-dir"))
                                 ? QDir(parser.value(QStringLiteral("program-dir"))).absolutePath()
                                 : QCoreApplication::applicationDirPath();

  // Set before the station is built, so that its widgets are created with this font and style
  // already in force.
  caption::app::useStationLook();
  caption::RealClock clock;
  caption::app::StationApp station(programDir, clock);
  caption::app::closeOnQuitSignals(&station.window());
  station.start();
  if (parser.isSet(QStringLiteral("preview"))) station.openPreview();
  // A zero timer fires only once exec() runs the event loop, so the close comes after start() has
  // returned. With the window as context, the call is dropped if the window is gone by then.
  if (parser.isSet(QStringLiteral("quit-after-start")))
    QTimer::singleShot(0, &station.window(), [&station] { station.window().close(); });
  QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
  return QApplication::exec();
}

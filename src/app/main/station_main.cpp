// caption-station: the operator station. The program directory (data.txt, savefiles, help) is
// the one named with --program-dir, else the program's folder in a build, else (installed) the
// user's data folder (station/program_dir.h).

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "app/main/main_window.h"
#include "app/main/quit_signals.h"
#include "app/main/station_app.h"
#include "link/clock.h"
#include "window_model/program_dir.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QGuiApplication::setDesktopFileName(QStringLiteral("caption-station"));
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("The operator station for caption machines."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("program-dir"),
                    QStringLiteral("The program directory (data.txt, savefiles, help). Default: the program's folder; "
                                   "for an installed program ~/.local/share/caption-station."),
                    QStringLiteral("DIR")});
  parser.addOption({QStringLiteral("preview"),
                    QStringLiteral("Open the live preview of the virtual caption machines (also Ctrl+P in the window).")});
  parser.addOption({QStringLiteral("schedule"),
                    QStringLiteral("Open the schedule panel (also Ctrl+T in the window).")});
  parser.addOption({QStringLiteral("quit-after-start"),
                    QStringLiteral("Close the window as soon as start-up has shown it (for start-up measurements).")});
  parser.process(app);
  const QString programDir = caption::programDirectory(parser.value(QStringLiteral("program-dir")));

  caption::app::useStationLook();
  caption::RealClock clock;
  caption::app::StationApp station(programDir, clock);
  caption::app::closeOnQuitSignals(&station.window());
  station.start();
  if (parser.isSet(QStringLiteral("preview"))) station.openPreview();
  if (parser.isSet(QStringLiteral("schedule"))) station.openSchedule();
  if (parser.isSet(QStringLiteral("quit-after-start")))
    QTimer::singleShot(0, &station.window(), [&station] { station.window().close(); });
  QObject::connect(&app, &QApplication::lastWindowClosed, &app, &QApplication::quit);
  return QApplication::exec();
}

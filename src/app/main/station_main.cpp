// caption-station: the operator station. The program directory (data.txt, savefiles, help) is
// the one named with --program-dir, else the program's folder in a build, else (installed) the
// user's data folder (station/program_dir.h).

#include <QApplication>
#include <QCommandLineParser>
#include <QTimer>

#include "app/main/main_window.h"
#include "app/main/quit_signals.h"
#include "app/main/station_app.h"
#include "l10n/language.h"
#include "link/clock.h"
#include "window_model/program_dir.h"

namespace {

// The station's command-line help, translated with the locale.
struct StationText {
  Q_DECLARE_TR_FUNCTIONS(StationText)
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The command line (--help, its errors) speaks the locale's language. The window's own texts
  // are Chinese in every locale, and so are Qt's standard buttons and dialogs beside them.
  caption::l10n::installTranslations(caption::l10n::languageFromEnvironment());
  QGuiApplication::setDesktopFileName(QStringLiteral("caption-station"));
  QCommandLineParser parser;
  parser.setApplicationDescription(StationText::tr("The operator station for caption machines."));
  parser.addHelpOption();
  parser.addOption({QStringLiteral("program-dir"),
                    StationText::tr("The program directory (data.txt, savefiles, help). Default: the program's folder; "
                                    "for an installed program ~/.local/share/caption-station."),
                    QStringLiteral("DIR")});
  parser.addOption({QStringLiteral("preview"),
                    StationText::tr("Open the live preview of the virtual caption machines (also Ctrl+P in the window).")});
  parser.addOption({QStringLiteral("schedule"),
                    StationText::tr("Open the schedule panel (also Ctrl+T in the window).")});
  parser.addOption({QStringLiteral("quit-after-start"),
                    StationText::tr("Close the window as soon as start-up has shown it (for start-up measurements).")});
  parser.process(app);
  caption::app::useStationLanguage();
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
  if (caption::app::quitSignalled()) return 0;  // stopped during the start-up: shut down already
  return QApplication::exec();
}

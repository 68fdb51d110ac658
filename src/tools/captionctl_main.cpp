#include <QCoreApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include <QGuiApplication>
#include <memory>

#include "l10n/language.h"
#include "tools/captionctl.h"
#include "tools/cli_picture_commands.h"

namespace {

QtMessageHandler qtHandler = nullptr;

// Qt warns on every run as root (or wherever the session sets no runtime directory) that
// XDG_RUNTIME_DIR is unset; there is nothing a user of this tool could do about it. Every other
// message goes on as before.
void quietRuntimeDirWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (qtHandler != nullptr) qtHandler(type, context, text);
}

}  // namespace

int main(int argc, char* argv[]) {
  qtHandler = qInstallMessageHandler(quietRuntimeDirWarning);
  // Text drawn in a font needs the GUI application, without a window: the offscreen platform.
  std::unique_ptr<QCoreApplication> app;
  if (caption::needsGuiApplication(argc, argv)) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app = std::make_unique<QGuiApplication>(argc, argv);
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }
  // Help and usage errors in the language of the locale (the station's messages are Chinese).
  caption::l10n::installTranslations(caption::l10n::languageFromEnvironment());
  caption::CliStreams streams;
  streams.interactive = isatty(fileno(stdin)) != 0;
  return caption::runCaptionctl(QCoreApplication::arguments(), streams);
}

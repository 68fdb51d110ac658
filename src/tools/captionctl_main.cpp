#include <QCoreApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include <cstring>
#include <string>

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

#ifdef Q_OS_LINUX
// `captionctl convert` runs as captionctl-convert, which replaces this process with the same
// arguments. It loads a third of captionctl's libraries (no line, network, HTTP service or
// calendar), so the conversion's peak memory is what captionctl holds at start instead of all
// of captionctl with the picture on top. It lies beside captionctl in a build and in
// ../lib/caption-station when installed. When it is missing or cannot be run, the command runs
// here, with the same output.
void handOverConvert(char* argv[]) {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return;
  self[length] = '\0';
  char* slash = std::strrchr(self, '/');
  if (slash == nullptr) return;
  *slash = '\0';
  for (const char* place : {"/captionctl-convert", "/../lib/caption-station/captionctl-convert"}) {
    const std::string path = std::string(self) + place;
    if (access(path.c_str(), X_OK) == 0) execv(path.c_str(), argv);  // returns only when it failed
  }
}
#endif

}  // namespace

int main(int argc, char* argv[]) {
#ifdef Q_OS_LINUX
  // Only the command written first: with global options before it, it runs here.
  if (argc >= 2 && std::strcmp(argv[1], "convert") == 0) handOverConvert(argv);
#endif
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

#include <QCoreApplication>
#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <unistd.h>
#endif

#include "tools/captionctl.h"

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  caption::CliStreams streams;
  streams.interactive = isatty(fileno(stdin)) != 0;
  return caption::runCaptionctl(QCoreApplication::arguments(), streams);
}

#pragma once
// End-to-end helpers: the real captionctl program, and caption-sim serving virtual caption
// machines on a pseudo-terminal.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace caption::testing {

struct CtlResult {
  int exitCode = -1;
  QStringList lines;  // standard output, one entry per line
  QString err;
};

inline CtlResult runCaptionctl(const QStringList& args) {
  QProcess p;
  p.setProgram(QStringLiteral(CAPTIONCTL_PATH));
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  EXPECT_TRUE(p.waitForFinished(60000));
  CtlResult r;
  r.exitCode = p.exitCode();
  r.lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

// caption-sim with the given devices; `path` is its pseudo-terminal, frames() its log so far.
class SimulatorProcess {
 public:
  explicit SimulatorProcess(const QString& devices) {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "e2e";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
    process_.setProgram(QStringLiteral(CAPTION_SIM_PATH));
    process_.setArguments({QStringLiteral("--devices"), devices});
    process_.start();
    EXPECT_TRUE(process_.waitForStarted(5000));
    while (path.isEmpty() && process_.waitForReadyRead(5000))
      if (process_.canReadLine()) path = QString::fromUtf8(process_.readLine()).trimmed();
  }
  ~SimulatorProcess() {
    process_.terminate();
    process_.waitForFinished(3000);
  }
  QStringList frames() {
    process_.waitForReadyRead(200);
    while (process_.canReadLine()) log_.append(QString::fromUtf8(process_.readLine()).trimmed());
    return log_;
  }

  QString path;

 private:
  QProcess process_;
  QStringList log_;
};

}  // namespace caption::testing

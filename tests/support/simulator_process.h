#pragma once
// caption-sim as a process serving virtual caption machines on a pseudo-terminal, for tests
// that need the real program on the far side of a line. Needs CAPTION_SIM_PATH.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>

namespace caption::testing {

// caption-sim with the given devices (and more of its options); `path` is its pseudo-terminal,
// frames() its log so far.
class SimulatorProcess {
 public:
  explicit SimulatorProcess(const QString& devices, const QStringList& options = {}) {
    if (!QCoreApplication::instance()) {
      static int argc = 1;
      static char name[] = "e2e";
      static char* argv[] = {name, nullptr};
      new QCoreApplication(argc, argv);
    }
    process_.setProgram(QStringLiteral(CAPTION_SIM_PATH));
    process_.setArguments(QStringList{QStringLiteral("--devices"), devices} + options);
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

#pragma once
// The station as a process, started as scripts/measure-startup starts it: on the offscreen
// platform, in a program directory of the test's, with a private runtime folder inside it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace caption::testing {

// Writes `bytes` to `path`, making its folder.
inline bool writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Starts the station at `program` on `programDir`; false when it did not start.
inline bool startStation(QProcess& station, const QString& program, const QString& programDir,
                         QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
  const QString runtime = QDir(programDir).filePath(QStringLiteral("run"));
  if (!QDir().mkpath(runtime)) return false;
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  station.setProcessEnvironment(env);
  station.setProgram(program);
  station.setArguments({QStringLiteral("--program-dir"), programDir});
  station.start();
  return station.waitForStarted(5000);
}

}  // namespace caption::testing

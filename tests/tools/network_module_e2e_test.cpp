// The network module as the programs use it: loaded by the first network line and not before,
// so an idle station and a captionctl on the simulated line never map Qt Network; and a program
// without the module fails to open a network line with a message naming the files looked for.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include "e2e_support.h"
#include "station_process.h"

using caption::testing::SimulatorProcess;
using caption::testing::startStation;
using caption::testing::writeFile;

namespace {

// The files mapped into process `pid` (the last column of /proc/PID/maps).
QStringList mappedFiles(qint64 pid) {
  QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
  if (!maps.open(QIODevice::ReadOnly)) return {};
  QStringList files;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() >= 6 && fields[5].startsWith('/')) files.append(QString::fromUtf8(fields[5]));
  }
  return files;
}

bool maps(const QStringList& files, const char* part) {
  for (const QString& f : files)
    if (f.contains(QLatin1String(part))) return true;
  return false;
}

struct Ran {
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::CrashExit;
  QString out;
  QString err;
};

Ran runProgram(const QString& program, const QStringList& args, const QProcessEnvironment& env) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setProgram(program);
  p.setArguments(args);
  p.setStandardInputFile(QProcess::nullDevice());
  p.start();
  EXPECT_TRUE(p.waitForFinished(60000)) << program.toStdString();
  Ran r;
  r.exitCode = p.exitCode();
  r.status = p.exitStatus();
  r.out = QString::fromUtf8(p.readAllStandardOutput());
  r.err = QString::fromUtf8(p.readAllStandardError());
  return r;
}

QProcessEnvironment cEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  return env;
}

}  // namespace

// The idle station (as scripts/measure-startup starts it) on its simulated line maps neither
// the network module nor Qt Network and Kerberos under it; on a network line it maps all three,
// which is what shows that reading its mappings can tell.
TEST(NetworkModuleE2E, TheStationMapsQtNetworkOnlyForANetworkLine) {
  QTcpServer server;  // takes the station's connection without answering
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const struct {
    QByteArray portMap;
    bool network;
  } rows[] = {{"COM1=sim:1,2,3,4\r\n", false},
              {QStringLiteral("COM1=tcp://127.0.0.1:%1\r\n").arg(server.serverPort()).toLatin1(), true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.portMap.toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("savefiles/PORTMAP.TXT")), row.portMap));
    QProcess station;
    ASSERT_TRUE(startStation(station, QStringLiteral(CAPTION_STATION_PATH), dir.path(), cEnvironment()));
    // Started once its start-up wrote the choice of devices; then it opens the saved port.
    const QString started = dir.filePath(QStringLiteral("savefiles/KjSelect.txt"));
    for (int i = 0; i < 600 && !QFile::exists(started) && station.state() == QProcess::Running; ++i)
      QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(started)) << station.readAllStandardError().toStdString();
    // Watched for two seconds of idling (up to ten for the network line to be opened).
    QStringList files;
    for (int i = 0; i < (row.network ? 100 : 20); ++i) {
      files = mappedFiles(station.processId());
      if (maps(files, "libcaption-network.so") && maps(files, "libQt6Network")) break;
      QThread::msleep(100);
    }
    EXPECT_TRUE(maps(files, "libQt6Widgets")) << files.join('\n').toStdString();
    EXPECT_EQ(maps(files, "libcaption-network.so"), row.network);
    EXPECT_EQ(maps(files, "libQt6Network"), row.network);
    EXPECT_EQ(maps(files, "libkrb5"), row.network);
    station.terminate();
    EXPECT_TRUE(station.waitForFinished(10000));
    EXPECT_EQ(station.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(station.exitCode(), 0);
  }
}

// captionctl on the simulated line never loads the network module (it maps Qt Network anyway,
// for its HTTP service); on a tcp:// line the module is what reaches caption-sim's devices.
TEST(NetworkModuleE2E, CaptionctlLoadsTheModuleOnlyForANetworkLine) {
  SimulatorProcess sim(QStringLiteral("1,2"), {QStringLiteral("--tcp"), QStringLiteral("0")});
  ASSERT_TRUE(sim.path.startsWith(QStringLiteral("tcp://127.0.0.1:"))) << sim.path.toStdString();
  const struct {
    QString port;
    bool network;
  } rows[] = {{QStringLiteral("sim:1,2"), false}, {sim.path, true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.port.toStdString());
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = cEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));  // glibc's loader names each file it loads
    const Ran r = runProgram(QStringLiteral(CAPTIONCTL_PATH),
                             {QStringLiteral("--port"), row.port, QStringLiteral("--program-dir"), dir.path(),
                              QStringLiteral("scan"), QStringLiteral("1,2")},
                             env);
    EXPECT_EQ(r.exitCode, 0) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("已连接设备地址码包括：[1]、[2]、"))) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("file=libQt6Core.so.6"))) << "no loader lines";
    EXPECT_EQ(r.err.contains(QStringLiteral("/lib/caption-station/libcaption-network.so")), row.network);
  }
}

// A copy of captionctl in a folder where none of the places it looks holds the module: the
// network line fails to open with "no such port" and the files looked for, and nothing goes to
// the server.
TEST(NetworkModuleE2E, WithoutTheModuleANetworkLineFailsToOpenAndSaysWhy) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString binDir = dir.filePath(QStringLiteral("a/b"));
  ASSERT_TRUE(QDir().mkpath(binDir));
  const QString copy = QDir(binDir).filePath(QStringLiteral("captionctl"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(CAPTIONCTL_PATH), copy));
  QTcpServer server;
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
  const QString port = QStringLiteral("tcp://127.0.0.1:%1").arg(server.serverPort());

  for (const char* command : {"scroll", "scan"}) {
    SCOPED_TRACE(command);
    const QStringList args = QString::fromLatin1(command) == QLatin1String("scroll")
                                 ? QStringList{QStringLiteral("scroll"), QStringLiteral("x")}
                                 : QStringList{QStringLiteral("scan"), QStringLiteral("1")};
    const Ran r = runProgram(copy, QStringList{QStringLiteral("--port"), port, QStringLiteral("--program-dir"),
                                               dir.filePath(QStringLiteral("program"))} + args,
                             cEnvironment());
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.exitCode, 1) << r.out.toStdString() << r.err.toStdString();
    const QString said = r.out + r.err;
    EXPECT_TRUE(said.contains(QStringLiteral("警告！: 该串口不存在！"))) << said.toStdString();
    for (const QString& place : {binDir, dir.filePath(QStringLiteral("a/lib/caption-station")),
                                 dir.filePath(QStringLiteral("lib/caption-station"))})
      EXPECT_TRUE(said.contains(QDir(place).filePath(QStringLiteral("libcaption-network.so")))) << said.toStdString();
  }
  EXPECT_FALSE(server.waitForNewConnection(200));
}

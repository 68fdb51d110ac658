#pragma once
// ser2net (4.x) as a process on 127.0.0.1, in front of a pseudo-terminal: the Ethernet-to-serial
// server of the network line tests. Stopped when the object goes.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

namespace caption::testing {

class Ser2netProcess {
 public:
  enum class Mode { Raw, Rfc2217 };

  // The program, or empty when ser2net is not installed.
  static QString program() {
    QString found = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    if (found.isEmpty())
      found = QStandardPaths::findExecutable(QStringLiteral("ser2net"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
  }

  // Serves `device` at `settings` ("115200n81": the device's rate until a client sets another),
  // with ser2net's default options (a new client is refused while one is connected, or while
  // the last one is still closing) unless `kickOldUser` (a new client replaces the old one).
  Ser2netProcess(Mode mode, const QString& device, const QString& settings, bool kickOldUser = false) {
    port_ = freePort();
    const QString accepter = mode == Mode::Raw ? QStringLiteral("tcp") : QStringLiteral("telnet(rfc2217),tcp");
    const QString config = QDir(dir_.path()).filePath(QStringLiteral("ser2net.yaml"));
    QFile f(config);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("connection: &line\n"
                           "  accepter: %1,127.0.0.1,%2\n"
                           "  connector: serialdev,%3,%4,local\n")
                .arg(accepter)
                .arg(port_)
                .arg(device, settings)
                .toUtf8());
    if (kickOldUser) f.write("  options:\n    kickolduser: true\n");
    f.close();
    process_.setProgram(program());
    process_.setArguments({QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-P"),
                           QDir(dir_.path()).filePath(QStringLiteral("ser2net.pid")), QStringLiteral("-c"), config});
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.start();
    EXPECT_TRUE(process_.waitForStarted(5000));
    ready_ = waitListening();
    EXPECT_TRUE(ready_) << process_.readAll().toStdString();
  }
  ~Ser2netProcess() {
    process_.terminate();
    if (!process_.waitForFinished(3000)) {
      process_.kill();
      process_.waitForFinished(3000);
    }
  }

  QString url(Mode mode) const {
    return (mode == Mode::Raw ? QStringLiteral("tcp://127.0.0.1:%1") : QStringLiteral("rfc2217://127.0.0.1:%1")).arg(port_);
  }
  bool ready() const { return ready_; }

 private:
  static quint16 freePort() {
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
  }
  // Until the port takes connections (the test connection is closed at once).
  bool waitListening() {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000 && process_.state() == QProcess::Running) {
      QTcpSocket s;
      s.connectToHost(QHostAddress::LocalHost, port_);
      if (s.waitForConnected(200)) {
        s.abort();
        QThread::msleep(100);  // ser2net closes the device of that connection
        return true;
      }
      QThread::msleep(50);
    }
    return false;
  }

  QTemporaryDir dir_;
  QProcess process_;
  quint16 port_ = 0;
  bool ready_ = false;
};

}  // namespace caption::testing

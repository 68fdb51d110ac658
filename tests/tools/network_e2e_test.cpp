// Network lines end to end: captionctl over tcp:// and rfc2217:// to caption-sim's virtual
// caption machines, directly (caption-sim --tcp) and through a real Ethernet-to-serial server
// (ser2net on 127.0.0.1 in front of caption-sim's pseudo-terminal).
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTemporaryDir>

#include "e2e_support.h"
#include "ser2net_process.h"

using caption::testing::CtlResult;
using caption::testing::runCaptionctl;
using caption::testing::Ser2netProcess;
using caption::testing::SimulatorProcess;

namespace {

using Mode = Ser2netProcess::Mode;

struct NetworkE2E : ::testing::Test {
  QTemporaryDir programDir;

  QByteArray saved(const QString& name) {
    QFile f(QDir(programDir.path()).filePath(QStringLiteral("savefiles/") + name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  CtlResult run(const QString& port, const QStringList& args) {
    return runCaptionctl(QStringList{QStringLiteral("--port"), port, QStringLiteral("--program-dir"), programDir.path()} +
                         args);
  }
  // The queue send with its delivery check: 1 and 2 answer, 7 is missing.
  void expectScrollDelivered(const QString& port, SimulatorProcess& sim) {
    const CtlResult r = run(port, {"--queue", "1,2,7", "scroll", "你好 net"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("操作完成"),
                                    QStringLiteral("以下为没有发送成功的设备地址码: 7, ")}));
    EXPECT_EQ(sim.frames(), (QStringList{QStringLiteral("0x22 scroll to 255 queue [1,2,7] replace big: 你好 net"),
                                         QStringLiteral("0xD2 delivery query to 1"),
                                         QStringLiteral("0xD2 delivery query to 2"),
                                         QStringLiteral("0xD2 delivery query to 7")}));
  }
  void expectScanFinds(const QString& port) {
    const CtlResult r = run(port, {"scan", "1,2,4"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = r.lines.join('\n');
    EXPECT_TRUE(out.contains(QStringLiteral("您共选择了3个设备\n已连接设备：2个\n未连接设备：1个"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("已连接设备地址码包括：[1]、[2]、"))) << out.toStdString();
  }
};

}  // namespace

TEST_F(NetworkE2E, SimulatorOnTcpTakesAScrollAndAScan) {
  SimulatorProcess sim(QStringLiteral("1,2"), {QStringLiteral("--tcp"), QStringLiteral("0")});
  ASSERT_TRUE(sim.path.startsWith(QStringLiteral("tcp://127.0.0.1:"))) << sim.path.toStdString();
  expectScrollDelivered(sim.path, sim);
  expectScanFinds(sim.path);
}

// caption-sim --tcp serves stations one after another: what a station that died left half sent
// is forgotten, and a second station while one is connected is told the line is busy.
TEST_F(NetworkE2E, SimulatorOnTcpServesOneStationAfterAnother) {
  SimulatorProcess sim(QStringLiteral("1,2"), {QStringLiteral("--tcp"), QStringLiteral("0")});
  const quint16 port = static_cast<quint16>(sim.path.section(QLatin1Char(':'), -1).toUInt());
  ASSERT_NE(port, 0);
  {
    QTcpSocket dying;
    dying.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(dying.waitForConnected(3000));
    dying.write(QByteArray::fromHex("5A5B0122"));  // the start of a scroll frame, never finished
    ASSERT_TRUE(dying.waitForBytesWritten(3000));
    QThread::msleep(100);
    dying.abort();
  }
  QThread::msleep(100);
  expectScanFinds(sim.path);

  QTcpSocket first;
  first.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(first.waitForConnected(3000));
  QThread::msleep(100);  // the simulator takes it
  QTcpSocket second;
  second.connectToHost(QHostAddress::LocalHost, port);
  ASSERT_TRUE(second.waitForConnected(3000));
  QByteArray told;
  QElapsedTimer t;
  t.start();
  while (second.state() == QAbstractSocket::ConnectedState && t.elapsed() < 3000)
    if (second.waitForReadyRead(100)) told += second.readAll();
  told += second.readAll();
  EXPECT_TRUE(told.contains("line busy")) << told.toStdString();
  EXPECT_NE(second.state(), QAbstractSocket::ConnectedState);
  first.disconnectFromHost();
  QThread::msleep(100);
  expectScanFinds(sim.path);  // served once the first station went
}

TEST_F(NetworkE2E, ConnectFailuresAreReportedByNumberText) {
  QTcpServer probe;
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const QString nobody = QStringLiteral("tcp://127.0.0.1:%1").arg(probe.serverPort());
  probe.close();
  CtlResult r = run(nobody, {"scroll", "x"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.lines.value(r.lines.size() - 1),
            QStringLiteral("警告！: 网络串口") + nobody + QStringLiteral("的服务器拒绝连接，请检查地址和端口号！"));
  r = run(QStringLiteral("tcp://no-such-caption-host.invalid:4001"), {"--connect-timeout", "1500", "scroll", "x"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.lines.value(r.lines.size() - 1),
            QStringLiteral("警告！: 找不到网络串口tcp://no-such-caption-host.invalid:4001的服务器主机，请检查主机名！"));
  r = run(nobody, {"--connect-timeout", "50", "scroll", "x"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_TRUE(r.err.contains(QStringLiteral("--connect-timeout"))) << r.err.toStdString();
}

TEST_F(NetworkE2E, AServerThatDropsTheLineIsReportedAndTheNextRunConnectsAgain) {
  // The simulator hangs up after 3 bytes of the scrolling frame; it serves no one after that.
  SimulatorProcess cut(QStringLiteral("1"), {QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--fault"),
                                            QStringLiteral("1:cut:3")});
  ASSERT_TRUE(cut.path.startsWith(QStringLiteral("tcp://")));
  CtlResult r = run(cut.path, {"--address", "1", "scroll", "hello"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.lines.value(r.lines.size() - 1),
            QStringLiteral("警告！: 网络串口") + cut.path + QStringLiteral("的连接被服务器关闭，下次操作时将重新连接。"))
      << r.lines.join('\n').toStdString();

  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--tcp"), QStringLiteral("0")});
  for (int run_ = 0; run_ < 2; ++run_) {  // each run is a connection of its own
    r = run(sim.path, {"--address", "1", "scroll", "again"});
    EXPECT_EQ(r.exitCode, 0) << r.lines.join('\n').toStdString();
  }
}

// ---- through ser2net, once in raw mode and once with RFC 2217 ----

namespace {

struct ThroughSer2net : NetworkE2E, ::testing::WithParamInterface<Mode> {
  void SetUp() override {
    if (Ser2netProcess::program().isEmpty())
      GTEST_SKIP() << "ser2net is not installed (scripts/install-deps installs it); the tests through a real "
                      "Ethernet-to-serial server are skipped";
  }
  // A server in front of the simulator's terminal: `settings` is the device's rate as the server
  // opens it.
  std::unique_ptr<Ser2netProcess> serve(const SimulatorProcess& sim, const QString& settings) {
    return std::make_unique<Ser2netProcess>(GetParam(), sim.path, settings);
  }
};

std::string modeName(const ::testing::TestParamInfo<Mode>& info) {
  return info.param == Mode::Raw ? "raw" : "rfc2217";
}

}  // namespace

TEST_P(ThroughSer2net, ScrollWithDeliveryCheckAndScan) {
  SimulatorProcess sim(QStringLiteral("1,2"));
  const auto server = serve(sim, QStringLiteral("115200n81"));
  ASSERT_TRUE(server->ready());
  expectScrollDelivered(server->url(GetParam()), sim);
  expectScanFinds(server->url(GetParam()));
}

TEST_P(ThroughSer2net, IdentityReadOfADeviceAt9600) {
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--channels"), QStringLiteral("4"), QStringLiteral("--baud"),
                                            QStringLiteral("9600")});
  // A raw server runs at its own setting; over RFC 2217 the station's rate must reach the line.
  const auto server = serve(sim, GetParam() == Mode::Raw ? QStringLiteral("9600n81") : QStringLiteral("115200n81"));
  ASSERT_TRUE(server->ready());
  const CtlResult r = run(server->url(GetParam()), {"--yes", "identity"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString out = r.lines.join('\n');
  for (int channel = 0; channel < 4; ++channel)
    EXPECT_TRUE(out.contains(QStringLiteral("第%1路：成功读出! 版本号V").arg(channel + 1))) << out.toStdString();
  if (GetParam() == Mode::Rfc2217) {
    EXPECT_TRUE(out.contains(QStringLiteral("、波特率9600BPS、地址码4 (十进制)"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("、波特率9600BPS、地址码7 (十进制)")));
    EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("3"));
  }
}

TEST_P(ThroughSer2net, FontDownloadOf51Blocks) {
  const QString fontFile = QDir(programDir.path()).filePath(QStringLiteral("font.bin"));
  {
    QFile font(fontFile);
    ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    QByteArray bytes(51 * 4096, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    ASSERT_EQ(font.write(bytes), bytes.size());
  }
  SimulatorProcess sim(QStringLiteral("1"));
  const auto server = serve(sim, QStringLiteral("115200n81"));
  ASSERT_TRUE(server->ready());
  const CtlResult r = run(server->url(GetParam()), {"font-download", fontFile});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_TRUE(r.lines.contains(QStringLiteral("正在下载字库：第 51/51 块，约剩 0 秒"))) << r.lines.join('\n').toStdString();
  EXPECT_EQ(r.lines.value(r.lines.size() - 1), QStringLiteral("ok: 下载完成"));
}

INSTANTIATE_TEST_SUITE_P(Modes, ThroughSer2net, ::testing::Values(Mode::Raw, Mode::Rfc2217), modeName);

// ---- RFC 2217 only: the line rate on the device's terminal is the one the station asks for ----

namespace {

struct Rfc2217Rates : NetworkE2E {
  void SetUp() override {
    if (Ser2netProcess::program().isEmpty())
      GTEST_SKIP() << "ser2net is not installed (scripts/install-deps installs it); the tests through a real "
                      "Ethernet-to-serial server are skipped";
  }
};

}  // namespace

TEST_F(Rfc2217Rates, TheDeviceHearsTheRateTheStationAskedFor) {
  // The device listens at 19200 only, the server opens its line at 115200: a device hears a
  // frame only when the rate on its terminal is the one the station set over the network.
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--baud"), QStringLiteral("19200")});
  Ser2netProcess server(Mode::Rfc2217, sim.path, QStringLiteral("115200n81"));
  ASSERT_TRUE(server.ready());
  const QString url = server.url(Mode::Rfc2217);
  EXPECT_EQ(run(url, {"--baud", "19200", "scan", "1"}).lines.value(1), QStringLiteral("已连接设备：1个"));
  EXPECT_EQ(run(url, {"--baud", "38400", "scan", "1"}).lines.value(1), QStringLiteral("已连接设备：0个"));
  EXPECT_EQ(run(url, {"--baud", "115200", "scan", "1"}).lines.value(1), QStringLiteral("已连接设备：0个"));
  EXPECT_EQ(run(url, {"--baud", "19200", "scan", "1"}).lines.value(1), QStringLiteral("已连接设备：1个"));
}

// With ser2net's default options each run's connection must be gone before the next is taken,
// and the factory reset's eight rates go over one connection; one run keeps `kickolduser`.
class Rfc2217RateChanges : public Rfc2217Rates, public ::testing::WithParamInterface<bool> {};

TEST_P(Rfc2217RateChanges, BaudChangeAndFactoryResetReachTheDeviceAtEachRate) {
  SimulatorProcess sim(QStringLiteral("1"));
  Ser2netProcess server(Mode::Rfc2217, sim.path, QStringLiteral("115200n81"), GetParam());
  ASSERT_TRUE(server.ready());
  const QString url = server.url(Mode::Rfc2217);
  CtlResult r = run(url, {"--yes", "baud", "3"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("3"));
  EXPECT_EQ(run(url, {"scan", "1"}).lines.value(1), QStringLiteral("已连接设备：1个"));
  EXPECT_EQ(run(url, {"--baud", "115200", "scan", "1"}).lines.value(1), QStringLiteral("已连接设备：0个"));

  r = run(url, {"--yes", "factory", "--clear", "--baud", "4"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("4"));
  EXPECT_EQ(run(url, {"scan", "1"}).lines.value(1), QStringLiteral("已连接设备：1个"));
  const QStringList frames = sim.frames();
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const QString& f) { return f.startsWith("0x15"); }))
      << frames.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Ser2netOptions, Rfc2217RateChanges, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "kickolduser" : "defaults"; });

// The identity read against ser2net's default options: the rate sweep keeps one connection, so
// no reconnect is refused while the last connection is still closing.
TEST_F(Rfc2217Rates, IdentityReadSweepsTheRatesOverOneConnection) {
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--channels"), QStringLiteral("4"), QStringLiteral("--baud"),
                                            QStringLiteral("4800")});
  Ser2netProcess server(Mode::Rfc2217, sim.path, QStringLiteral("115200n81"));
  ASSERT_TRUE(server.ready());
  const CtlResult r = run(server.url(Mode::Rfc2217), {"--yes", "identity"});
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QString out = r.lines.join('\n');
  EXPECT_FALSE(out.contains(QStringLiteral("连接被服务器关闭"))) << out.toStdString();
  for (int channel = 0; channel < 4; ++channel)
    EXPECT_TRUE(out.contains(QStringLiteral("第%1路：成功读出! 版本号V").arg(channel + 1))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("、波特率4800BPS、地址码4 (十进制)"))) << out.toStdString();
  EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("2"));
}

// A raw line: the baud change is refused before anything is sent and BTL.TXT stays as it was.
TEST_F(NetworkE2E, ABaudChangeOnARawLineIsRefusedAndNothingIsStored) {
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--tcp"), QStringLiteral("0")});
  const CtlResult r = run(sim.path, {"--yes", "baud", "5"});
  EXPECT_EQ(r.exitCode, 1);
  const QString out = r.lines.join('\n');
  EXPECT_TRUE(out.contains(QStringLiteral("不能改变波特率"))) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("rfc2217://主机:端口"))) << out.toStdString();
  EXPECT_EQ(saved(QStringLiteral("BTL.TXT")), QByteArray("<missing>"));
  EXPECT_EQ(sim.frames(), QStringList());  // the devices heard nothing
}

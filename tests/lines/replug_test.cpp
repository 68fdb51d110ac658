// Unplugging and replugging under a stable name: a pseudo-terminal behind a symbolic link (as
// /dev/serial/by-id/ names a USB adapter) that is removed and made again for a new terminal.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "lines/named_port.h"
#include "link/link_errors.h"
#include "link/pseudo_terminal.h"

using namespace caption;

namespace {

struct Replug : ::testing::Test {
  void SetUp() override {
    static int argc = 1;
    static char name[] = "lines_replug_tests";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    ASSERT_TRUE(dir.isValid());
    link = QDir(dir.path()).filePath(QStringLiteral("usb-caption-adapter-if00-port0"));
  }
  // The stable name now leads to `pty` (or nowhere when it is null).
  void plug(const PseudoTerminal* pty) {
    QFile::remove(link);
    if (pty != nullptr) {
      ASSERT_TRUE(QFile::link(pty->slavePath(), link));
    }
  }

  QTemporaryDir dir;
  QString link;
  RealClock clock;
  QList<int> states;  // every change of the line state, in order
};

}  // namespace

TEST_F(Replug, AnUnpluggedPortIsReportedAndUsedAgainWhenItIsBack) {
  PseudoTerminal first;
  ASSERT_TRUE(first.open());
  plug(&first);
  NamedPort port(clock);
  port.onLineState = [this](int state) { states.append(state); };
  port.setPortName(link);
  ASSERT_EQ(port.open(), kLinkOk);
  ASSERT_EQ(port.write("a"), kLinkOk);
  port.close();

  plug(nullptr);  // pulled out: the name is gone
  first.close();
  EXPECT_EQ(port.open(), 8106);
  EXPECT_EQ(port.lineState(), 8106);
  EXPECT_EQ(port.open(), 8106);  // still out: no new report

  PseudoTerminal second;  // plugged in again, as a new terminal behind the same name
  ASSERT_TRUE(second.open());
  plug(&second);
  ASSERT_EQ(port.open(), kLinkOk);
  EXPECT_EQ(port.lineState(), kLinkOk);
  ASSERT_EQ(port.write("hello"), kLinkOk);
  port.close();
  QByteArray got;
  for (int i = 0; i < 50 && got.size() < 5; ++i)
    if (second.waitReadable(20)) got += second.readAvailable();
  EXPECT_EQ(got, QByteArray("hello"));
  EXPECT_EQ(states, (QList<int>{8106, kLinkOk}));
}

TEST_F(Replug, APortPulledWhileOpenIsLostAndComesBack) {
  PseudoTerminal first;
  ASSERT_TRUE(first.open());
  plug(&first);
  NamedPort port(clock);
  port.onLineState = [this](int state) { states.append(state); };
  port.setPortName(link);
  ASSERT_EQ(port.open(), kLinkOk);
  first.close();  // the far end goes while the port is open
  int error = kLinkOk;
  for (int i = 0; i < 100 && error == kLinkOk; ++i) {
    error = port.write(QByteArray(64, 'x'));
    if (error == kLinkOk) port.bytesAvailable();
  }
  EXPECT_EQ(error, 8101);
  EXPECT_EQ(port.lineState(), 8101);
  port.close();

  PseudoTerminal second;
  ASSERT_TRUE(second.open());
  plug(&second);
  EXPECT_EQ(port.open(), kLinkOk);
  EXPECT_EQ(port.lineState(), kLinkOk);
  port.close();
  EXPECT_EQ(states, (QList<int>{8101, kLinkOk}));
}

TEST_F(Replug, ANameNeverOpenedIsNoSuchPortAndChoosingAgainStartsAfresh) {
  NamedPort port(clock);
  port.onLineState = [this](int state) { states.append(state); };
  port.setPortName(link);  // nothing there yet
  EXPECT_EQ(port.open(), 8002);

  PseudoTerminal pty;
  ASSERT_TRUE(pty.open());
  plug(&pty);
  ASSERT_EQ(port.open(), kLinkOk);
  port.close();
  plug(nullptr);
  port.setPortName(link);  // the operator picks the port again: a missing port is "no such port"
  EXPECT_EQ(port.open(), 8002);
  EXPECT_EQ(states, (QList<int>{8002, kLinkOk, 8002}));
}

TEST_F(Replug, TheBackendFollowsTheKindOfName) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.open());
  NamedPort port(clock);
  port.setBaudRate(9600);
  port.setConnectTimeoutMs(500);
  // Nothing listens at port 1 of the loopback: only the network backend says "refused".
  const struct {
    QString name;
    int error;
  } rows[] = {
      {pty.slavePath(), kLinkOk},
      {QStringLiteral("tcp://127.0.0.1:1"), 8102},
      {QStringLiteral("rfc2217://127.0.0.1:1"), 8102},
      {QStringLiteral("tcp://127.0.0.1"), 8002},
      {QStringLiteral("sim:4"), kLinkOk},
      {pty.slavePath(), kLinkOk},
  };
  for (const auto& row : rows) {
    port.setPortName(row.name);
    EXPECT_EQ(port.open(), row.error) << row.name.toStdString();
    EXPECT_EQ(port.baudRate(), 9600) << row.name.toStdString();
    port.close();
  }
}

TEST_F(Replug, APlainDevicePathThatVanishesIsNoSuchPort) {
  // Without a stable name nothing says the device will come back as the same one.
  auto pty = std::make_unique<PseudoTerminal>();
  ASSERT_TRUE(pty->open());
  const QString path = pty->slavePath();
  NamedPort port(clock);
  port.setPortName(path);
  ASSERT_EQ(port.open(), kLinkOk);
  port.close();
  pty.reset();  // the slave path goes with the master
  if (QFile::exists(path)) GTEST_SKIP() << "another program took the terminal number at once";
  EXPECT_EQ(port.open(), 8002);
}

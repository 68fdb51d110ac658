// The real port backend on pseudo-terminals: open failures and their messages, rates seen by the
// far side, bytes both ways without an event loop, a far end that vanishes.
#include <cstdlib>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <thread>

#include "support/recording_operator.h"
#include "link/device_link.h"
#include "link/pseudo_terminal.h"
#include "link/qt_serial_port.h"
#include "pty_test_support.h"

using namespace caption;
using caption::testing::RecordingOperator;
using caption::testing::ensureCoreApp;
using caption::testing::pollUntil;

namespace {

// While alive, the process acts as the unprivileged user "nobody" (root would pass every
// permission check). Does nothing for a process that is not root.
class ActAsNobody {
 public:
  static constexpr uid_t kNobody = 65534;
  ActAsNobody() {
    if (::geteuid() != 0) return;
    active_ = ::setegid(kNobody) == 0 && ::seteuid(kNobody) == 0;
    // Back to root's group when only the first step worked (a failure here leaves the test's
    // permission checks to say so).
    if (!active_ && ::setegid(0) != 0) active_ = false;
  }
  ~ActAsNobody() {
    if (active_) {
      const bool back = ::seteuid(0) == 0 && ::setegid(0) == 0;
      if (!back) std::abort();  // the tests after this one would run as nobody
    }
  }
  ActAsNobody(const ActAsNobody&) = delete;
  ActAsNobody& operator=(const ActAsNobody&) = delete;
  // True when permission checks now apply to this process.
  bool checked() const { return active_ || ::geteuid() != 0; }

 private:
  bool active_ = false;
};

QString makeFile(const QTemporaryDir& dir, const char* name, mode_t mode) {
  const QString path = dir.filePath(QString::fromLatin1(name));
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write("not a tty");
  f.close();
  ::chmod(path.toLocal8Bit().constData(), mode);
  return path;
}

enum class Situation {
  Missing,
  EmptyName,
  HeldByOtherPort,
  HeldExclusively,
  NoPermission,
  NotATerminal,
};

struct OpenFailureRow {
  const char* name;
  Situation situation;
  int number;
  QString text;  // the box text, with the selector's entry "COM3"
};

void PrintTo(const OpenFailureRow& row, std::ostream* os) { *os << row.name; }

class OpenFailure : public ::testing::TestWithParam<OpenFailureRow> {
 protected:
  void SetUp() override {
    ensureCoreApp();
    ASSERT_TRUE(dir.isValid());
    // Others may pass through the folder (the permission row runs as another user).
    ::chmod(dir.path().toLocal8Bit().constData(), 0755);
  }
  void TearDown() override {
    if (rawHolder >= 0) ::close(rawHolder);
  }
  // Makes the situation of the row; `path` gets the name to open.
  void prepare(Situation situation, QString* path) {
    switch (situation) {
      case Situation::Missing:
        *path = dir.filePath(QStringLiteral("no-such-tty"));
        break;
      case Situation::EmptyName:
        break;
      case Situation::HeldByOtherPort:
        ASSERT_TRUE(pty.open()) << qPrintable(pty.errorString());
        *path = pty.slavePath();
        holder.setPortName(*path);
        ASSERT_EQ(holder.open(), 0);
        break;
      case Situation::HeldExclusively:  // a program that opens with TIOCEXCL and leaves no lock file
        ASSERT_TRUE(pty.open()) << qPrintable(pty.errorString());
        *path = pty.slavePath();
        rawHolder = ::open(path->toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(rawHolder, 0);
        ASSERT_EQ(::ioctl(rawHolder, TIOCEXCL), 0);
        // The station's user may use the device (root, who ignores TIOCEXCL, acts as nobody).
        if (::geteuid() == 0) {
          ASSERT_EQ(::chown(path->toLocal8Bit().constData(), ActAsNobody::kNobody, 0), 0);
        }
        break;
      case Situation::NoPermission:
        *path = makeFile(dir, "locked-tty", ::geteuid() == 0 ? 0600 : 0000);
        break;
      case Situation::NotATerminal:
        *path = makeFile(dir, "plain-file", 0666);
        break;
    }
  }
  QTemporaryDir dir;
  PseudoTerminal pty;
  QtSerialPort holder;
  int rawHolder = -1;  // another program's plain descriptor
};

}  // namespace

TEST_P(OpenFailure, ReportsTheNumberUnderWarningAndLeavesThePortClosed) {
  const OpenFailureRow& row = GetParam();
  QString path;
  ASSERT_NO_FATAL_FAILURE(prepare(row.situation, &path));

  QtSerialPort port;
  port.setPortName(path);
  RealClock clock;
  RecordingOperator op(&clock);
  DeviceLink link(port, clock, op);
  link.setEntryName(QStringLiteral("COM3"));
  int selectorResets = 0;
  op.beforeAsk = [&](const Message& m) {
    if (m.linkError == 8002) ++selectorResets;
  };

  int number = 0;
  if (row.situation == Situation::NoPermission || row.situation == Situation::HeldExclusively) {
    ActAsNobody nobody;
    if (!nobody.checked())
      GTEST_SKIP() << "running as root, which ignores file permissions and exclusive opens, "
                      "and the effective user cannot be changed to nobody";
    number = link.TryOpenLink();
  } else {
    number = link.TryOpenLink();
  }

  EXPECT_EQ(number, row.number);
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.fault(), 0);
  EXPECT_EQ(port.write(QByteArray("\x5A", 1)), 8018);
  ASSERT_EQ(op.messages.size(), 1);
  const Message& box = op.messages[0].message;
  EXPECT_EQ(box.text, row.text);
  EXPECT_EQ(box.title, QStringLiteral("警告！"));
  EXPECT_EQ(box.icon, Icon::Error);
  EXPECT_EQ(box.buttons, Buttons::Ok);
  EXPECT_EQ(box.linkError, row.number);
  EXPECT_EQ(selectorResets, row.number == 8002 ? 1 : 0);
  if (row.situation == Situation::HeldByOtherPort) {
    EXPECT_TRUE(holder.isOpen());  // the holder keeps it
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, OpenFailure,
    ::testing::Values(
        OpenFailureRow{"missing_path", Situation::Missing, 8002, QStringLiteral("该串口不存在！")},
        OpenFailureRow{"empty_name", Situation::EmptyName, 8002, QStringLiteral("该串口不存在！")},
        OpenFailureRow{"held_by_another_port", Situation::HeldByOtherPort, 8005,
                       QStringLiteral("串口COM3已被其它程序占用")},
        OpenFailureRow{"held_exclusively_by_another_program", Situation::HeldExclusively, 8005,
                       QStringLiteral("串口COM3已被其它程序占用")},
        OpenFailureRow{"no_permission", Situation::NoPermission, 8100,
                       QStringLiteral("没有权限打开串口COM3。请让管理员把当前用户加入 dialout 组"
                                      "（sudo usermod -aG dialout 用户名），重新登录后再试。")},
        OpenFailureRow{"not_a_terminal", Situation::NotATerminal, 8006,
                       QStringLiteral("The device identifier is invalid or unsupported")}),
    [](const auto& p) { return std::string(p.param.name); });

namespace {

class PtyPort : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureCoreApp();
    ASSERT_TRUE(pty.open()) << qPrintable(pty.errorString());
    port.setPortName(pty.slavePath());
  }
  PseudoTerminal pty;
  QtSerialPort port;
};

}  // namespace

TEST_F(PtyPort, HeldPortOpensOnceTheHolderClosesIt) {
  QtSerialPort holder;
  holder.setPortName(pty.slavePath());
  ASSERT_EQ(holder.open(), 0);
  EXPECT_EQ(port.open(), 8005);
  holder.close();
  EXPECT_EQ(port.open(), 0);
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.open(), 8000);  // already open
}

TEST_F(PtyPort, FarSideSeesEveryRateOfTheList) {
  for (const qint32 rate : {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200}) {
    port.setBaudRate(rate);
    ASSERT_EQ(port.open(), 0) << rate;
    EXPECT_EQ(pty.baudRate(), rate);
    port.close();
  }
  port.setBaudRate(9600);
  ASSERT_EQ(port.open(), 0);
  port.setBaudRate(115200);  // on the open port, at once
  EXPECT_EQ(pty.baudRate(), 115200);
  EXPECT_EQ(port.baudRate(), 115200);
}

TEST_F(PtyPort, BytesTravelBothWaysWithoutAnEventLoop) {
  ASSERT_EQ(port.open(), 0);
  const QByteArray out("\x5A\x5B\x00\xFF\x0D\x0A\x11\x13", 8);  // line-control bytes pass raw
  ASSERT_EQ(port.write(out), 0);
  ASSERT_TRUE(pty.waitReadable(500)) << "write() left the bytes in the program";
  QByteArray got;
  ASSERT_TRUE(pollUntil([&] { return (got += pty.readAvailable()).size() >= out.size(); }, 500));
  EXPECT_EQ(got, out);

  const QByteArray in("\x00\x0A\xFF", 3);
  ASSERT_EQ(pty.write(in), 3);
  ASSERT_TRUE(pollUntil([&] { return port.bytesAvailable() == 3; }, 500));
  EXPECT_EQ(port.takeAll(), in);
  EXPECT_EQ(port.bytesAvailable(), 0);
  EXPECT_EQ(port.bytesToWrite(), 0);
}

TEST_F(PtyPort, DiscardDropsOnlyWhatWaited) {
  ASSERT_EQ(port.open(), 0);
  ASSERT_EQ(pty.write(QByteArray("ab")), 2);
  ASSERT_TRUE(pollUntil([&] { return port.bytesAvailable() == 2; }, 500));
  port.discardInput();
  EXPECT_EQ(port.bytesAvailable(), 0);
  ASSERT_EQ(pty.write(QByteArray("c")), 1);
  ASSERT_TRUE(pollUntil([&] { return port.bytesAvailable() == 1; }, 500));
  EXPECT_EQ(port.takeAll(), QByteArray("c"));
}

TEST_F(PtyPort, OpeningDropsInputFromBefore) {
  ASSERT_EQ(port.open(), 0);
  ASSERT_EQ(pty.write(QByteArray("old")), 3);
  ASSERT_TRUE(pollUntil([&] { return port.bytesAvailable() == 3; }, 500));
  port.close();
  ASSERT_EQ(port.open(), 0);
  ASSERT_EQ(pty.write(QByteArray("new")), 3);
  ASSERT_TRUE(pollUntil([&] { return port.bytesAvailable() >= 3; }, 500));
  EXPECT_EQ(port.takeAll(), QByteArray("new"));
}

TEST_F(PtyPort, CloseHandsOverBytesStillQueuedWhileTheyLeave) {
  ASSERT_EQ(port.open(), 0);
  // More than the pseudo-terminal buffers (about 14 KiB here): the rest waits in the program.
  const QByteArray big(64 * 1024, '\x5A');
  ASSERT_EQ(port.write(big), 0);
  EXPECT_GT(port.bytesToWrite(), 0);
  qsizetype received = 0;
  std::thread farSide([&] {
    while (received < big.size() && pty.waitReadable(500)) received += pty.readAvailable().size();
  });
  port.close();
  farSide.join();
  EXPECT_EQ(received, big.size());
}

TEST_F(PtyPort, CloseGivesUpOnBytesThatCannotLeave) {
  ASSERT_EQ(port.open(), 0);
  ASSERT_EQ(port.write(QByteArray(64 * 1024, '\x5A')), 0);  // nobody reads the far side
  QElapsedTimer t;
  t.start();
  port.close();
  EXPECT_FALSE(port.isOpen());
  EXPECT_GE(t.elapsed(), QtSerialPort::kDrainStallMs - 50);
  EXPECT_LT(t.elapsed(), QtSerialPort::kDrainStallMs + 500);
}

TEST_F(PtyPort, ClosedPortRefusesWritesAndHoldsNothing) {
  EXPECT_EQ(port.write(QByteArray("x")), 8018);
  ASSERT_EQ(port.open(), 0);
  port.close();
  port.close();  // closing a closed port does nothing
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.write(QByteArray("x")), 8018);
  EXPECT_EQ(port.bytesToWrite(), 0);
  EXPECT_EQ(port.bytesAvailable(), 0);
  EXPECT_TRUE(port.takeAll().isEmpty());
  EXPECT_EQ(port.fault(), 0);
}

TEST_F(PtyPort, VanishedFarEndFailsEveryCallFastUntilClosed) {
  ASSERT_EQ(port.open(), 0);
  const QString path = pty.slavePath();
  pty.close();
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(port.write(QByteArray(64, 'x')), 8101);
  EXPECT_EQ(port.fault(), 8101);
  EXPECT_TRUE(port.isOpen());  // broken, not closed: the link closes it at the end
  EXPECT_EQ(port.write(QByteArray("y")), 8101);
  EXPECT_EQ(port.bytesAvailable(), 0);
  EXPECT_EQ(port.bytesToWrite(), 0);
  EXPECT_TRUE(port.takeAll().isEmpty());
  port.discardInput();
  port.setBaudRate(9600);
  EXPECT_EQ(port.fault(), 8101);
  EXPECT_LT(t.elapsed(), 100);
  port.close();
  EXPECT_FALSE(port.isOpen());
  EXPECT_EQ(port.fault(), 0);
  port.setPortName(path);
  EXPECT_EQ(port.open(), 8002);  // the slave path went with the master
}

TEST_F(PtyPort, VanishSeenByAReadAlone) {
  ASSERT_EQ(port.open(), 0);
  pty.close();
  EXPECT_EQ(port.bytesAvailable(), 0);
  EXPECT_EQ(port.fault(), 8101);
  EXPECT_EQ(port.write(QByteArray("x")), 8101);
}

// The per-port lock: a second holder is refused with a message naming the port and the
// holder, other ports stay free, and the lock is free again once released. The lock goes by the
// port's identity, and the kernel lets go of it when its holder dies, for every user.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <optional>

#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "schedule/port_lock.h"

namespace caption::schedule {
namespace {

TEST(PortLock, OneHolderPerPort) {
  QTemporaryDir dir;
  PortLock first(QStringLiteral("/dev/ttyUSB0"), dir.path());
  PortLock second(QStringLiteral("/dev/ttyUSB0"), dir.path());
  PortLock other(QStringLiteral("/dev/ttyUSB1"), dir.path());
  ASSERT_TRUE(first.tryLock());
  EXPECT_FALSE(second.tryLock());
  const QString why = second.refusal();
  EXPECT_TRUE(why.startsWith(QStringLiteral("端口 /dev/ttyUSB0 正由另一个程序使用(进程 %1").arg(QCoreApplication::applicationPid())))
      << why.toStdString();
  EXPECT_TRUE(why.endsWith(QStringLiteral("，请先关闭它再试")));
  EXPECT_TRUE(other.tryLock());
  first.unlock();
  EXPECT_TRUE(second.tryLock());
}

TEST(PortLock, LockLeftByADeadProcessIsTakenOver) {
  QTemporaryDir dir;
  PortLock lock(QStringLiteral("COM3"), dir.path());
  QFile stale(lock.lockPath());
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.write("999999999\ncaptionctl\n" + QSysInfo::machineHostName().toUtf8() + "\n");  // no such process
  stale.close();
  EXPECT_TRUE(lock.tryLock());
}

TEST(PortLock, FileNamesKeepPortsApart) {
  const QString a = PortLock::fileNameFor(QStringLiteral("tcp://10.0.0.1:4001"));
  const QString b = PortLock::fileNameFor(QStringLiteral("tcp://10.0.0.1_4001"));
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.contains(QLatin1Char('/')));
  EXPECT_FALSE(a.contains(QLatin1Char(':')));
}

// Claims of this process nest; another holder is refused until the last claim is released.
TEST(PortLock, ClaimsNestAndLetGoWithTheLast) {
  QTemporaryDir dir;
  qputenv("CAPTION_LOCK_DIR", dir.path().toUtf8());
  const QString port = QStringLiteral("/dev/ttyS7");
  ASSERT_EQ(claimPort(port).toStdString(), "");
  ASSERT_EQ(claimPort(port).toStdString(), "");
  PortLock other(port);
  EXPECT_FALSE(other.tryLock());
  releasePort(port);
  EXPECT_FALSE(other.tryLock());
  releasePort(port);
  EXPECT_TRUE(other.tryLock());
  EXPECT_FALSE(claimPort(port).isEmpty());  // now the other holder has it
  other.unlock();
  EXPECT_EQ(claimPort(QStringLiteral("sim:1,2")).toStdString(), "");  // never locked
  PortLock sim(QStringLiteral("sim:1,2"));
  EXPECT_TRUE(sim.tryLock());
  qunsetenv("CAPTION_LOCK_DIR");
}

TEST(PortLock, OneScheduleServicePerPort) {
  QTemporaryDir dir;
  PortLock service(QStringLiteral("COM1"), dir.path(), QStringLiteral("schedule"));
  PortLock second(QStringLiteral("COM1"), dir.path(), QStringLiteral("schedule"));
  PortLock sends(QStringLiteral("COM1"), dir.path());
  ASSERT_TRUE(service.tryLock());
  EXPECT_FALSE(second.tryLock());
  EXPECT_EQ(second.refusal(), QStringLiteral("端口 COM1 已有定时服务在运行(进程 %1)，不能再启动一个").arg(QCoreApplication::applicationPid()));
  EXPECT_TRUE(sends.tryLock());  // the service's runs claim the port itself, one at a time
}

// Different spellings of one port share its lock; other ports do not.
TEST(PortLock, GoesByIdentityNotSpelling) {
  QTemporaryDir dir;
  const QString device = dir.filePath(QStringLiteral("ttyFAKE0"));
  QFile made(device);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  const QString byId = dir.filePath(QStringLiteral("usb-Adapter_1234-if00-port0"));
  ASSERT_TRUE(QFile::link(device, byId));
  struct Case {
    QString held;
    QString other;
    bool same;
  };
  const Case cases[] = {
      {device, byId, true},
      {byId, device, true},
      {QStringLiteral("tcp://localhost:4001"), QStringLiteral("tcp://127.0.0.1:4001"), true},
      {QStringLiteral("tcp://127.0.0.1:4001"), QStringLiteral("RFC2217://127.0.0.1:4001?connect-timeout=500"), true},
      {QStringLiteral("tcp://127.0.0.1:4001"), QStringLiteral("tcp://127.0.0.1:4002"), false},
      {QStringLiteral("tcp://127.0.0.1:4001"), QStringLiteral("tcp://127.0.0.2:4001"), false},
      {device, dir.filePath(QStringLiteral("ttyFAKE1")), false},
  };
  QTemporaryDir locks;
  for (const Case& c : cases) {
    PortLock first(c.held, locks.path());
    PortLock second(c.other, locks.path());
    ASSERT_TRUE(first.tryLock()) << c.held.toStdString();
    EXPECT_EQ(second.tryLock(), !c.same) << c.held.toStdString() << " / " << c.other.toStdString();
    if (c.same) {
      EXPECT_TRUE(second.refusal().startsWith(QStringLiteral("端口 ") + c.other)) << second.refusal().toStdString();
    }
  }
}

TEST(PortLock, ClaimsOfOnePortUnderTwoNamesNest) {
  QTemporaryDir dir;
  qputenv("CAPTION_LOCK_DIR", dir.path().toUtf8());
  ASSERT_EQ(claimPort(QStringLiteral("tcp://localhost:4011")).toStdString(), "");
  ASSERT_EQ(claimPort(QStringLiteral("rfc2217://127.0.0.1:4011")).toStdString(), "");
  PortLock other(QStringLiteral("tcp://127.0.0.1:4011"));
  releasePort(QStringLiteral("tcp://localhost:4011"));
  EXPECT_FALSE(other.tryLock());
  releasePort(QStringLiteral("rfc2217://127.0.0.1:4011"));
  EXPECT_TRUE(other.tryLock());
  other.unlock();
  EXPECT_EQ(claimPort(QStringLiteral("SIM:1,2")).toStdString(), "");  // a simulated line, in any case
  EXPECT_TRUE(isSimulatedPortName(QStringLiteral("Sim:3")));
  EXPECT_FALSE(isSimulatedPortName(QStringLiteral("/dev/simcard")));
  qunsetenv("CAPTION_LOCK_DIR");
}

// Starts the holder program, as `uid` when given, and waits for its first line.
struct Holder {
  QProcess process;
  bool start(const QString& mode, const QString& port, const QString& dir, std::optional<uid_t> uid = {},
             gid_t gid = 0) {
    if (uid) {
      const uid_t u = *uid;
      process.setChildProcessModifier([u, gid] {
        if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(u) != 0) _exit(99);
      });
    }
    process.start(QStringLiteral(PORT_LOCK_HOLDER_PATH), {mode, port, dir});
    return process.waitForStarted(5000);
  }
  QString firstLine() {
    QElapsedTimer since;
    since.start();
    while (!process.canReadLine() && since.elapsed() < 10000 && process.state() != QProcess::NotRunning)
      process.waitForReadyRead(100);
    return QString::fromUtf8(process.readLine()).trimmed();
  }
  ~Holder() {
    if (process.state() != QProcess::NotRunning) {
      process.kill();
      process.waitForFinished(5000);
    }
  }
};

// A holder killed with SIGKILL (no handler runs) leaves no lock: the kernel let go of it.
TEST(PortLock, KilledHolderLeavesNoLock) {
  QTemporaryDir dir;
  const QString port = QStringLiteral("/dev/ttyS9");
  Holder holder;
  ASSERT_TRUE(holder.start(QStringLiteral("hold"), port, dir.path()));
  ASSERT_EQ(holder.firstLine().toStdString(), "held");
  PortLock mine(port, dir.path());
  EXPECT_FALSE(mine.tryLock());
  EXPECT_TRUE(mine.refusal().startsWith(QStringLiteral("端口 /dev/ttyS9 正由另一个程序使用(进程 %1 ").arg(holder.process.processId())))
      << mine.refusal().toStdString();
  ASSERT_EQ(::kill(static_cast<pid_t>(holder.process.processId()), SIGKILL), 0);
  ASSERT_TRUE(holder.process.waitForFinished(5000));
  EXPECT_TRUE(QFile::exists(mine.lockPath()));  // the file stays, and blocks nobody
  EXPECT_TRUE(mine.tryLock());
}

// root's holder is killed; an unprivileged user then takes the port, also when the lock file
// was left writable by root only.
TEST(PortLock, AnotherUserTakesThePortAfterTheHolderWasKilled) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: runs the second program as the user nobody";
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user nobody on this system";
  if (access(PORT_LOCK_HOLDER_PATH, X_OK) != 0) GTEST_SKIP() << "the holder program cannot be run";
  QTemporaryDir dir(QStringLiteral("/tmp/caption-lock-XXXXXX"));
  ASSERT_TRUE(dir.isValid());
  ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);  // like /run/lock
  for (const bool rootOnlyFile : {false, true}) {
    const QString port = rootOnlyFile ? QStringLiteral("tcp://127.0.0.1:4021") : QStringLiteral("/dev/ttyS8");
    Holder root;
    ASSERT_TRUE(root.start(QStringLiteral("hold"), port, dir.path()));
    ASSERT_EQ(root.firstLine().toStdString(), "held");
    const QString lockPath = PortLock(port, dir.path()).lockPath();
    if (rootOnlyFile) {
      ASSERT_EQ(chmod(QFile::encodeName(lockPath).constData(), 0644), 0);
    }
    {
      Holder refused;  // while root holds it, the user is refused and told who holds it
      ASSERT_TRUE(refused.start(QStringLiteral("try"), port, dir.path(), nobody->pw_uid, nobody->pw_gid));
      EXPECT_TRUE(refused.firstLine().contains(QStringLiteral("(进程 %1 ").arg(root.process.processId())));
      ASSERT_TRUE(refused.process.waitForFinished(10000));
      EXPECT_EQ(refused.process.exitCode(), 1);
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(root.process.processId()), SIGKILL), 0);
    ASSERT_TRUE(root.process.waitForFinished(5000));
    Holder user;
    ASSERT_TRUE(user.start(QStringLiteral("try"), port, dir.path(), nobody->pw_uid, nobody->pw_gid));
    EXPECT_EQ(user.firstLine().toStdString(), "locked") << (rootOnlyFile ? "root-only file" : "shared file");
    ASSERT_TRUE(user.process.waitForFinished(10000));
    EXPECT_EQ(user.process.exitCode(), 0);
  }
}

}  // namespace
}  // namespace caption::schedule

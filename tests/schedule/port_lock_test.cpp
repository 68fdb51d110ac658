// The per-port lock: a second holder is refused with a message naming the port and the
// holder, other ports stay free, and the lock is free again once released.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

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

}  // namespace
}  // namespace caption::schedule

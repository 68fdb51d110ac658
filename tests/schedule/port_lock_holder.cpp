// A program that takes a port lock, for the tests of locks across processes and users.
//   port_lock_holder hold PORT DIR   takes the lock, prints "held", keeps it up to 60 s
//   port_lock_holder try PORT DIR    prints "locked" and exits 0, or the refusal and exits 1
#include <QCoreApplication>
#include <QThread>
#include <cstdio>

#include "schedule/port_lock.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() != 4) return 2;
  caption::schedule::PortLock lock(args[2], args[3]);
  if (!lock.tryLock()) {
    std::printf("%s\n", lock.refusal().toUtf8().constData());
    return 1;
  }
  std::printf(args[1] == QLatin1String("hold") ? "held\n" : "locked\n");
  std::fflush(stdout);
  if (args[1] == QLatin1String("hold"))
    for (int i = 0; i < 600; ++i) QThread::msleep(100);  // the test kills it long before
  return 0;
}

/*
 * Real time counted from construction on the steady clock, so setting the system's date or time
 * does not move it.
 */
#include "link/clock.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>

namespace caption {

namespace {
qint64 monotonicNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

RealClock::RealClock() : startNs_(monotonicNs()) {}

// Part milliseconds are cut off: 1,999,999 ns after the start still reads 1.
qint64 RealClock::nowMs() { return (monotonicNs() - startNs_) / 1000000; }

void RealClock::sleepMs(qint64 ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

void RealClock::processEvents() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace caption

#pragma once
// Helpers for the tests that run the real port over a pseudo-terminal in real time.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace caption::testing {

// QSerialPort's notifiers want an application object; one is made on first use and kept for
// the rest of the test run. No test runs its event loop.
inline void ensureCoreApp() {
  static int argc = 1;
  static char name[] = "link_tests";
  static char* argv[] = {name, nullptr};
  if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
}

// Polls `done` every millisecond (no event loop) until it holds or `timeoutMs` has passed.
inline bool pollUntil(const std::function<bool()>& done, int timeoutMs) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > timeoutMs) return false;
    QThread::msleep(1);
  }
  return true;
}

}  // namespace caption::testing

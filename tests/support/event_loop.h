#pragma once
// Runs the test thread's event loop until a condition holds, for at most a bounded time: for
// tests whose results come back from another thread as queued calls.

#include <QEventLoop>
#include <QTimer>

namespace caption::testing {

// True when `done` held before `limitMs` of real time passed.
template <class Pred>
bool spinUntil(Pred done, int limitMs = 10000) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  poll.start(1);
  QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
  if (!done()) loop.exec();
  return done();
}

}  // namespace caption::testing

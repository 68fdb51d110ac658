#pragma once
// Time for the link and the operations: a millisecond clock, blocking pauses and a way to let
// pending window events run. Tests use VirtualClock, where a pause costs no real time.

#include <QtGlobal>
#include <functional>

namespace caption {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never wraps.
  virtual qint64 nowMs() = 0;
  // Blocks for `ms` milliseconds (0 or less returns at once). Window events do not run.
  virtual void sleepMs(qint64 ms) = 0;
  // Lets pending window events run, then returns.
  virtual void processEvents() = 0;
};

// Real time: a monotonic timer, a thread sleep and Qt's event processing (when an application
// object exists).
class RealClock final : public Clock {
 public:
  RealClock();
  qint64 nowMs() override;
  void sleepMs(qint64 ms) override;
  void processEvents() override;

 private:
  qint64 startNs_;
};

// Virtual time for tests: sleepMs moves the time on at once. `onProcessEvents` runs for every
// processEvents call (a test can click or tick a timer there).
class VirtualClock final : public Clock {
 public:
  qint64 nowMs() override { return now_; }
  void sleepMs(qint64 ms) override {
    if (ms > 0) now_ += ms;
  }
  void processEvents() override {
    ++eventRuns_;
    if (onProcessEvents) onProcessEvents();
  }
  void advance(qint64 ms) { sleepMs(ms); }
  int eventRuns() const { return eventRuns_; }

  std::function<void()> onProcessEvents;

 private:
  qint64 now_ = 0;
  int eventRuns_ = 0;
};

}  // namespace caption

#pragma once
// A request's cancellation: set from any thread (a signal handler included, it is a lock-free
// flag), read by the link before every frame and every read, and by the operations between
// addresses and blocks. Pauses taken through `CancellableClock` end early once it is set.

#include <QtGlobal>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "link/clock.h"

namespace caption {

class CancelFlag {
 public:
  // Sets the flag and wakes a pause in progress. Safe from any thread; not from a signal
  // handler (use `raiseFromSignal` there).
  void cancel();
  // Sets the flag only: async-signal-safe. A pause in progress ends at its next slice.
  void raiseFromSignal() noexcept { set_.store(true, std::memory_order_relaxed); }
  bool cancelled() const noexcept { return set_.load(std::memory_order_relaxed); }
  // Clears the flag for the next request.
  void reset() noexcept { set_.store(false, std::memory_order_relaxed); }
  // Waits up to `ms` real milliseconds; returns early (false) when cancelled.
  bool waitMs(qint64 ms);

 private:
  static_assert(std::atomic<bool>::is_always_lock_free);
  std::atomic<bool> set_{false};
  std::mutex mutex_;
  std::condition_variable wake_;
};

// A clock whose pauses end as soon as `flag` is set. Over a real clock a pause waits on the
// flag; over a virtual one (tests) it moves the time on in slices, so a test can cancel at an
// exact point from the clock's own hook.
class CancellableClock final : public Clock {
 public:
  CancellableClock(Clock& inner, CancelFlag& flag, bool realTime) : inner_(inner), flag_(flag), realTime_(realTime) {}
  qint64 nowMs() override { return inner_.nowMs(); }
  void sleepMs(qint64 ms) override;
  void processEvents() override {}  // nothing: operations run off the window's thread
  Clock& inner() { return inner_; }

 private:
  Clock& inner_;
  CancelFlag& flag_;
  bool realTime_;
};

}  // namespace caption

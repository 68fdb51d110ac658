#include "link/cancel.h"

#include <algorithm>
#include <chrono>

namespace caption {

void CancelFlag::cancel() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    set_.store(true, std::memory_order_relaxed);
  }
  wake_.notify_all();
}

bool CancelFlag::waitMs(qint64 ms) {
  if (cancelled()) return false;
  if (ms <= 0) return true;
  std::unique_lock<std::mutex> lock(mutex_);
  // A flag raised from a signal handler does not notify: wake every 50 ms to look.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!cancelled()) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return true;
    wake_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(50)));
  }
  return false;
}

void CancellableClock::sleepMs(qint64 ms) {
  if (ms <= 0 || flag_.cancelled()) return;
  if (realTime_) {
    // Short pauses (the 1 and 2 ms of pacing and polling) keep the real clock's precision; from
    // the 5 ms after opening and closing on, a pause ends when the request is cancelled (a
    // station closed while its line opens does not wait for the pause).
    if (ms < 5) inner_.sleepMs(ms);
    else flag_.waitMs(ms);
    return;
  }
  constexpr qint64 kSliceMs = 50;
  while (ms > 0 && !flag_.cancelled()) {
    const qint64 step = std::min(ms, kSliceMs);
    inner_.sleepMs(step);
    ms -= step;
  }
}

}  // namespace caption

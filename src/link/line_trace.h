#pragma once
// Rows of the line monitor for a program without a window (captionctl --trace, its log file):
// a worker thread waits on the recorder, decodes each event and hands the row to a sink, so the
// operation's writes never wait for decoding or printing. stop() (and the destructor) hands
// over every event recorded before it and ends the thread.

#include <QtGlobal>
#include <atomic>
#include <functional>
#include <thread>

#include "link/line_monitor.h"

namespace caption {

class LineTraceWorker {
 public:
  using Sink = std::function<void(const LineRow&)>;

  // Starts the thread. `sink` runs on it, one row at a time, in the order of the events.
  LineTraceWorker(LineRecorder& recorder, qint64 clockToEpochMs, Sink sink);
  ~LineTraceWorker();
  LineTraceWorker(const LineTraceWorker&) = delete;
  LineTraceWorker& operator=(const LineTraceWorker&) = delete;

  void stop();

 private:
  void run();

  LineRecorder& recorder_;
  LineRowMaker maker_;
  Sink sink_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace caption

#include "link/line_trace.h"

namespace caption {

LineTraceWorker::LineTraceWorker(LineRecorder& recorder, qint64 clockToEpochMs, Sink sink)
    : recorder_(recorder), maker_(clockToEpochMs), sink_(std::move(sink)), thread_([this] { run(); }) {}

LineTraceWorker::~LineTraceWorker() { stop(); }

void LineTraceWorker::stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  recorder_.wake();
  thread_.join();
}

void LineTraceWorker::run() {
  for (;;) {
    // Read the flag before taking the events: whatever was recorded before stop() is taken
    // in this round or the next.
    const bool last = stopping_;
    for (const LineEvent& e : recorder_.takeAll()) sink_(maker_.make(e));
    if (last) return;
    recorder_.waitForEvents(50);
  }
}

}  // namespace caption

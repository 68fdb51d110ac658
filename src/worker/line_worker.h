#pragma once
// `LineWorker`: the one worker of an open line. It owns the line's `DeviceLink` and runs one
// request at a time, in the order they were submitted, off the requester's thread. Whoever
// submits (the window, captionctl, the schedule service, a remote caller) gets what the
// operation returned back as a value on its own thread; the operation's notices, beeps and
// progress reach the requester's Operator as messages, and its questions are asked there while
// the worker waits for the answer. A requester that has gone away, or a cancelled request,
// answers No.
//
// Mandated pauses (the notice's two seconds, 352 ms per silent address, the paced pieces) are
// kept on the worker's thread, against the clock given here; a cancelled request's pause ends
// at once. `Mode::Inline` runs each request on the submitting thread instead (captionctl, whose
// only thread is its own, and tests on a virtual clock); everything else is the same.
//
// The object lives on the requester's thread; its destruction cancels what runs, answers a
// waiting question No and waits for the worker's thread to end.

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <condition_variable>
#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

#include "link/cancel.h"
#include "link/device_link.h"
#include "link/link_errors.h"
#include "link/operator.h"
#include "link/send_context.h"
#include "send/request.h"

namespace caption {

namespace detail {

// What the worker fills in on every result it hands back: how far a request got, and whether a
// cancellation cut it short (then it says Cancelled, whatever it ended with).
inline void markResult(Result& r, int frames, bool cut) {
  r.framesWritten = frames;
  if (cut) {
    r.outcome = Outcome::Cancelled;
    r.linkError = kCancelled;
  }
}
template <class R>
void markAny(R& r, int frames, bool cancelled) {
  if constexpr (std::is_same_v<R, Result>) markResult(r, frames, cancelled);
  else if constexpr (requires { r.result; }) {
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(r.result)>, Result>) markResult(r.result, frames, cancelled);
  }
}

}  // namespace detail

class LineWorker final : public QObject {
  Q_OBJECT
 public:
  enum class Mode { OwnThread, Inline };

  // `port`, `clock` and every requester must outlive the worker. With `OwnThread`, `port` is
  // used only on the worker's thread from the first request on (name and rate changes go
  // through post()). `resting`: see setRestingOperator.
  LineWorker(SerialPort& port, Clock& clock, Mode mode, Operator* resting = nullptr);
  ~LineWorker() override;

  Mode mode() const { return mode_; }
  // The link, for its set-up (claims, tap, entry name) before the first request or through
  // post(). Operations reach it through their SendContext.
  DeviceLink& link() { return link_; }
  // Who hears the link outside a request (tests that call operations on link() directly);
  // nobody by default. Must outlive the worker.
  void setRestingOperator(Operator& op) {
    resting_ = &op;
    link_.setOperator(op);
  }

  template <class R>
  class Call;

  // Runs `job` with a SendContext on the line after what was submitted before. Await the
  // returned call from a Task on the requester's thread, which must run an event loop; keep the
  // call in a local until it resumed.
  template <class R>
  Call<R> submit(Operator& requester, const QString& programDir, std::function<R(const SendContext&)> job) {
    return Call<R>(*this, requester, programDir, std::move(job));
  }
  // Runs `job` and waits for it, for callers without an event loop (captionctl, the service).
  // Questions go to `requester` straight from the thread that runs the job.
  template <class R>
  R call(Operator& requester, const QString& programDir, std::function<R(const SendContext&)> job);

  // Runs `task` on the line in order, with nothing handed back: a port's new name or rate.
  void post(std::function<void(DeviceLink&)> task);
  // Runs `what` on the requester's thread: at once for an inline worker, else queued (in order
  // with the hand-back of the request that calls it). For an operation's callbacks that touch
  // the requester's state (a rate found, a block downloaded).
  void deliver(std::function<void()> what);
  // `callback` wrapped so that each call runs on the requester's thread (deliver).
  template <class T>
  std::function<void(const T&)> delivered(std::function<void(const T&)> callback) {
    return [this, callback](const T& value) { deliver([callback, value] { callback(value); }); };
  }

  // The request running now and those waiting stop: at the next frame, block or address, with
  // the link closed; a question waiting for its answer gets No.
  void cancel();
  // Only request `seq` (see Call::onQueued) stops: at its next frame, block or address when it
  // runs, at once when it starts later. What runs beside it is left alone.
  void cancelOne(quint64 seq);
  // From a signal handler (async-signal-safe): the request running now stops as with cancel(),
  // and no later one starts (each ends at once, cancelled). For a service told to stop.
  void stopFromSignal() noexcept {
    stoppedBySignal_.store(true, std::memory_order_relaxed);
    cancel_.raiseFromSignal();
  }
  // From a submit until its result was handed back (requester's thread).
  bool busy() const { return outstanding_ > 0; }

 private:
  struct Pending;
  class Relay;
  class Silent;
  using Work = std::function<void()>;

  quint64 nextSeq();
  void enqueue(quint64 seq, Work work);
  void loop();
  // Readies the link for request `seq` (its cancellation, the operator of its boxes).
  void begin(quint64 seq, Operator& op);
  // Closes a cancelled request's link and marks what it returns.
  template <class R>
  void end(R& r, int framesBefore, int errorsBefore) {
    const bool cancelled = cancel_.cancelled();
    if (cancelled && link_.port().isOpen()) link_.CloseLink();
    lastLinkError_ = link_.reportedErrors() != errorsBefore ? link_.lastError() : 0;
    // Cut short: something of it was dropped (its link's fault) or refused for the cancel.
    const bool cut = cancelled && (link_.fault() == kCancelled || lastLinkError_ == kCancelled);
    detail::markAny(r, link_.framesWritten() - framesBefore, cut);
  }
  template <class R>
  R runWith(Operator& op, const QString& dir, const std::function<R(const SendContext&)>& job, quint64 seq) {
    begin(seq, op);
    const int frames = link_.framesWritten();
    const int errors = link_.reportedErrors();
    R r = job(SendContext{link_, op, dir});
    end(r, frames, errors);
    link_.setOperator(*resting_);
    return r;
  }
  template <class R>
  R runOnThread(Operator& requester, const QString& dir, const std::function<R(const SendContext&)>& job,
                quint64 seq);
  // Hands `what` to the requester's thread (dropped when this worker is gone by then).
  void handBack(std::function<void()> what);
  Answer askRequester(Operator& requester, const Message& message);

  Mode mode_;
  CancelFlag cancel_;
  CancellableClock clock_;
  std::unique_ptr<Operator> silent_;
  Operator* resting_;  // the link's operator outside any request
  DeviceLink link_;
  int lastLinkError_ = 0;  // the link error the last request reported, on the thread that ran it

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::pair<quint64, Work>> queue_;
  quint64 submitted_ = 0;
  quint64 cancelledUpTo_ = 0;
  quint64 running_ = 0;               // the request that runs now (0: none yet)
  std::vector<quint64> cancelledOne_;  // requests cancelled one by one before they started
  bool stopping_ = false;
  std::atomic<bool> stoppedBySignal_{false};
  std::shared_ptr<Pending> asking_;  // the question waiting for its answer, if any
  int outstanding_ = 0;              // requester's thread only
  std::unique_ptr<QThread> thread_;
};

// The awaitable of a submitted request.
template <class R>
class LineWorker::Call {
 public:
  Call(LineWorker& worker, Operator& requester, QString dir, std::function<R(const SendContext&)> job)
      : worker_(worker), requester_(requester), dir_(std::move(dir)), job_(std::move(job)),
        state_(std::make_shared<State>()) {}
  // A call destroyed before its hand-back (its task was destroyed) is not resumed.
  ~Call() { state_->abandoned = true; }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // `queued` learns the request's number as it is queued (for cancelOne), before the awaiting
  // task is suspended.
  Call& onQueued(std::function<void(quint64)> queued) {
    queued_ = std::move(queued);
    return *this;
  }

  bool await_ready() {
    if (worker_.mode_ != Mode::Inline) return false;
    const quint64 seq = worker_.nextSeq();
    if (queued_) queued_(seq);
    state_->value = worker_.runWith(requester_, dir_, job_, seq);
    state_->linkError = worker_.lastLinkError_;
    return true;
  }
  void await_suspend(std::coroutine_handle<> h) {
    ++worker_.outstanding_;
    LineWorker* worker = &worker_;
    Operator* requester = &requester_;
    auto state = state_;
    auto job = job_;
    const QString dir = dir_;
    const quint64 seq = worker_.nextSeq();
    if (queued_) queued_(seq);
    worker_.enqueue(seq, [worker, requester, state, job, dir, seq, h] {
      state->value = worker->runOnThread(*requester, dir, job, seq);
      state->linkError = worker->lastLinkError_;
      worker->handBack([worker, state, h] {
        --worker->outstanding_;
        if (!state->abandoned) h.resume();
      });
    });
  }
  R await_resume() { return std::move(*state_->value); }
  // The number of the link error the request reported (its box was shown), 0 when none.
  int linkError() const { return state_->linkError; }

 private:
  struct State {
    std::optional<R> value;
    int linkError = 0;
    bool abandoned = false;  // requester's thread only
  };
  LineWorker& worker_;
  Operator& requester_;
  QString dir_;
  std::function<R(const SendContext&)> job_;
  std::function<void(quint64)> queued_;
  std::shared_ptr<State> state_;
};

}  // namespace caption

namespace caption {

// An Operator on the worker's thread that reaches the requester's on its own thread.
class LineWorker::Relay final : public Operator {
 public:
  Relay(LineWorker& worker, Operator& requester) : worker_(worker), requester_(requester) {}
  Answer ask(const Message& message) override { return worker_.askRequester(requester_, message); }
  void showNotice(const QString& text) override {
    Operator* op = &requester_;
    worker_.handBack([op, text] { op->showNotice(text); });
  }
  void hideNotice() override {
    Operator* op = &requester_;
    worker_.handBack([op] { op->hideNotice(); });
  }
  void beep() override {
    Operator* op = &requester_;
    worker_.handBack([op] { op->beep(); });
  }
  void progress(const QString& text) override {
    Operator* op = &requester_;
    worker_.handBack([op, text] { op->progress(text); });
  }

 private:
  LineWorker& worker_;
  Operator& requester_;
};

template <class R>
R LineWorker::runOnThread(Operator& requester, const QString& dir, const std::function<R(const SendContext&)>& job,
                          quint64 seq) {
  Relay relay(*this, requester);
  return runWith(relay, dir, job, seq);
}

template <class R>
R LineWorker::call(Operator& requester, const QString& programDir, std::function<R(const SendContext&)> job) {
  const quint64 seq = nextSeq();
  if (mode_ == Mode::Inline) return runWith(requester, programDir, job, seq);
  std::optional<R> value;
  std::mutex doneMutex;
  std::condition_variable doneWake;
  bool done = false;
  enqueue(seq, [&] {
    R r = runWith(requester, programDir, job, seq);
    std::lock_guard<std::mutex> lock(doneMutex);
    value = std::move(r);
    done = true;
    doneWake.notify_all();
  });
  std::unique_lock<std::mutex> lock(doneMutex);
  doneWake.wait(lock, [&] { return done; });
  return std::move(*value);
}

}  // namespace caption

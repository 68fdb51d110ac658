/*
 * Runs requests one after another on a worker thread and carries questions and results back to the
 * requester. A request takes its number from `nextSeq` and is then queued; `loop` takes it out,
 * and `begin` readies the cancel flag and the operator before its job runs. `mutex_` guards the
 * queue and the cancel bookkeeping and is released before work runs. In inline mode there is no
 * thread, and work runs in the submitting call.
 */
#include "worker/line_worker.h"

#include <algorithm>

namespace caption {

// A question on its way to the requester and back.
struct LineWorker::Pending {
  std::mutex mutex;
  std::condition_variable wake;
  std::optional<Answer> answer;

  void give(Answer a) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The first answer stands: once a cancel has answered No, a later answer from the requester
      // is dropped.
      if (answer) return;
      answer = a;
    }
    wake.notify_all();
  }
  Answer wait() {
    std::unique_lock<std::mutex> lock(mutex);
    // The predicate covers an answer given before the wait began, and spurious wake-ups.
    wake.wait(lock, [this] { return answer.has_value(); });
    return *answer;
  }
};

// Outside a request the link has nobody to tell; nothing is asked there.
class LineWorker::Silent final : public Operator {
 public:
  Answer ask(const Message& message) override { return message.buttons == Buttons::YesNo ? Answer::No : Answer::Ok; }
  void showNotice(const QString&) override {}
  void hideNotice() override {}
  void beep() override {}
};

LineWorker::LineWorker(SerialPort& port, Clock& clock, Mode mode, Operator* resting)
    : mode_(mode),
      clock_(clock, cancel_, mode == Mode::OwnThread && dynamic_cast<VirtualClock*>(&clock) == nullptr),
      silent_(std::make_unique<Silent>()),
      resting_(silent_.get()),
      link_(port, clock_, *silent_) {
  link_.setCancel(&cancel_);
  if (resting != nullptr) setRestingOperator(*resting);
  if (mode_ == Mode::OwnThread) {
    // Started last, when the link, the flag and the queue that the loop uses are all built.
    thread_.reset(QThread::create([this] { loop(); }));
    thread_->setObjectName(QStringLiteral("line worker"));
    thread_->start();
  }
}

LineWorker::~LineWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    // Counts all submitted requests as cancelled, so `begin` does not lower the flag for those the
    // loop still drains.
    cancelledUpTo_ = submitted_;
  }
  cancel_.cancel();
  if (asking_) asking_->give(Answer::No);
  wake_.notify_all();
  if (thread_) thread_->wait();
}

quint64 LineWorker::nextSeq() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ++submitted_;
}

void LineWorker::enqueue(quint64 seq, Work work) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.emplace_back(seq, std::move(work));
  }
  wake_.notify_all();
}

void LineWorker::post(std::function<void(DeviceLink&)> task) {
  if (mode_ == Mode::Inline) {
    task(link_);
    return;
  }
  // Number 0 marks work that is no request: it does not pass through `begin`, and `cancelOne`
  // ignores 0.
  enqueue(0, [this, task = std::move(task)] { task(link_); });
}

void LineWorker::loop() {
  for (;;) {
    Work work;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Once stopping, what waits still runs (cancelled, it ends at once) so that nobody
      // waiting in call() is left hanging.
      if (queue_.empty()) return;
      work = std::move(queue_.front().second);
      queue_.pop_front();
    }
    // Runs without the lock, so others can submit or cancel meanwhile.
    work();
  }
}

void LineWorker::begin(quint64 seq, Operator& op) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = seq;
    // The flag is shared by all requests, so each start decides its state. If `cancel()` came when
    // 5 was the last number, requests 4 and 5 start with the flag still raised, and 6 lowers it. A
    // number found in `cancelledOne_` raises it for that request alone; the next one lowers it
    // again.
    const auto one = std::find(cancelledOne_.begin(), cancelledOne_.end(), seq);
    if (one != cancelledOne_.end()) {
      cancelledOne_.erase(one);
      cancel_.cancel();
    } else if (seq > cancelledUpTo_ && !stoppedBySignal_.load(std::memory_order_relaxed)) {
      cancel_.reset();
    }
  }
  link_.setOperator(op);
  link_.setCancel(&cancel_);
}

void LineWorker::cancel() {
  std::shared_ptr<Pending> asking;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelledUpTo_ = submitted_;
    asking = asking_;
  }
  cancel_.cancel();
  if (asking) asking->give(Answer::No);
}

void LineWorker::cancelOne(quint64 seq) {
  std::shared_ptr<Pending> asking;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (seq == 0 || seq <= cancelledUpTo_) return;
    if (seq != running_) {
      // Numbers grow in submission order, so while 3 runs, 5 is still to come and is remembered
      // once, whereas 2 has already run and is ignored.
      if (seq > running_ && std::find(cancelledOne_.begin(), cancelledOne_.end(), seq) == cancelledOne_.end())
        cancelledOne_.push_back(seq);
      return;
    }
    asking = asking_;
  }
  cancel_.cancel();
  if (asking) asking->give(Answer::No);
}

void LineWorker::deliver(std::function<void()> what) {
  if (mode_ == Mode::Inline) what();
  else handBack(std::move(what));
}

void LineWorker::handBack(std::function<void()> what) {
  // Queued even when called on the requester's thread, so hand-backs run in the order posted; Qt
  // drops those still pending when this object is destroyed.
  QMetaObject::invokeMethod(this, std::move(what), Qt::QueuedConnection);
}

Answer LineWorker::askRequester(Operator& requester, const Message& message) {
  const Answer refused = message.buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
  auto pending = std::make_shared<Pending>();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || cancel_.cancelled()) return refused;
    asking_ = pending;
  }
  Operator* op = &requester;
  // `pending` is shared, since a cancel may end the wait below before the requester has answered.
  handBack([op, message, pending] { pending->give(op->ask(message)); });
  Answer answer = pending->wait();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    asking_.reset();
    // A cancel that came during the wait overrides even a Yes.
    if (cancel_.cancelled()) answer = refused;
  }
  return answer;
}

}  // namespace caption

// The line's worker: requests run one at a time in submission order on the worker's own thread,
// results come back on the requester's thread, questions are asked there and answered back,
// a requester that has gone away answers No, and a cancelled request stops at the next address
// with the link closed and says how far it got. Pauses keep their length on the worker.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "device/readback.h"
#include "lines/simulated_line.h"
#include "link/line_tap.h"
#include "send/send_steps.h"
#include "worker/line_worker.h"
#include "worker/task.h"
#include "support/event_loop.h"
#include "support/forwarding_port.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;
using caption::testing::spinUntil;

namespace {

// An Operator that notes the thread of every call.
class ThreadNotingOperator final : public Operator {
 public:
  // Always answers Yes, so a No seen by a job cannot have come from here.
  Answer ask(const Message& m) override {
    askedOn = QThread::currentThread();
    asked.append(m.text);
    return Answer::Yes;
  }
  void showNotice(const QString& text) override {
    noticeOn = QThread::currentThread();
    notices.append(text);
  }
  void hideNotice() override {}
  void beep() override {}
  // Null until the first question, then the thread of the latest one. It is a plain pointer: the
  // tests expect the calls on their own thread, so no lock guards it or the lists.
  QThread* askedOn = nullptr;
  QThread* noticeOn = nullptr;
  QStringList asked;
  QStringList notices;
};

// A port that calls `onWrite` with the number of each write before passing it on.
class CountingPort final : public caption::testing::ForwardingPort {
 public:
  using ForwardingPort::ForwardingPort;
  // Runs on whichever thread writes, which is the worker's in OwnThread mode. Set it before
  // submitting a request.
  std::function<void(int)> onWrite;
  // Atomic because the worker's thread counts while the test's thread reads.
  std::atomic<int> writes{0};
  int write(const QByteArray& bytes) override {
    // Counts from 1, and the hook runs before the bytes go on. A cancel made in the hook for write
    // 50 therefore still lets that write through.
    const int n = ++writes;
    if (onWrite) onWrite(n);
    return inner_.write(bytes);
  }
};

// The virtual times of the writes.
struct WriteTimes final : LineTap {
  QList<qint64> at;
  void record(const LineEvent& e) override {
    // Other kinds of event are skipped, so the list holds one time per write.
    if (e.kind == LineEvent::Kind::Write) at.append(e.atMs);
  }
};

// One byte per address, so count must not exceed 255. Addresses above 127 keep their bit pattern
// through the cast.
QByteArray addressesFrom1(int count) {
  QByteArray out;
  for (int a = 1; a <= count; ++a) out.append(static_cast<char>(a));
  return out;
}

using ScanJob = std::function<ScanReport(const SendContext&)>;

ScanJob scanOf(const QByteArray& addresses) {
  // The addresses are captured by value because the job runs later, on another thread, when the
  // caller's temporary may be gone.
  return [addresses](const SendContext& ctx) { return ScanAddresses(ctx, ScanRequest{addresses}); };
}

// Filled from two threads: the job sets jobThread, the resumed coroutine sets the rest. Read it
// only once the task is done.
struct Seen {
  QThread* jobThread = nullptr;
  QThread* handedBackOn = nullptr;
  int order = 0;
};

// One request's trip: the job notes where and when it ran, the hand-back where it arrived.
Task<void> trip(LineWorker& worker, Operator& op, std::atomic<int>& counter, Seen& seen) {
  // The job holds references to the counter and to seen, so both must outlive the request.
  std::function<int(const SendContext&)> job = [&counter, &seen](const SendContext& ctx) {
    seen.jobThread = QThread::currentThread();
    ctx.link.OpenLink();
    ctx.link.SendBytes(QByteArray("\x01\x02", 2));
    ctx.link.CloseLink();
    // The jobs share one counter, so the value returned is the job's place in the running order: 1
    // for the first, 3 for the third.
    return ++counter;
  };
  auto call = worker.submit(op, QString(), job);
  // The coroutine is suspended here until the result is in. The thread noted on the next line is
  // the one that resumed it.
  seen.order = co_await call;
  seen.handedBackOn = QThread::currentThread();
}

}  // namespace

TEST(LineWorkerTest, RequestsRunInOrderOffTheRequestersThreadAndComeBackOnIt) {
  VirtualClock clock;
  SimulatedLine line({1, 2}, clock);
  RecordingOperator op(&clock);
  // Declared after the line, clock and operator, so it is destroyed before them and its thread
  // never outlives what it uses.
  LineWorker worker(line, clock, LineWorker::Mode::OwnThread);
  std::atomic<int> counter{0};
  Seen a, b, c;
  // A task runs up to its first wait as soon as it is called, so the requests are queued in the
  // order a, b, c before any result is collected.
  Task<void> ta = trip(worker, op, counter, a);
  Task<void> tb = trip(worker, op, counter, b);
  Task<void> tc = trip(worker, op, counter, c);
  EXPECT_TRUE(worker.busy());
  // Results arrive through this thread's event loop, so the test has to spin it; a plain sleep
  // would leave the tasks suspended.
  ASSERT_TRUE(spinUntil([&] { return ta.done() && tb.done() && tc.done(); }));
  EXPECT_FALSE(worker.busy());
  EXPECT_EQ(a.order, 1);
  EXPECT_EQ(b.order, 2);
  EXPECT_EQ(c.order, 3);
  for (const Seen* s : {&a, &b, &c}) {
    EXPECT_NE(s->jobThread, QThread::currentThread());
    EXPECT_EQ(s->handedBackOn, QThread::currentThread());
  }
}

TEST(LineWorkerTest, QuestionsAndNoticesReachTheRequesterOnItsThread) {
  VirtualClock clock;
  SimulatedLine line({1}, clock);
  ThreadNotingOperator op;
  LineWorker worker(line, clock, LineWorker::Mode::OwnThread);
  std::function<Answer(const SendContext&)> job = [](const SendContext& ctx) {
    ctx.op.showNotice(QStringLiteral("正在读取..."));
    // The message carries Answer::No while the operator returns Yes, so a Yes in the result must
    // have come from the operator.
    return ctx.op.ask(Message{Icon::Question, QString(), QStringLiteral("确认吗？"), Buttons::YesNo, Answer::No});
  };
  std::optional<Answer> got;
  auto run = [&]() -> Task<void> {
    auto call = worker.submit(op, QString(), job);
    got = co_await call;
  };
  Task<void> t = run();
  ASSERT_TRUE(spinUntil([&] { return t.done(); }));
  EXPECT_EQ(got, Answer::Yes);
  EXPECT_EQ(op.asked, QStringList{QStringLiteral("确认吗？")});
  EXPECT_EQ(op.askedOn, QThread::currentThread());
  EXPECT_EQ(op.notices, QStringList{QStringLiteral("正在读取...")});
  EXPECT_EQ(op.noticeOn, QThread::currentThread());
}

// The worker is destroyed while its job is blocked in a question, and the job must still get an
// answer and end.
TEST(LineWorkerTest, ARequesterThatWentAwayAnswersNo) {
  VirtualClock clock;
  SimulatedLine line({1}, clock);
  ThreadNotingOperator op;  // would answer Yes, but its thread never gets to it
  std::atomic<bool> asking{false};
  // -1 stands for no answer yet.
  std::atomic<int> answer{-1};
  auto worker = std::make_unique<LineWorker>(line, clock, LineWorker::Mode::OwnThread);
  std::function<int(const SendContext&)> job = [&](const SendContext& ctx) {
    asking = true;
    // The message carries Answer::Yes and the operator would say Yes too, so a No can only come
    // from the requester going away.
    const Answer a = ctx.op.ask(Message{Icon::Question, QString(), QStringLiteral("确认吗？"), Buttons::YesNo, Answer::Yes});
    answer = static_cast<int>(a);
    return 0;
  };
  auto run = [&]() -> Task<void> {
    auto call = worker->submit(op, QString(), job);
    co_await call;
  };
  Task<void> t = run();
  // Sleeps instead of spinning the event loop, which would deliver the question and get it
  // answered. Gives up after about five seconds.
  for (int i = 0; i < 5000 && !asking; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(asking);
  worker.reset();  // the requester's side goes away without answering
  // Read right after the reset, so destroying the worker must not return before the job has
  // finished. The job also writes to this test's locals.
  EXPECT_EQ(answer, static_cast<int>(Answer::No));
  EXPECT_TRUE(op.asked.isEmpty());
  EXPECT_FALSE(t.done());  // nothing resumes it any more; destroying it is safe
}

TEST(LineWorkerTest, ACancelledScanStopsAtTheNextAddressClosesTheLinkAndSaysHowFarItGot) {
  VirtualClock clock;
  SimulatedLine sim({1, 2, 3}, clock);
  CountingPort port(sim);
  RecordingOperator op(&clock);
  LineWorker worker(port, clock, LineWorker::Mode::OwnThread);
  port.onWrite = [&](int n) {
    if (n == 50) worker.cancel();  // from the worker's own thread, as the 50th query goes out
  };
  std::optional<ScanReport> report;
  auto run = [&]() -> Task<void> {
    // With 200 addresses, the scan is far from its end when the cancel comes at the 50th.
    auto call = worker.submit(op, QString(), scanOf(addressesFrom1(200)));
    report = co_await call;
  };
  Task<void> t = run();
  ASSERT_TRUE(spinUntil([&] { return t.done(); }));
  ASSERT_TRUE(report);
  EXPECT_EQ(report->result.outcome, Outcome::Cancelled);
  EXPECT_EQ(report->result.linkError, kCancelled);
  // The 50th query counts as written because the hook cancels before passing it on, not instead of
  // it.
  EXPECT_EQ(report->result.framesWritten, 50);
  EXPECT_EQ(report->answered, QByteArray("\x01\x02\x03", 3));
  EXPECT_EQ(report->answered.size() + report->silent.size(), 49);  // the 50th was not waited for
  EXPECT_TRUE(report->text.isEmpty());
  EXPECT_EQ(port.writes, 50);
  EXPECT_FALSE(port.isOpen());
  EXPECT_TRUE(op.messages.isEmpty());  // a cancellation shows no box
}

// A cancel must not stick: it applies to requests already there, not to those submitted later.
// Compare stopFromSignal, which does hold for later ones.
TEST(LineWorkerTest, ARequestSubmittedAfterACancelRunsNormally) {
  VirtualClock clock;
  SimulatedLine sim({1, 2}, clock);
  RecordingOperator op(&clock);
  LineWorker worker(sim, clock, LineWorker::Mode::OwnThread);
  worker.cancel();
  std::optional<ScanReport> report;
  auto run = [&]() -> Task<void> {
    auto call = worker.submit(op, QString(), scanOf(addressesFrom1(3)));
    report = co_await call;
  };
  Task<void> t = run();
  ASSERT_TRUE(spinUntil([&] { return t.done(); }));
  EXPECT_EQ(report->result.outcome, Outcome::Done);
  EXPECT_EQ(report->answered, QByteArray("\x01\x02", 2));
  // Nothing on the line has address 3. A silent address is a finding, not a failure, so the
  // outcome is still Done.
  EXPECT_EQ(report->silent, QByteArray("\x03", 1));
  EXPECT_EQ(report->result.framesWritten, 3);
}

TEST(LineWorkerTest, TheWorkerKeepsTheOperationsPacingToTheMillisecond) {
  // The same scan straight on a link and through the worker: every write at the same virtual time.
  const QByteArray addresses = addressesFrom1(6);
  // The reference times, taken in a block with its own clock and line so that both scans start
  // from the same fresh state.
  QList<qint64> direct;
  {
    VirtualClock clock;
    SimulatedLine sim({2, 5}, clock);
    RecordingOperator op(&clock);
    DeviceLink link(sim, clock, op);
    WriteTimes times;
    link.setTap(&times);
    (void)ScanAddresses(SendContext{link, op, QString()}, ScanRequest{addresses});
    direct = times.at;
  }
  VirtualClock clock;
  SimulatedLine sim({2, 5}, clock);
  RecordingOperator op(&clock);
  LineWorker worker(sim, clock, LineWorker::Mode::OwnThread);
  WriteTimes times;
  // Set before any request is queued, since the worker's thread will be calling it.
  worker.link().setTap(&times);
  const ScanReport report = worker.call(op, QString(), scanOf(addresses));
  EXPECT_EQ(report.result.outcome, Outcome::Done);
  // Six addresses give six writes. Without this check, two empty lists would compare equal.
  ASSERT_EQ(direct.size(), 6);
  EXPECT_EQ(times.at, direct);
}

TEST(LineWorkerTest, ACancelEndsTheNoticePauseOnTheRealClock) {
  RealClock clock;
  SimulatedLine sim({1}, clock);
  RecordingOperator op;
  LineWorker worker(sim, clock, LineWorker::Mode::OwnThread);
  std::atomic<bool> pausing{false};
  std::function<qint64(const SendContext&)> job = [&](const SendContext& ctx) {
    // Set just before the pause begins, so the cancel may come slightly ahead of it. The pause
    // must be cut short in that case too.
    pausing = true;
    const qint64 start = clock.nowMs();
    ShowNotice(ctx, QStringLiteral("操作完成"), 2000);
    return clock.nowMs() - start;
  };
  std::optional<qint64> paused;
  auto run = [&]() -> Task<void> {
    auto call = worker.submit(op, QString(), job);
    paused = co_await call;
  };
  Task<void> t = run();
  // Waits until the job is running, so that the cancel meets the pause and not a request still in
  // the queue.
  ASSERT_TRUE(spinUntil([&] { return pausing.load(); }));
  worker.cancel();
  ASSERT_TRUE(spinUntil([&] { return t.done(); }));
  ASSERT_TRUE(paused);
  EXPECT_LT(*paused, 2000);  // the full pause would be 2000 ms
}

TEST(LineWorkerTest, AnInlineWorkerRunsTheRequestOnTheCallersThreadAtOnce) {
  VirtualClock clock;
  SimulatedLine sim({1}, clock);
  RecordingOperator op(&clock);
  LineWorker worker(sim, clock, LineWorker::Mode::Inline);
  QThread* ranOn = nullptr;
  std::function<int(const SendContext&)> job = [&](const SendContext&) {
    ranOn = QThread::currentThread();
    return 3;
  };
  auto run = [&]() -> Task<int> {
    auto call = worker.submit(op, QString(), job);
    const int v = co_await call;
    co_return v;
  };
  Task<int> t = run();
  // Checked without spinning the event loop: an inline request has to be complete by the time the
  // coroutine returns.
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.result(), 3);
  EXPECT_EQ(ranOn, QThread::currentThread());
}

TEST(LineWorkerStop, AfterAStopFromASignalNoLaterRequestReachesTheLine) {
  VirtualClock clock;
  SimulatedLine sim({1, 2}, clock);
  RecordingOperator op(&clock);
  LineWorker worker(sim, clock, LineWorker::Mode::Inline, &op);
  // Unlike cancel, the stop comes before the request and still applies to it: the scan ends as
  // Cancelled with no frame written.
  worker.stopFromSignal();
  const ScanReport report = worker.call(op, QString(), scanOf(addressesFrom1(2)));
  EXPECT_EQ(report.result.outcome, Outcome::Cancelled);
  EXPECT_EQ(report.result.framesWritten, 0);
  EXPECT_TRUE(report.answered.isEmpty());
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST(LineWorkerTest, CancellingOneRequestLeavesTheOthersAlone) {
  VirtualClock clock;
  SimulatedLine sim({1, 2, 3}, clock);
  CountingPort port(sim);
  RecordingOperator op(&clock);
  LineWorker worker(port, clock, LineWorker::Mode::OwnThread);
  // The first request holds the worker until the other two are queued and one is cancelled.
  std::atomic<bool> release{false};
  // The loop is bounded to about five seconds, so the worker is not held for good if release is
  // never set.
  worker.post([&release](DeviceLink&) {
    for (int i = 0; i < 5000 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // Named for its place on the worker: the posted job is first, so the scan started by run(a) is
  // second. 0 means no number has been given yet.
  quint64 second = 0;
  std::optional<ScanReport> a, b;
  auto run = [&](std::optional<ScanReport>& out, quint64* seq) -> Task<void> {
    auto call = worker.submit(op, QString(), scanOf(addressesFrom1(3)));
    // Registered before the await, because the coroutine can do nothing more until its result is
    // in.
    call.onQueued([seq](quint64 s) {
      if (seq) *seq = s;
    });
    out = co_await call;
  };
  Task<void> ta = run(a, &second);
  Task<void> tb = run(b, nullptr);
  ASSERT_NE(second, 0u);
  worker.cancelOne(second);
  // Only after the cancel. Released earlier, the first scan could start and write frames before it
  // was cancelled.
  release = true;
  ASSERT_TRUE(spinUntil([&] { return ta.done() && tb.done(); }));
  EXPECT_EQ(a->result.outcome, Outcome::Cancelled);
  EXPECT_EQ(a->result.framesWritten, 0);
  EXPECT_EQ(b->result.outcome, Outcome::Done);
  EXPECT_EQ(b->answered, QByteArray("\x01\x02\x03", 3));
  // All three writes belong to b, one for each address; the cancelled scan added none.
  EXPECT_EQ(port.writes, 3);
}

// DeviceLink in virtual time over the in-memory line: pacing, pauses, counted reads, errors.
#include <gtest/gtest.h>

#include <vector>

#include "link/cancel.h"
#include "link/device_link.h"
#include "link/link_errors.h"
#include "link/memory_line.h"
#include "support/forwarding_port.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

struct Fixture : ::testing::Test {
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};

  QByteArray filled(int n) {
    QByteArray b;
    for (int i = 0; i < n; ++i) b.append(static_cast<char>(i));
    return b;
  }
  QList<int> pieceSizes() const {
    QList<int> sizes;
    for (const auto& w : line.writes()) sizes.append(static_cast<int>(w.bytes.size()));
    return sizes;
  }
  QList<qint64> pieceTimes() const {
    QList<qint64> t;
    for (const auto& w : line.writes()) t.append(w.atMs);
    return t;
  }
};

using LinkTest = Fixture;

}  // namespace

struct PacingRow {
  int length;
  QList<int> pieces;
  QList<qint64> times;  // write times, starting at 0
  qint64 totalMs;
};

class SendBytesPacing : public Fixture, public ::testing::WithParamInterface<PacingRow> {};

TEST_P(SendBytesPacing, PiecesOf64TwoMillisecondsApart) {
  const PacingRow& row = GetParam();
  ASSERT_TRUE(link.OpenLink());
  const qint64 t0 = clock.nowMs();
  link.SendBytes(filled(row.length));
  EXPECT_EQ(pieceSizes(), row.pieces);
  QList<qint64> rel;
  for (qint64 t : pieceTimes()) rel.append(t - t0);
  EXPECT_EQ(rel, row.times);
  EXPECT_EQ(clock.nowMs() - t0, row.totalMs);
  EXPECT_EQ(line.written(), filled(row.length));
}

INSTANTIATE_TEST_SUITE_P(Rows, SendBytesPacing,
                         ::testing::Values(PacingRow{1, {1}, {2}, 4}, PacingRow{64, {64}, {2}, 4},
                                           PacingRow{65, {64, 1}, {2, 4}, 6},
                                           PacingRow{128, {64, 64}, {2, 4}, 6},
                                           PacingRow{130, {64, 64, 2}, {2, 4, 6}, 8}));

TEST_F(LinkTest, OpenPausesFiveMillisecondsOnlyWhenItOpens) {
  EXPECT_TRUE(link.OpenLink());
  EXPECT_EQ(clock.nowMs(), 5);
  EXPECT_TRUE(link.OpenLink());
  EXPECT_EQ(clock.nowMs(), 5);
  ASSERT_EQ(line.events().size(), 1);
}

TEST_F(LinkTest, ClosePausesAroundTheClose) {
  ASSERT_TRUE(link.OpenLink());
  const qint64 t0 = clock.nowMs();
  link.CloseLink();
  ASSERT_EQ(line.events().size(), 2);
  EXPECT_EQ(line.events()[1].atMs - t0, 100);
  EXPECT_EQ(clock.nowMs() - t0, 105);
  EXPECT_FALSE(line.isOpen());
  link.CloseLink();  // closing a closed port is quiet
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(LinkTest, ReadReplyOneByteAsHex) {
  ASSERT_TRUE(link.OpenLink());
  line.deliverNow(QByteArray(1, '\x0A'));
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("0A"));
  EXPECT_EQ(link.LastReply(), QByteArray(1, '\x0A'));
  line.deliverNow(QByteArray(1, '\0'));
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("00"));
  EXPECT_EQ(link.LastReply(), QByteArray(1, '\0'));
  EXPECT_EQ(line.bytesAvailable(), 0);
}

TEST_F(LinkTest, SilenceEndsInErrAfterTheTimeout) {
  ASSERT_TRUE(link.OpenLink());
  const qint64 t0 = clock.nowMs();
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("Err"));
  const qint64 waited = clock.nowMs() - t0;
  EXPECT_GT(waited, 100);
  EXPECT_LE(waited, 102);
  EXPECT_EQ(link.LastReply(), QByteArray(1, '\0'));
  EXPECT_EQ(line.bytesAvailable(), 0);
}

TEST_F(LinkTest, TheTimeoutIsATimeOfSilence) {
  ASSERT_TRUE(link.OpenLink());
  const qint64 t0 = clock.nowMs();
  line.deliver(QByteArray("\x5A\x0F", 2), t0);
  line.deliver(QByteArray(1, '\xFF'), t0 + 400);
  EXPECT_EQ(link.ReadReply(3, 500), QStringLiteral("5A0FFF"));
  EXPECT_EQ(clock.nowMs() - t0, 400);
  EXPECT_EQ(link.LastReply(), QByteArray("\x5A\x0F\xFF", 3));
}

TEST_F(LinkTest, ALateLastByteBeyondTheSilenceIsLost) {
  ASSERT_TRUE(link.OpenLink());
  const qint64 t0 = clock.nowMs();
  line.deliver(QByteArray("\x5A\x0F", 2), t0);
  line.deliver(QByteArray(1, '\xFF'), t0 + 700);
  EXPECT_EQ(link.ReadReply(3, 500), QStringLiteral("Err"));
  EXPECT_LT(clock.nowMs() - t0, 700);
}

TEST_F(LinkTest, TheCountMustMatchExactly) {
  ASSERT_TRUE(link.OpenLink());
  const qint64 t0 = clock.nowMs();
  line.deliverNow(QByteArray("\x00\x01", 2));
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("Err"));
  // Two bytes where one was asked for: 100 ms of silence end the read.
  EXPECT_GT(clock.nowMs() - t0, 100);
  EXPECT_LE(clock.nowMs() - t0, 104);
  EXPECT_EQ(line.bytesAvailable(), 0);
}

// A long reply that stops one byte short fails one timeout after its last byte, not after as
// many extra milliseconds as it has bytes.
TEST_F(LinkTest, ALongReplyThatStopsShortFailsOneTimeoutAfterItsLastByte) {
  ASSERT_TRUE(link.OpenLink());
  const qint64 t0 = clock.nowMs();
  line.deliverNow(QByteArray(4095, '\x33'));
  line.deliver(QByteArray(1, '\x44'), t0 + 100);  // one more byte, still short of 4097
  EXPECT_EQ(link.ReadReply(4097, 250), QStringLiteral("Err"));
  EXPECT_GT(clock.nowMs() - t0, 350);
  EXPECT_LE(clock.nowMs() - t0, 354);
  EXPECT_EQ(line.bytesAvailable(), 0);
}

TEST_F(LinkTest, ReportLinkErrorShowsTheTableText) {
  link.ReportLinkError(0);
  EXPECT_TRUE(op.messages.isEmpty());
  link.ReportLinkError(8017);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("8017"));
  EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
  EXPECT_EQ(op.messages[0].message.linkError, 8017);
  EXPECT_EQ(link.lastError(), 8017);
}

TEST_F(LinkTest, NoSuchPortResetsTheSelectorBeforeTheMessage) {
  QStringList order;
  // The link reports the number with its box; the window deselects the port before it shows.
  op.beforeAsk = [&](const Message& m) {
    if (m.linkError == 8002) order.append(QStringLiteral("selector"));
  };
  link.setEntryName(QStringLiteral("COM4"));
  line.openError = 8002;
  EXPECT_FALSE(link.OpenLink());
  EXPECT_EQ(order, QStringList{QStringLiteral("selector")});
  ASSERT_EQ(op.texts(), QStringList{QStringLiteral("该串口不存在！")});
  EXPECT_EQ(clock.nowMs(), 0);  // no pause after a failed open
}

TEST_F(LinkTest, PortInUseNamesTheEntry) {
  link.setEntryName(QStringLiteral("COM3"));
  line.openError = 8005;
  EXPECT_EQ(link.TryOpenLink(), 8005);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("串口COM3已被其它程序占用")});
  EXPECT_FALSE(line.isOpen());
}

TEST_F(LinkTest, AVanishedPortStopsTheWritesAndTheRead) {
  ASSERT_TRUE(link.OpenLink());
  line.cutAfterBytes = 70;
  link.SendBytes(filled(130));
  EXPECT_EQ(link.fault(), 8101);
  EXPECT_EQ(line.written(), filled(70));
  const qint64 t0 = clock.nowMs();
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("Err"));
  EXPECT_EQ(clock.nowMs(), t0);  // no waiting on a dead port
  link.WaitSent();
  link.CloseLink();
  EXPECT_TRUE(link.OpenLink());  // a fresh open clears the fault
  EXPECT_EQ(link.fault(), 0);
}

TEST_F(LinkTest, WritingToAClosedPortIsAFaultNotACrash) {
  link.SendBytes(filled(3));
  EXPECT_EQ(link.fault(), 8018);
  EXPECT_TRUE(line.writes().isEmpty());
}

// The claim of the port against other programs: a refusal is shown and nothing opens; a claim
// is let go when the port closes, and when the open fails after it.
TEST_F(LinkTest, AClaimedPortIsRefusedWithTheClaimsMessage) {
  QStringList calls;
  QString refusal = QStringLiteral("端口 mem 正由另一个程序使用(进程 42 captionctl)，请先关闭它再试");
  link.claimPort = [&](const QString&) {
    calls.append(QStringLiteral("claim"));
    return refusal;
  };
  link.releasePort = [&](const QString&) { calls.append(QStringLiteral("release")); };
  EXPECT_EQ(link.TryOpenLink(), 8005);
  EXPECT_FALSE(line.isOpen());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_EQ(op.messages[0].message.text, refusal);
  EXPECT_EQ(calls, QStringList{QStringLiteral("claim")});

  refusal.clear();
  ASSERT_TRUE(link.OpenLink());
  EXPECT_TRUE(link.OpenLink());  // already open: no second claim
  link.CloseLink();
  link.CloseLink();  // already closed: nothing more to let go
  EXPECT_EQ(calls, (QStringList{"claim", "claim", "release"}));

  line.openError = 8002;
  EXPECT_FALSE(link.OpenLink());
  EXPECT_EQ(calls, (QStringList{"claim", "claim", "release", "claim", "release"}));
}

// A cancelled request: nothing more goes out, reads fail at once, and no box says so.
TEST_F(LinkTest, OnceCancelledNothingMoreIsWrittenReadsFailAtOnceAndNoBoxShows) {
  CancelFlag cancel;
  link.setCancel(&cancel);
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes(filled(10));
  EXPECT_EQ(link.framesWritten(), 1);

  cancel.cancel();
  const qint64 t0 = clock.nowMs();
  link.SendBytes(filled(100));
  EXPECT_EQ(link.fault(), kCancelled);
  EXPECT_EQ(line.written(), filled(10));  // the cancelled frame did not go out, not even in part
  EXPECT_EQ(link.framesWritten(), 1);
  EXPECT_EQ(link.ReadReply(1, 5500), QStringLiteral("Err"));
  EXPECT_EQ(clock.nowMs(), t0);  // no pause, no waiting for the timeout
  link.ReportLinkError(link.fault());
  EXPECT_EQ(link.lastError(), kCancelled);
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_FALSE(link.OpenLink());  // a cancelled request opens nothing either
}

namespace {

// The in-memory line, raising a cancel flag at the n-th look for received bytes (as a signal
// handler would while a read waits).
class RaisingPort final : public caption::testing::ForwardingPort {
 public:
  RaisingPort(SerialPort& inner, CancelFlag& flag, int atLook) : ForwardingPort(inner), flag_(flag), atLook_(atLook) {}
  qint64 bytesAvailable() override {
    if (++looks_ == atLook_) flag_.raiseFromSignal();
    return inner_.bytesAvailable();
  }

 private:
  CancelFlag& flag_;
  int atLook_;
  int looks_ = 0;
};

}  // namespace

TEST_F(LinkTest, AReadWaitingForASilentDeviceStopsSoonAfterTheCancel) {
  CancelFlag cancel;
  RaisingPort port(line, cancel, 40);
  DeviceLink watched(port, clock, op);
  watched.setCancel(&cancel);
  ASSERT_TRUE(watched.OpenLink());
  const qint64 t0 = clock.nowMs();
  EXPECT_EQ(watched.ReadReply(1, 5500), QStringLiteral("Err"));
  // One 1-ms step after each look; the 40th look raised it, the next pass stops: not 5500 ms.
  EXPECT_EQ(clock.nowMs() - t0, 40);
  EXPECT_EQ(watched.fault(), kCancelled);
  EXPECT_TRUE(op.messages.isEmpty());
}

// A line that never stops talking: every read still ends, within the time its count needs at
// the line's rate plus its timeout plus the margin; the warning says why, the bytes are dropped
// and the line stays usable.
TEST_F(LinkTest, EveryReadEndsOnALineThatNeverStops) {
  struct Row {
    qint32 baud;
    quint16 count;
    quint32 timeoutMs;
    qint64 gapMs;  // one byte of babble every gapMs
  };
  const Row rows[] = {{9600, 3, 500, 20}, {115200, 1, 100, 5}, {1200, 300, 301, 1}};
  for (const Row& row : rows) {
    op.messages.clear();
    line.setBaudRate(row.baud);
    ASSERT_TRUE(link.OpenLink());
    const qint64 t0 = clock.nowMs();
    const qint64 bound = DeviceLink::readBoundMs(row.count, row.timeoutMs, row.baud);
    // Seven bytes at a time, so that the babble never holds exactly the count by chance.
    for (qint64 t = 0; t < bound + 2000; t += row.gapMs) line.deliver(QByteArray(7, '\x5A'), t0 + t);
    EXPECT_EQ(link.ReadReply(row.count, row.timeoutMs).toStdString(), "Err");
    const qint64 took = clock.nowMs() - t0;
    EXPECT_GT(took, bound) << row.baud;
    EXPECT_LE(took, bound + 2) << row.baud;
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message.text, DeviceLink::overrunText(QStringLiteral("memory")));
    EXPECT_EQ(op.messages[0].message.icon, Icon::Warning);
    EXPECT_EQ(link.fault(), kLinkOk);
    EXPECT_EQ(line.bytesAvailable(), 0);  // what waited was dropped
    // Once the babble stops, the next exchange works on the same open line.
    clock.sleepMs(2100);
    line.discardInput();
    line.deliverNow(QByteArray("\x01\x02", 2));
    EXPECT_EQ(link.ReadReply(2, 100).toStdString(), "0102");
    link.CloseLink();
  }
  EXPECT_EQ(DeviceLink::readBoundMs(3, 500, 9600), 4 + 500 + 1000);
  EXPECT_EQ(DeviceLink::readBoundMs(300, 301, 1200), 2500 + 301 + 1000);
}

// Several devices acknowledging at once: every byte up to a silence is taken.
TEST_F(LinkTest, ReadUntilQuietTakesEveryByteUpToASilence) {
  ASSERT_TRUE(link.OpenLink());
  const qint64 t0 = clock.nowMs();
  line.deliver(QByteArray(1, '\x55'), t0 + 30);
  line.deliver(QByteArray(1, '\x55'), t0 + 60);
  line.deliver(QByteArray(1, '\x55'), t0 + 90);
  EXPECT_EQ(link.ReadUntilQuiet(500, 50, 255), QByteArray(3, '\x55'));
  EXPECT_EQ(clock.nowMs() - t0, 90 + 51);
  EXPECT_TRUE(link.ReadUntilQuiet(500, 50, 255).isEmpty());  // silence: nothing after the timeout
  EXPECT_EQ(clock.nowMs() - t0, 90 + 51 + 501);
  EXPECT_TRUE(op.messages.isEmpty());
}

namespace {

// Real time underneath, with the pauses it is asked for noted.
class NotingClock final : public caption::Clock {
 public:
  qint64 nowMs() override { return 0; }
  void sleepMs(qint64 ms) override { slept.push_back(ms); }
  void processEvents() override {}
  std::vector<qint64> slept;
};

}  // namespace

// On the real clock the 1 and 2 ms of pacing and polling are slept as they are; the 5 ms after
// opening and closing and every longer pause are taken on the cancel flag, so that a cancel
// (the station closing while its line opens) ends them; a raised flag ends every pause.
TEST(CancellableClock, PausesFromFiveMillisecondsEndWhenCancelled) {
  using caption::CancelFlag;
  using caption::CancellableClock;
  using caption::DeviceLink;
  NotingClock inner;
  CancelFlag flag;
  CancellableClock clock(inner, flag, true);
  clock.sleepMs(DeviceLink::kPiecePauseMs);
  clock.sleepMs(1);
  EXPECT_EQ(inner.slept, (std::vector<qint64>{2, 1}));
  clock.sleepMs(DeviceLink::kAfterOpenMs);  // on the flag: the real 5 ms
  EXPECT_EQ(inner.slept.size(), 2u);

  flag.cancel();
  for (const qint64 ms : {qint64{1}, DeviceLink::kAfterOpenMs, DeviceLink::kBeforeCloseMs, qint64{60000}}) clock.sleepMs(ms);
  EXPECT_EQ(inner.slept.size(), 2u);  // a 60 s pause ending at once is what lets this test end
  EXPECT_FALSE(flag.waitMs(60000));
}

// The built-in simulated line: the in-memory line with virtual caption machines behind it,
// driven through DeviceLink as every operation drives a port.
#include <gtest/gtest.h>

#include "lines/simulated_line.h"
#include "link/device_link.h"
#include "link/link_errors.h"
#include "link/memory_line.h"
#include "protocol/frames.h"
#include "protocol/replies.h"

using namespace caption;

namespace {

// Answers Ok at once to every message, so nothing waits for a person, and keeps each text so that
// a test can check that none was shown.
class SilentOperator final : public Operator {
 public:
  Answer ask(const Message& m) override {
    messages.append(m.text);
    return Answer::Ok;
  }
  void showNotice(const QString&) override {}
  void hideNotice() override {}
  void beep() override {}
  QStringList messages;
};

struct SimulatedLineTest : ::testing::Test {
  VirtualClock clock;
  SilentOperator op;
  // Devices 1 and 2 are on the line; an address outside the list, such as the 7 used below, is
  // absent. The link is built from the clock, the line and the operator, so it has to be declared
  // after all three.
  SimulatedLine line{QList<int>{1, 2}, clock};
  DeviceLink link{line, clock, op};
};

}  // namespace

TEST_F(SimulatedLineTest, PresentDevicesAnswerThePresenceQueryAndAbsentOnesStaySilent) {
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes(PresenceQueryFrame(2));
  EXPECT_NE(link.ReadReply(1, 100), QStringLiteral("Err"));
  link.SendBytes(PresenceQueryFrame(7));
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("Err"));
  link.CloseLink();
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(SimulatedLineTest, TheSecondPartOfATwoPartAnswerFollowsTheFirstOnceItWasRead) {
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes(StatusRequestFrame(1));
  // A read succeeds only when exactly the asked count is waiting, so the 3-byte header passes only
  // while the rest is held back.
  ASSERT_NE(link.ReadReply(3, 1000), QStringLiteral("Err"));
  // The header gives the length of the second part, so it has to be read from LastReply before the
  // next read replaces it.
  const quint16 textLength = statusTextLength(link.LastReply());
  EXPECT_NE(link.ReadReply(static_cast<quint16>(textLength + kStatusBlockSize), 1000), QStringLiteral("Err"));
  link.CloseLink();
}

TEST_F(SimulatedLineTest, DevicesAtAnotherRateHearNothing) {
  // Set before the open, and not the rate the virtual devices listen at, so even device 1, which
  // is present, stays silent.
  line.setBaudRate(9600);
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes(PresenceQueryFrame(1));
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("Err"));
}

TEST_F(SimulatedLineTest, AClosedLineTakesNoWritesAndKeepsNoAnswer) {
  EXPECT_EQ(line.write(PresenceQueryFrame(1)), kWriteToClosedPort);
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes(PresenceQueryFrame(1));
  // Closing the line itself, not through CloseLink, with the answer still unread shows that the
  // line drops it.
  line.close();
  EXPECT_EQ(line.bytesAvailable(), 0);
}

TEST(MemoryLine, BytesDeliveredAfterTakeWaitUntilTheFirstPartIsTaken) {
  VirtualClock clock;
  MemoryLine line(clock);
  ASSERT_EQ(line.open(), kLinkOk);
  line.deliverNow("AB");
  line.deliverAfterTake("CDE");
  EXPECT_EQ(line.bytesAvailable(), 2);
  EXPECT_EQ(line.takeAll(), QByteArray("AB"));
  EXPECT_EQ(line.bytesAvailable(), 3);
  EXPECT_EQ(line.takeAll(), QByteArray("CDE"));
  EXPECT_EQ(line.bytesAvailable(), 0);

  line.deliverAfterTake("X");
  line.discardInput();  // discarded with what waits
  EXPECT_EQ(line.takeAll(), QByteArray());
}

TEST(MemoryLine, KeepsNoRecordWhenToldNotTo) {
  VirtualClock clock;
  MemoryLine line(clock);
  line.keepRecord = false;
  QByteArray seen;
  // The callback still gets the bytes; only the stored writes and events are left out.
  line.onWrite = [&](const QByteArray& bytes, qint64) { seen += bytes; };
  ASSERT_EQ(line.open(), kLinkOk);
  EXPECT_EQ(line.write("abc"), kLinkOk);
  line.close();
  EXPECT_EQ(seen, QByteArray("abc"));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(line.events().isEmpty());
}

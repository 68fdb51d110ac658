// The delivery check on its own: whom it asks, how it lists the addresses that did not confirm
// ("7," for another answer, "7, " for silence) and when it asks nobody; a cancelled check stops
// asking and shows no list.
#include <gtest/gtest.h>

#include <QMap>

#include "link/memory_line.h"
#include "protocol/bytes.h"
#include "send/verify.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

struct Check : ::testing::Test {
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  SendContext ctx{link, op, QString()};
  QMap<int, char> answers;  // address -> its answer to the 0xD2 query; absent: silent
  std::function<void(int address)> onQuery;

  Check() {
    line.onWrite = [this](const QByteArray& bytes, qint64 atMs) {
      if (bytes.size() != 4 || static_cast<quint8>(bytes[3]) != 0xD2) return;
      const int address = static_cast<quint8>(bytes[2]);
      if (onQuery) onQuery(address);
      if (answers.contains(address)) line.deliver(QByteArray(1, answers[address]), atMs + 5);
    };
  }
  QStringList asked() const {
    QStringList out;
    for (const auto& w : line.writes()) out.append(HexReply(w.bytes));
    return out;
  }
};

}  // namespace

TEST_F(Check, ListsSilentAndWrongAnswersInTargetOrder) {
  answers = {{3, '\0'}, {7, '\x01'}};
  const DeliveryCheck check = checkDelivery(ctx, Delivery{TargetChoice::queueOf(QByteArray("\x03\x07\x09", 3)), true});
  EXPECT_EQ(asked(), (QStringList{"5A5B03D2", "5A5B07D2", "5A5B09D2"}));
  EXPECT_EQ(check.failures, QStringLiteral("7,9, "));
  EXPECT_EQ(check.failed, QByteArray("\x07\x09", 2));
  EXPECT_FALSE(check.linkFailed);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("以下为没有发送成功的设备地址码"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("7,9, "));
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Check, AsksNobodyForABroadcastOrWithoutTheCheck) {
  EXPECT_TRUE(checkDelivery(ctx, Delivery{TargetChoice::everybody(), true}).failures.isEmpty());
  EXPECT_TRUE(checkDelivery(ctx, Delivery{TargetChoice::one(5), false}).failures.isEmpty());
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(Check, ACancelStopsTheAskingAndShowsNoList) {
  CancelFlag cancel;
  link.setCancel(&cancel);
  onQuery = [&](int address) {
    if (address == 2) cancel.cancel();  // while the second address is asked
  };
  const DeliveryCheck check =
      checkDelivery(ctx, Delivery{TargetChoice::queueOf(QByteArray("\x01\x02\x03\x04", 4)), true});
  EXPECT_EQ(asked(), (QStringList{"5A5B01D2", "5A5B02D2"}));
  EXPECT_EQ(check.failed, QByteArray("\x01", 1));  // the first was silent; the rest were not asked
  EXPECT_TRUE(check.linkFailed);
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_FALSE(line.isOpen());
}

// A line that fails during the check: the address whose query broke it and those after it were
// never asked, and the box says so apart from the one that stayed silent.
TEST_F(Check, AfterTheLineFailedTheRestAreNotAskedNotSilent) {
  answers = {{2, '\0'}};
  onQuery = [&](int address) {
    if (address == 3) line.vanish();
  };
  const DeliveryCheck check =
      checkDelivery(ctx, Delivery{TargetChoice::queueOf(QByteArray("\x01\x02\x03\x04", 4)), true});
  EXPECT_EQ(asked(), (QStringList{"5A5B01D2", "5A5B02D2", "5A5B03D2"}));
  EXPECT_EQ(check.failures, QStringLiteral("1, "));
  EXPECT_EQ(check.failed, QByteArray("\x01", 1));
  EXPECT_EQ(check.notAsked, QByteArray("\x03\x04", 2));
  EXPECT_TRUE(check.linkFailed);
  ASSERT_EQ(op.messages.size(), 2);  // the link's message, then the list
  EXPECT_EQ(op.messages[0].message.linkError, 8101);
  EXPECT_EQ(op.messages[1].message.title, QStringLiteral("以下为没有发送成功的设备地址码"));
  EXPECT_EQ(op.messages[1].message.text, QStringLiteral("1, \r\n因线路故障没有询问到：3, 4"));
}

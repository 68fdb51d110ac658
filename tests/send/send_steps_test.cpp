// The steps every send shares, on their own: the notice and its pause, the target a choice
// resolves to (or the message that refuses it), the sendability of a text, and how a command's
// writes end (fine, a port that broke, a request cancelled).
#include <gtest/gtest.h>

#include "link/link_errors.h"
#include "link/memory_line.h"
#include "send/send_steps.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

struct Steps : ::testing::Test {
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  SendContext ctx{link, op, QString()};
};

}  // namespace

TEST_F(Steps, TheNoticeShowsBeepsPausesOnTheLinesClockAndHides) {
  clock.advance(1000);
  ShowNotice(ctx, QStringLiteral("操作完成"), 2000);
  ASSERT_EQ(op.notices.size(), 2);
  EXPECT_EQ(op.notices[0].text, QStringLiteral("操作完成"));
  EXPECT_EQ(op.notices[0].atMs, 1000);
  EXPECT_TRUE(op.notices[1].text.isEmpty());
  EXPECT_EQ(op.notices[1].atMs, 3000);
  EXPECT_EQ(op.beeps, 1);
  EXPECT_FALSE(op.noticeVisible);
}

struct ChoiceRow {
  const char* name;
  TargetChoice choice;
  bool resolves;
  QString title;    // of the refusing box
  QString message;  // empty: no box
};

class TargetChoices : public Steps, public ::testing::WithParamInterface<ChoiceRow> {};

TEST_P(TargetChoices, ResolvesOrRefusesWithItsMessage) {
  const ChoiceRow& row = GetParam();
  const std::optional<AddressTarget> target = resolveFor(ctx, row.choice);
  EXPECT_EQ(target.has_value(), row.resolves);
  if (row.message.isEmpty()) {
    EXPECT_TRUE(op.messages.isEmpty());
    return;
  }
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, row.title);
  EXPECT_EQ(op.messages[0].message.text, row.message);
  EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
  EXPECT_EQ(targetRefused(row.choice).message, row.message);
  EXPECT_EQ(targetRefused(row.choice).outcome, Outcome::Stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TargetChoices,
    ::testing::Values(
        ChoiceRow{"everybody", TargetChoice::everybody(), true, {}, {}},
        ChoiceRow{"one_address", TargetChoice::one(7), true, {}, {}},
        ChoiceRow{"a_queue", TargetChoice::queueOf(QByteArray("\x03\x0C", 2)), true, {}, {}},
        ChoiceRow{"an_empty_queue", TargetChoice::queueOf(QByteArray()), false, QString(),
                  QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！")},
        ChoiceRow{"a_queue_of_256", TargetChoice::queueOf(QByteArray(256, '\x01')), false, QStringLiteral("错误"),
                  QStringLiteral("按地址队列发送时最多只能选择255个地址")},
        ChoiceRow{"an_address_that_is_no_number", TargetChoice::one(std::nullopt), false, QStringLiteral("错误"),
                  QStringLiteral("地址码必须为0-255的十进制数")}),
    [](const ::testing::TestParamInfo<ChoiceRow>& row) { return std::string(row.param.name); });

TEST(Sendability, NamesTheFirstCharacterTheDevicesCannotShow) {
  EXPECT_EQ(unsendableMessage(QStringLiteral("欢迎光临\r\n第二行")), QString());
  EXPECT_EQ(unsendableMessage(QStringLiteral("A\tB")),
            QStringLiteral("信息中有设备不能显示的字符“控制字符9”（第2个字符），请删除后再发送"));
  EXPECT_EQ(unsendableMessage(QStringLiteral("ab😀")),
            QStringLiteral("信息中有设备不能显示的字符“😀”（第3个字符），请删除后再发送"));
}

TEST_F(Steps, ACommandsWritesEndFineBrokenOrCancelled) {
  // Fine: the link closes, nothing is said.
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes(QByteArray("\x5A\x5B\xFF\x19\x00\x01", 6));
  EXPECT_EQ(closeWrites(ctx).outcome, Outcome::Done);
  EXPECT_FALSE(line.isOpen());
  EXPECT_TRUE(op.messages.isEmpty());

  // A port that vanished during the writes: closed, then its box, and the error as a value.
  ASSERT_TRUE(link.OpenLink());
  line.vanish();
  link.SendBytes(QByteArray("\x5A\x5B\xFF\x19\x00\x01", 6));
  const Result broken = closeWrites(ctx);
  EXPECT_EQ(broken.outcome, Outcome::LinkFailed);
  EXPECT_EQ(broken.linkError, kPortLost);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_EQ(op.messages[0].message.linkError, kPortLost);
}

TEST_F(Steps, ACancelledCommandEndsWithoutABox) {
  CancelFlag cancel;
  link.setCancel(&cancel);
  ASSERT_TRUE(link.OpenLink());
  cancel.cancel();
  link.SendBytes(QByteArray("\x5A\x5B\xFF\x19\x00\x01", 6));
  const Result cancelled = closeWrites(ctx);
  EXPECT_EQ(cancelled.outcome, Outcome::LinkFailed);  // the worker says Cancelled (worker tests)
  EXPECT_EQ(cancelled.linkError, kCancelled);
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_FALSE(line.isOpen());
  EXPECT_TRUE(op.messages.isEmpty());
}

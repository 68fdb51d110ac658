// The delivery check: who is asked, how the answers are listed.
#include "text_fixture.h"

#include "window_sends/requests.h"
#include "send/verify.h"

using namespace caption;
using caption::testing::TextFixture;

// Runs the delivery check, TestOK, against an in-memory line in virtual time and checks the
// queries written, the returned list of addresses and the message shown to the operator. Each test
// sets the address mode on the station and scripts the replies in answers before the call, because
// the fixture looks a reply up at the moment a query is written. In the rows, failures is compared
// character for character, separators included.
struct VerifyRow {
  const char* name;
  QByteArray answer3;   // empty: silent
  QByteArray answer12;  // empty: silent
  const char* failures;
};

// TextFixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class VerifyQueue : public TextFixture, public ::testing::WithParamInterface<VerifyRow> {};

TEST_P(VerifyQueue, ListsTheAddressesThatDidNotConfirm) {
  const VerifyRow& row = GetParam();
  station.Option2 = AddressMode::Queue;
  checkRows({{3, true}, {5, false}, {12, true}});
  // Silence needs the key to be left out: an entry holding an empty array would still make the
  // fixture deliver an answer.
  if (!row.answer3.isEmpty()) answers[3] = row.answer3;
  if (!row.answer12.isEmpty()) answers[12] = row.answer12;
  const QString failures = doneValue(TestOK(ctx));
  EXPECT_EQ(failures, QString::fromUtf8(row.failures));
  // Both ticked rows are asked in list order, whatever the first one answers; unticked 5 is
  // skipped. Address 12 goes out as 0C.
  EXPECT_EQ(writtenHex(), (QStringList{"5A5B03D2", "5A5B0CD2"}));
  if (failures.isEmpty()) {
    EXPECT_TRUE(op.messages.isEmpty());
  } else {
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message.title, QStringLiteral("以下为没有发送成功的设备地址码"));
    EXPECT_EQ(op.messages[0].message.text, failures);
    EXPECT_EQ(op.messages[0].message.buttons, Buttons::Ok);
    EXPECT_EQ(op.messages[0].message.icon, Icon::None);
  }
  EXPECT_FALSE(line.isOpen());
}

// The separator depends on the failure: silence, or an answer of two bytes, gives "12, " with a
// space, while a single nonzero byte gives "12," without one. So "mixed" yields "3," and then "12,
// ", together "3,12, ". The two-byte array needs its explicit length, as a plain C string would
// end at the first zero.
INSTANTIATE_TEST_SUITE_P(
    Rows, VerifyQueue,
    ::testing::Values(VerifyRow{"second_silent", QByteArray(1, '\0'), {}, "12, "},
                      VerifyRow{"second_refuses", QByteArray(1, '\0'), QByteArray(1, '\x01'), "12,"},
                      VerifyRow{"both_silent", {}, {}, "3, 12, "},
                      VerifyRow{"both_confirm", QByteArray(1, '\0'), QByteArray(1, '\0'), ""},
                      VerifyRow{"two_bytes_count_as_silence", QByteArray("\0\0", 2), QByteArray(1, '\0'), "3, "},
                      VerifyRow{"mixed", QByteArray(1, '\x7F'), {}, "3,12, "}),
    [](const ::testing::TestParamInfo<VerifyRow>& p) { return std::string(p.param.name); });

TEST_F(TextFixture, VerifyTellsWhenThePortIsGone) {
  station.Option2 = AddressMode::Specified;
  station.Text1 = QStringLiteral("7");
  answers[7] = QByteArray(1, '\0');
  // Starts as true so that the first check proves TestOK clears it on success.
  bool linkFailed = true;
  EXPECT_EQ(doneValue(TestOK(ctx, &linkFailed)), QString());
  EXPECT_FALSE(linkFailed);
  // The returned list is empty here as well, so only the flag and the message tell a port that
  // failed to open from a device that confirmed.
  line.openError = 8002;
  EXPECT_EQ(doneValue(TestOK(ctx, &linkFailed)), QString());
  EXPECT_TRUE(linkFailed);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("该串口不存在！")});
}

TEST_F(TextFixture, VerifySpecifiedAddressThatConfirms) {
  station.Option2 = AddressMode::Specified;
  station.Text1 = QStringLiteral("7");
  answers[7] = QByteArray(1, '\0');
  EXPECT_EQ(doneValue(TestOK(ctx)), QString());
  EXPECT_EQ(writtenHex(), QStringList{"5A5B07D2"});
  EXPECT_TRUE(op.messages.isEmpty());
  // Opened, 10 ms, the query (2 ms before), the answer, then the close.
  ASSERT_EQ(line.events().size(), 2);
  EXPECT_EQ(line.writes()[0].atMs - line.events()[0].atMs, 5 + 10 + 2);
}

TEST_F(TextFixture, VerifyWaitsAHundredMillisecondsPerSilentDevice) {
  station.Option2 = AddressMode::Queue;
  checkRows({{1, true}, {2, true}, {3, true}});
  const qint64 t0 = clock.nowMs();
  EXPECT_EQ(doneValue(TestOK(ctx)), QStringLiteral("1, 2, 3, "));
  // No answers are scripted, so three silent devices take at least 300 ms of virtual time. It is a
  // lower bound because opening and writing add their own delays.
  EXPECT_GE(clock.nowMs() - t0, 3 * 100);
}

TEST_F(TextFixture, NothingIsVerifiedUntickedOrBroadcast) {
  station.Option2 = AddressMode::Specified;
  // Each condition is tried alone: first unticked with an addressed mode, then ticked with
  // broadcast. The empty event list shows that the port is not even opened.
  station.Check1 = false;
  EXPECT_EQ(doneValue(TestOK(ctx)), QString());
  station.Check1 = true;
  station.Option2 = AddressMode::Broadcast;
  EXPECT_EQ(doneValue(TestOK(ctx)), QString());
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(TextFixture, VerifyAnEmptyQueueShowsTheQueueMessage) {
  station.Option2 = AddressMode::Queue;
  const AddressTarget before = station.target;
  // Put up beforehand so that the later check shows TestOK takes the notice down on this path too.
  op.showNotice(QStringLiteral("正在发送 …"));
  EXPECT_EQ(doneValue(TestOK(ctx)), QString());
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！")});
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_EQ(station.target, before);
  EXPECT_TRUE(line.writes().isEmpty());
}

TEST_F(TextFixture, ASpecifiedAddressIsTakenByItsWholeValue) {
  station.Option2 = AddressMode::Specified;
  station.Text1 = QStringLiteral("7.0");
  answers[7] = QByteArray(1, '\0');
  EXPECT_EQ(doneValue(TestOK(ctx)), QString());
  EXPECT_EQ(writtenHex(), QStringList{"5A5B07D2"});
  // Resolves the same text through the sending side, so that the query and a send agree on address
  // 7 for "7.0".
  const auto target = resolveFor(SendContext{link, op, QString()}, deliveryOf(station).target);
  ASSERT_TRUE(target.has_value());
  EXPECT_EQ(target->TargetAddress, 7);
}

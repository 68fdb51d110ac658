// The scrolling message send, end to end on the in-memory line.
#include "text_fixture.h"

#include "text/scroll_send.h"

using namespace caption;
using caption::testing::TextFixture;

namespace {
using ScrollSend = TextFixture;
// This character encodes to two bytes (D6 D0), so a text of n of them takes 2n code bytes, which
// the length limits below rely on.
QString chinese(int count) { return QString(count, QChar(0x4E2D)); }  // 中
}  // namespace

// ASCII goes out as two-byte full-width codes, so the four characters make 8 code bytes, the 08 of
// the size block. The last byte is the XOR of the size block and the codes: 08 ^ D6 ^ D0 ^ A3 ^ C1
// ^ A1 ^ A1 ^ A3 ^ B1 = 7E.
TEST_F(ScrollSend, BroadcastReplaceBigFont) {
  station.RichTextBox1 = QStringLiteral("中A 1");
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF22000000", "000008", "D6D0A3C1A1A1A3B17E"}));
  // 20 ms between the frame and the size block, plus the 2 ms after and before each write.
  EXPECT_EQ(line.writes()[1].atMs - line.writes()[0].atMs, 24);
  EXPECT_EQ(op.noticeTexts(), (QStringList{"正在发送 …", "操作完成"}));
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_FALSE(line.isOpen());
}

// Device 7 is unchecked, so it is neither among the addresses that end the frame (03 0C) nor
// queried afterwards. Device 3 confirms with a zero byte and 12 has no answer, which leaves "12, "
// in the box. The small font puts 01 in the size block, and that alone turns the check byte from
// 7E into 7F.
TEST_F(ScrollSend, AppendSmallFontToAQueueThenVerify) {
  station.RichTextBox1 = QStringLiteral("中A 1");
  station.Combo8 = 1;
  station.Option2 = AddressMode::Queue;
  checkRows({{3, true}, {7, false}, {12, true}});
  answers[3] = QByteArray(1, '\0');
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 1)), Outcome::Done);
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF22020103030C", "010008", "D6D0A3C1A1A1A3B17F", "5A5B03D2", "5A5B0CD2"}));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("以下为没有发送成功的设备地址码"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("12, "));
  EXPECT_EQ(op.messages[0].message.icon, Icon::None);
}

// With Check5 on, the same call sends the 80 frame in place of 22. Its length field is 0008: 4
// code bytes plus 4. The text block ends in the XOR of its earlier bytes, FE ^ 04 ^ A3 ^ C1 ^ A3 ^
// C2 = F9.
TEST_F(ScrollSend, PowerOnMessageBroadcast) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Check5 = true;
  EXPECT_EQ(station.sendButtonCaption(), QStringLiteral("保存为开机"));
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF80000000080001" "09", "FE000004A3C1A3C2F9"}));
}

// Here the addresses 03 0C are a write of their own between frame and text, whereas the 22 frame
// carries them at its end. Check1 is off, so no delivery queries follow the text block.
TEST_F(ScrollSend, PowerOnMessageWritesTheQueueAsItsOwnBlock) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Check5 = true;
  station.Check1 = false;
  station.Option2 = AddressMode::Queue;
  checkRows({{3, true}, {12, true}});
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF80000000080201" "0B", "030C", "FE000004A3C1A3C2F9"}));
}

// Button index 1 appends even while Check5 is set, so the frame's fourth byte must be 22 and not
// the power-on 80.
TEST_F(ScrollSend, AppendIsNeverTheSaveToPowerOn) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Check5 = true;
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 1)), Outcome::Done);
  ASSERT_FALSE(line.writes().isEmpty());
  EXPECT_EQ(static_cast<quint8>(line.writes()[0].bytes[3]), 0x22);
}

// Three characters are left, A, a blank (A1A1) and B, hence 6 code bytes. value() yields an empty
// string for a missing write, so a send that stops early shows up as a mismatch.
TEST_F(ScrollSend, TrailingBlanksAreDroppedAndInnerBreaksBecomeASpace) {
  station.RichTextBox1 = QStringLiteral("A\r\nB  \r\n\r\n");
  doneValue(SendTextMessage(ctx, 0));
  // Size block 00 00 06; check byte 06 ^ A3 ^ C1 ^ A1 ^ A1 ^ A3 ^ C2 = 05.
  EXPECT_EQ(sentHex().value(1), QStringLiteral("000006"));
  EXPECT_EQ(sentHex().value(2), QStringLiteral("A3C1A1A1A3C205"));
}

// 2000 characters make 4000 code bytes (0FA0), and the text block adds one check byte: 4001 bytes,
// or 8002 hex digits. The record is cleared before the second send so that the empty check sees
// that send alone.
TEST_F(ScrollSend, TwoThousandCharactersPassAndOneMoreIsRefused) {
  station.RichTextBox1 = chinese(2000);
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  EXPECT_EQ(sentHex().value(1), QStringLiteral("000FA0"));  // 4000 code bytes
  EXPECT_EQ(sentHex().value(2).size(), 2 * 4001);

  line.clearRecord();
  station.RichTextBox1 = chinese(2001);
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Stopped);
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_EQ(op.messages.last().message.text, QStringLiteral("超出范围，最多能发送2000个字符"));
}

struct RefusalRow {
  const char* name;
  const char* text;
  int port;
  bool powerOn;
  const char* title;
  const char* message;
};

// TextFixture already brings in ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ScrollRefusals : public TextFixture, public ::testing::WithParamInterface<RefusalRow> {};

// Refusals come before the port is opened, so the line records no event at all. The draft is not
// marked as sent either, unlike in the empty-queue case below.
TEST_P(ScrollRefusals, NothingIsWritten) {
  const RefusalRow& row = GetParam();
  station.RichTextBox1 = QString::fromUtf8(row.text);
  station.Combo1 = row.port;
  station.Check5 = row.powerOn;
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Stopped);
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(line.events().isEmpty());  // the port was not even opened
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QString::fromUtf8(row.title));
  EXPECT_EQ(op.messages[0].message.text, QString::fromUtf8(row.message));
  EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_FALSE(station.DraftSent[0]);
}

// The port row carries a sendable text, so only the closed port (0) can stop it. Positions in the
// messages count characters from 1: the emoji after "ab" is the 3rd although it takes two UTF-16
// units.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScrollRefusals,
    ::testing::Values(
        RefusalRow{"port_closed", "abc", 0, false, "错误", "串口关闭，先选择串口"},
        RefusalRow{"empty", "", 1, false, "错误", "输入信息不能为空"},
        RefusalRow{"one_space", " ", 1, false, "错误", "输入信息不能为空"},
        RefusalRow{"full_width_space", "\xE3\x80\x80", 1, false, "错误", "输入信息不能为空"},
        RefusalRow{"crlf_alone", "\r\n", 1, false, "错误", "输入信息不能为空"},
        RefusalRow{"emoji", "ab\xF0\x9F\x98\x80", 1, false, "错误",
                   "信息中有设备不能显示的字符“\xF0\x9F\x98\x80”（第3个字符），请删除后再发送"},
        RefusalRow{"tab", "a\tb", 1, false, "错误", "信息中有设备不能显示的字符“控制字符9”（第2个字符），请删除后再发送"},
        RefusalRow{"euro_single_byte_0x80", "10\xE2\x82\xAC", 1, false, "错误",
                   "信息中有设备不能显示的字符“\xE2\x82\xAC”（第3个字符），请删除后再发送"}),
    [](const ::testing::TestParamInfo<RefusalRow>& p) { return std::string(p.param.name); });

TEST_F(ScrollSend, PowerOnTextOver4000CodeBytesIsRefused) {
  station.Check5 = true;
  station.RichTextBox1 = chinese(2000);  // exactly 4000 code bytes
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  // Hex digits 12 to 15 are bytes 6 and 7 of the frame, its length field: 4000 + 4 = 4004 = 0FA4.
  EXPECT_EQ(sentHex().value(0).mid(12, 4), QStringLiteral("0FA4"));  // m = n + 4

  line.clearRecord();
  op.messages.clear();
  // A line break is one code byte: 4001 bytes pass the 2000-code limit (4001 / 2 = 2000) but
  // not the power-on limit.
  station.RichTextBox1 = chinese(1999) + QStringLiteral("\n") + chinese(1);
  // Proves that the general length check lets this text through (1999 * 2 + 1 + 2 = 4001 bytes),
  // so the refusal below can only come from the power-on limit.
  ASSERT_TRUE(CheckScrollLength(station.RichTextBox1));
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Stopped);
  EXPECT_TRUE(line.writes().isEmpty());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("错误"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("输入的信息太长了"));
  EXPECT_FALSE(op.noticeVisible);
}

// Text18 asks for an auto-close after 5, so the idle countdown at the end shows that it was held
// back, not that none was wanted.
TEST_F(ScrollSend, EmptyQueueShowsTheQueueMessageAndStillRunsTheCompletion) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Option2 = AddressMode::Queue;
  station.Text18 = QStringLiteral("5");
  checkRows({{3, false}});
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Stopped);
  EXPECT_TRUE(line.writes().isEmpty());
  const QString queue = QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！");
  // The send, the delivery check and the auto-close step each resolve the queue and say so.
  EXPECT_EQ(op.texts(), (QStringList{queue, queue, queue}));
  EXPECT_EQ(op.messages[0].message.title, QString());
  EXPECT_FALSE(station.countdown.running);
  EXPECT_TRUE(station.DraftSent[0]);  // the draft is kept even so
}

// Combo8 selects the draft slot: sending in mode 1 fills and marks slot 1 and leaves slot 0
// unmarked.
TEST_F(ScrollSend, TheSentTextBecomesTheModeDraft) {
  station.Combo8 = 1;
  station.RichTextBox1 = QStringLiteral("小号字");
  doneValue(SendTextMessage(ctx, 0));
  EXPECT_EQ(station.EditorDraft[1], QStringLiteral("小号字"));
  EXPECT_TRUE(station.DraftSent[1]);
  EXPECT_FALSE(station.DraftSent[0]);
}

TEST_F(ScrollSend, AnEmptyAutoCloseFieldBecomesZero) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Text18.clear();
  doneValue(SendTextMessage(ctx, 0));
  EXPECT_EQ(station.Text18, QStringLiteral("0"));
}

// An address and an auto-close time are set so that the later steps would have work to do. The
// single box shows that they do not report the missing port again.
TEST_F(ScrollSend, AMissingPortIsReportedOnceAndNothingIsSent) {
  line.openError = 8002;
  station.RichTextBox1 = QStringLiteral("AB");
  station.Option2 = AddressMode::Specified;
  station.Text1 = QStringLiteral("7");
  station.Text18 = QStringLiteral("30");
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::LinkFailed);
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("该串口不存在！")});
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_FALSE(station.countdown.running);
}

// The error is set during the first write, when the port is already open, so the send itself gets
// through and the next open is the one that fails.
TEST_F(ScrollSend, APortGoneBeforeTheDeliveryCheckEndsTheSendAsALinkFailure) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Option2 = AddressMode::Specified;
  station.Text1 = QStringLiteral("7");
  station.Text18 = QStringLiteral("30");
  line.onWrite = [this](const QByteArray&, qint64) { line.openError = 8002; };  // gone after the send
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::LinkFailed);
  EXPECT_FALSE(line.written().isEmpty());
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("该串口不存在！")});
  EXPECT_FALSE(station.countdown.running);  // no auto-close on a line that is gone
}

// The frame takes 7 bytes and the size block 3, so the cut at 40 falls 30 bytes into the text
// block of 201 (200 code bytes and the check byte). The line must still end closed and the notice
// hidden, without the completion text having been shown.
TEST_F(ScrollSend, APortThatVanishesMidSendIsReported) {
  station.RichTextBox1 = QString(100, QLatin1Char('A'));
  line.cutAfterBytes = 40;  // the frame and the size block pass, the text block breaks
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::LinkFailed);
  EXPECT_EQ(line.written().size(), 40);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_TRUE(op.messages[0].message.text.contains(QStringLiteral("连接已中断")));
  EXPECT_FALSE(line.isOpen());
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_FALSE(op.noticeTexts().contains(QStringLiteral("操作完成")));
}

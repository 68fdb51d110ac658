// The device status report and the stored static subtitle, against a scripted device on the
// in-memory line in virtual time. Link timing here: the request is written 7 ms after the start
// (5 ms after opening, 2 ms before the write); reply delays count from that write.
#include "readback_fixture.h"

#include <random>

using namespace caption;
using caption::testing::Readback;
using caption::testing::s;

namespace {

// The third byte is the address, 07, matching the Text1 value that Status sets.
const QString kRequest7 = QStringLiteral("5A5B0784FE");
// The first text is for a device that sends no header, the second for a header whose announced
// data does not arrive as expected. They differ by more than the final digit, so both are compared
// in full.
const char* kMessage1 = "指定的设备不存在或没连接，请检查指定地址码是否有误或通信异常，请重试！1";
const char* kMessage2 = "指定的设备不存在或没连接，请检查指定地址码是否有误或通信通信异常，请重试！2";

// The report of an all-zero block with no scroll text, for address 7.
const char* kZeroReport =
    "          以下是地址码为 7 的字幕信息\r\n\r\n"
    "滚动字体尺寸：大号\r\n滚动信息：\r\n滚动字符总数：0\r\n\r\n"
    "滚动次数：-1\r\n滚动间歇时间：0秒，间歇功能无效\r\n滚动垂直位置：0\r\n字符亮度：最亮\r\n"
    "滚动背景条效果： ⒈蓝透明背景A\r\n滚动背景条上端高度：0\r\n滚动背景条下端高度：0\r\n"
    "字幕显示项：全部关闭\r\n滚动速度：0\r\n滚动条水平偏移：0\r\n\r\n"
    "开机显示静止信息时间：保持显示\r\n\r\n"
    "台标图文尺寸：0 x 0\r\n台标水平偏移：0\r\n台标图文垂直位置：0\r\n台标图文背景效果： ⒈蓝透明背景A\r\n"
    "台标亮度：最亮\r\n\r\n"
    "静止信息尺寸（像素）：0 x 0\r\n静止信息水平偏移：0\r\n静止信息垂直位置：0\r\n"
    "静止信息背景效果： ⒈蓝透明背景A\r\n静止信息亮度：最亮\r\n";

// 中文 followed by a block: scroll count code 2, pause 10, flag 1, logo style 0x2C.
QByteArray chineseReply() {
  // The block is always 39 bytes and follows the scroll text directly, so a second reply has the
  // text length plus 39 bytes.
  QByteArray block(39, '\0');
  // The report shows this count less one: 2 here gives 滚动次数：1, and the 0 of an all-zero block
  // gives -1.
  block[0] = 2;
  block[14] = 10;
  block[27] = 0x2C;
  block[38] = 1;
  return parseHex(QStringLiteral("D6D0CEC4")) + block;
}

struct Status : Readback {
  Status() {
    station.Option2 = AddressMode::Specified;
    station.Text1 = QStringLiteral("7");
  }
  // Call this after exactly one failed read, since it expects one message and one close on record.
  // An ASSERT in a helper leaves only the helper, so callers that go on to use op.messages[0]
  // check the size again themselves.
  void expectFailure(const char* message) {
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
    EXPECT_EQ(op.messages[0].message.title, QString());
    EXPECT_EQ(s(op.messages[0].message.text), message);
    EXPECT_FALSE(op.noticeVisible);
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(closeTimes().size(), 1);
  }
};

}  // namespace

TEST_F(Status, BroadcastAddressIsRefusedAndNothingSent) {
  station.Option2 = AddressMode::Broadcast;
  station.Text1 = QStringLiteral("255");
  EXPECT_FALSE(doneValue(ReadDeviceStatus(ctx)).has_value());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
  EXPECT_EQ(op.messages[0].message.title, QString());
  EXPECT_EQ(s(op.messages[0].message.text), "这个操作不能为广播地址，只能指定特定设备，请修改指定地址码！");
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(op.notices.isEmpty());
}

TEST_F(Status, Text1ThatIsNoAddressIsRefused) {
  // 256 and -1 lie just outside the range, the other two are no numbers. Each has to be refused
  // before the port opens, which the check after the loop confirms for all four.
  for (const char* text : {"256", "abc", "", "-1"}) {
    op.messages.clear();
    station.Text1 = QString::fromLatin1(text);
    EXPECT_FALSE(doneValue(ReadDeviceStatus(ctx)).has_value()) << text;
    ASSERT_EQ(op.messages.size(), 1) << text;
    EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
    EXPECT_EQ(s(op.messages[0].message.text), "地址码必须为0-255的十进制数") << text;
  }
  EXPECT_TRUE(line.events().isEmpty());
}

TEST_F(Status, QueueModeStillAsksTheAddressInText1Only) {
  station.Option2 = AddressMode::Queue;
  checkRows({{1, true}, {2, true}});
  // The header is three bytes, the first two being the text length with the high byte first.
  // Length 0 means that just the 39-byte block follows.
  answer(kRequest7, QStringLiteral("000000"));
  answerBytes(kRequest7, QByteArray(39, '\0'), 20);
  const auto report = doneValue(ReadDeviceStatus(ctx));
  ASSERT_TRUE(report.has_value());
  // Rows 1 and 2 are checked, yet neither is asked: this read takes its one address from Text1,
  // whatever the mode.
  EXPECT_EQ(writtenHex(), QStringList{"5A5B0784FE"});
  EXPECT_EQ(s(*report), kZeroReport);
  EXPECT_EQ(op.noticeTexts(), QStringList{"正在读取..."});
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Status, ScrollTextAndBlockFromTheDevice) {
  // Length 4 covers the two double-byte characters of chineseReply(), so 4 + 39 = 43 bytes are
  // due, and the report counts 2 characters, not 4.
  answer(kRequest7, QStringLiteral("000401"));
  answerBytes(kRequest7, chineseReply(), 20);
  const auto report = doneValue(ReadDeviceStatus(ctx));
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->contains(QStringLiteral("滚动字体尺寸：小号\r\n滚动信息：中文\r\n滚动字符总数：2\r\n\r\n"
                                              "滚动次数：1\r\n滚动间歇时间：10秒\r\n滚动垂直位置：0\r\n")));
  EXPECT_TRUE(report->contains(QStringLiteral("台标图文背景效果： ⒔蓝背景覆盖\r\n台标亮度：较亮\r\n\r\n")));
}

// The second reply in three bursts; the silence restarts with every byte that comes.
TEST_F(Status, SecondReplyInBursts) {
  struct Row {
    qint64 gap1;
    qint64 gap2;
    bool read;
  };
  // The limit applies to each gap, not to the sum: the first row takes 850 ms in all and is read,
  // because both gaps stay under 500 ms. The last two rows each have one gap above it.
  const Row rows[] = {{400, 450, true}, {450, 300, true}, {100, 100, true}, {600, 10, false}, {10, 700, false}};
  const QByteArray reply = chineseReply();  // 43 bytes: 10 + 20 + 13
  for (const Row& row : rows) {
    script.clear();
    op.messages.clear();
    answer(kRequest7, QStringLiteral("000400"));
    answerBytes(kRequest7, reply.left(10), 20);
    // Delays count from the write of the request, so the gaps add up: the first row delivers at
    // 20, 420 and 870 ms.
    answerBytes(kRequest7, reply.mid(10, 20), 20 + row.gap1);
    answerBytes(kRequest7, reply.mid(30), 20 + row.gap1 + row.gap2);
    const auto report = doneValue(ReadDeviceStatus(ctx));
    EXPECT_EQ(report.has_value(), row.read) << row.gap1 << " " << row.gap2;
    if (row.read) {
      EXPECT_TRUE(report->contains(QStringLiteral("滚动信息：中文\r\n"))) << row.gap1;
      EXPECT_TRUE(op.messages.isEmpty());
    } else {
      ASSERT_EQ(op.messages.size(), 1);
      EXPECT_EQ(s(op.messages[0].message.text), kMessage2);
    }
  }
}

TEST_F(Status, SilentDeviceGivesMessage1AfterHalfASecond) {
  const qint64 start = clock.nowMs();
  EXPECT_FALSE(doneValue(ReadDeviceStatus(ctx)).has_value());
  expectFailure(kMessage1);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(writtenHex(), QStringList{"5A5B0784FE"});
  // Written at 7, silent from 9: the read ends only after more than 500 ms without a byte.
  EXPECT_GT(op.messages[0].atMs - start, 509);
  EXPECT_LT(op.messages[0].atMs - start, 530);
  ASSERT_EQ(closeTimes().size(), 1);
  EXPECT_GT(closeTimes()[0], op.messages[0].atMs);  // the link closes after the message
}

TEST_F(Status, MissingSecondReplyGivesMessage2) {
  answer(kRequest7, QStringLiteral("000400"));
  answerBytes(kRequest7, chineseReply().left(42), 20);  // one byte short
  EXPECT_FALSE(doneValue(ReadDeviceStatus(ctx)).has_value());
  expectFailure(kMessage2);
}

TEST_F(Status, SecondReplyOneByteTooLongInOneBurstFails) {
  answer(kRequest7, QStringLiteral("000400"));
  // 44 bytes arrive together where 43 are due, and the read fails. The next test has the surplus
  // byte come after the count is complete, which does no harm.
  answerBytes(kRequest7, chineseReply() + QByteArray(1, '\x41'), 20);
  EXPECT_FALSE(doneValue(ReadDeviceStatus(ctx)).has_value());
  expectFailure(kMessage2);
}

// An extra byte after the counted bytes is not read: the report is the one without it, and the
// next read starts clean.
TEST_F(Status, ExtraByteAfterTheCountedReplyDoesNotChangeTheReport) {
  answer(kRequest7, QStringLiteral("000400"));
  answerBytes(kRequest7, chineseReply(), 20);
  const auto plain = doneValue(ReadDeviceStatus(ctx));
  ASSERT_TRUE(plain.has_value());

  // This adds to the script that is already there, so the request now gets header, block and, 30
  // ms after the block, the stray byte.
  answerBytes(kRequest7, QByteArray(1, '\x41'), 50);  // arrives while the link is still open
  const auto extra = doneValue(ReadDeviceStatus(ctx));
  ASSERT_TRUE(extra.has_value());
  EXPECT_EQ(s(*extra), s(*plain));

  // The stray byte must not survive into this read: taken as the first header byte, it would
  // announce a wrong text length.
  script.clear();
  answer(kRequest7, QStringLiteral("000000"));
  answerBytes(kRequest7, QByteArray(39, '\0'), 20);
  const auto next = doneValue(ReadDeviceStatus(ctx));
  ASSERT_TRUE(next.has_value());
  EXPECT_EQ(s(*next), kZeroReport);
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(Status, AnnouncedLengthBeyondOneCountedReadIsNotRead) {
  // With the 39-byte block added, 7FD9 (32729) gives 32768, one more than a counted read takes.
  // FFFF gives 65574, and FFD9 (65497) gives 65536, which would become 0 in 16 bits and look like
  // an empty read.
  for (const char* header : {"7FD900", "FFFF00", "FFD900"}) {
    script.clear();
    op.messages.clear();
    line.clearRecord();
    const qint64 start = clock.nowMs();
    answer(kRequest7, QString::fromLatin1(header));
    // These bytes are on offer 17 ms after the header, so a read that did start would find data.
    answerBytes(kRequest7, QByteArray(300, '\x01'), 20);
    EXPECT_FALSE(doneValue(ReadDeviceStatus(ctx)).has_value()) << header;
    expectFailure(kMessage2);
    ASSERT_EQ(op.messages.size(), 1) << header;
    // No second wait: the message follows the header at once.
    EXPECT_LT(op.messages[0].atMs - start, 40) << header;
    EXPECT_EQ(writtenHex(), QStringList{"5A5B0784FE"});
  }
}

TEST_F(Status, LargestReadableReply) {
  answer(kRequest7, QStringLiteral("7FD800"));  // L = 32728: L + 39 = 32767
  QByteArray text;
  // B0A1 is one double-byte character, so 32728 bytes make 16364 of them, and the count below
  // shows that none is lost.
  for (int i = 0; i < 32728 / 2; ++i) text += parseHex(QStringLiteral("B0A1"));
  answerBytes(kRequest7, text + QByteArray(39, '\0'), 20);
  const auto report = doneValue(ReadDeviceStatus(ctx));
  ASSERT_TRUE(report.has_value());
  EXPECT_TRUE(report->contains(QStringLiteral("滚动信息：啊啊啊")));
  EXPECT_TRUE(report->contains(QStringLiteral("啊\r\n滚动字符总数：16364\r\n\r\n")));
  EXPECT_EQ(report->count(QStringLiteral("啊")), 16364);
}

TEST_F(Status, GarbageFromTheDeviceNeverFails) {
  // A fixed seed keeps the random bytes the same from run to run, so a failing round can be
  // repeated.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 30; ++round) {
    script.clear();
    QByteArray reply(40 + round, '\0');  // L = round + 1 text bytes, then the block
    for (auto& c : reply) c = static_cast<char>(byte(random));
    // The length runs from 1 to 30, so the high byte stays 0. The third header byte is random too.
    answerBytes(kRequest7, bytesOf({0, round + 1, byte(random)}), 3);
    answerBytes(kRequest7, reply, 20);
    const auto report = doneValue(ReadDeviceStatus(ctx));
    ASSERT_TRUE(report.has_value()) << round;
    // Brightness is byte 3 of the block, and the block starts after the round + 1 text bytes: in
    // round 0 that is reply[4].
    const auto brightness = static_cast<quint8>(reply[round + 1 + 3]);
    // Codes 0 to 3 have a name; for any other value the report leaves the brightness line out and
    // still succeeds.
    EXPECT_EQ(report->contains(QStringLiteral("字符亮度：")), brightness <= 3) << round;
  }
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(Status, DeviceThatAnswersForeverStillEnds) {
  // Zeros arrive every 10 ms from 3 ms on. The first three form a header of length 0, and the 42nd
  // byte comes 413 ms after the write, well within the bound below.
  answerForever(kRequest7, '\0');
  const auto report = doneValue(ReadDeviceStatus(ctx));
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(s(*report), kZeroReport);  // the first 3 + 39 bytes
  EXPECT_LT(clock.nowMs(), 1000);
  EXPECT_FALSE(line.isOpen());
}

// ---- stored static subtitle ----

namespace {

const QString kSubtitle9 = QStringLiteral("5A5B09905509");

}  // namespace

TEST_F(Readback, StoredSubtitleTable) {
  struct Row {
    const char* header;  // first reply ("": silent)
    const char* text;    // second reply, 30 ms later ("": none)
    const char* result;
  };
  // The header has four bytes: kind, size, and a two-byte value with the high byte first. For kind
  // 01 that value is the text length: 0005 covers B0A1, FF and B0A2, where FF becomes a line
  // break. For kind 02 no second reply is read: 0C is 12 bytes, 12 * 8 = 96 dots, by 0060 = 96,
  // and 12 * 96 = 1152 bytes in all. Length 0 means no subtitle. A short header or text, such as 3
  // bytes of 5, gives the communication error.
  const Row rows[] = {
      {"01200005", "B0A1FFB0A2", "(地址码 9 的设备)  字幕为32x32点阵,信息内容是：\r\n\r\n啊\r\n阿"},
      {"01300004", "D6D0CEC4", "(地址码 9 的设备)  字幕为48x48点阵,信息内容是：\r\n\r\n中文"},
      {"020C0060", "", "(地址码 9 的设备)  图形格式：96 x 96  总字节数：1152"},
      {"01300000", "", "(地址码 9 的设备)  无静止字幕！"},
      {"01300002", "", "(地址码 9 的设备)  通信错误！"},
      {"01200005", "B0A1FF", "(地址码 9 的设备)  通信错误！"},
      {"012000", "", "(地址码 9 的设备)  通信错误！"},
      {"", "", "(地址码 9 的设备)  通信错误！"},
  };
  for (const Row& row : rows) {
    script.clear();
    line.clearRecord();
    answer(kSubtitle9, QString::fromLatin1(row.header));
    answer(kSubtitle9, QString::fromLatin1(row.text), 30);
    EXPECT_EQ(s(doneValue(Get_JzZm(ctx, 9))), row.result) << row.header << " " << row.text;
    EXPECT_EQ(writtenHex(), QStringList{"5A5B09905509"});
    EXPECT_FALSE(line.isOpen());
    EXPECT_EQ(closeTimes().size(), 1);
  }
  // Failures are part of the returned text here, so no row may raise a message.
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(Readback, StoredTextOf65535BytesThatNeverCome) {
  // The length FFFF announces 65535 text bytes, so after the header the read waits until its
  // silence limit ends it.
  answer(kSubtitle9, QStringLiteral("0120FFFF"));  // header at 10 ms
  EXPECT_EQ(s(doneValue(Get_JzZm(ctx, 9))), "(地址码 9 的设备)  通信错误！");
  // 3000 ms of silence after the header, then the 105 ms of closing.
  EXPECT_GT(clock.nowMs(), 10 + 3000 + 105);
  EXPECT_LT(clock.nowMs(), 10 + 3000 + 105 + 20);
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Readback, StoredSubtitleFromADeviceThatAnswersForever) {
  // The size byte 01 is not 20 and is shown as 48x48. The 4 + 257 bytes are complete about 2.6 s
  // after the write; their 10 ms spacing never reaches the silence limit.
  answerForever(kSubtitle9, '\x01');  // header 01 01 01 01: 257 text bytes follow
  const QString text = doneValue(Get_JzZm(ctx, 9));
  EXPECT_TRUE(text.startsWith(QStringLiteral("(地址码 9 的设备)  字幕为48x48点阵,信息内容是：\r\n\r\n"))) << s(text);
  EXPECT_LT(clock.nowMs(), 5000);
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Readback, StoredSubtitleItemUsesText1) {
  // The address is checked before the port is opened, as for the status report.
  station.Text1 = QStringLiteral("300");
  EXPECT_FALSE(doneValue(ReadStoredSubtitle(ctx)).has_value());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
  EXPECT_EQ(s(op.messages[0].message.text), "地址码必须为0-255的十进制数");
  EXPECT_TRUE(line.events().isEmpty());

  station.Text1 = QStringLiteral("9");
  answer(kSubtitle9, QStringLiteral("01300000"));
  const auto text = doneValue(ReadStoredSubtitle(ctx));
  ASSERT_TRUE(text.has_value());
  // A device without a subtitle is still a successful read, so a value is returned; an empty
  // optional is what the refused address gave above.
  EXPECT_EQ(s(*text), "(地址码 9 的设备)  无静止字幕！");
}

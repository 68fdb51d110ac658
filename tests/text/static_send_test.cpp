// The static text send (send modes 2 and 3) on the in-memory line: bytes, pauses, messages,
// the draft and the layout file.
#include <QFile>

#include "text_fixture.h"

#include "text/scroll_send.h"

using namespace caption;
using caption::testing::TextFixture;

namespace {

// Runs the whole static send through SendTextMessage on a simulated line and checks what leaves
// the port and what stays behind. The constructor gives a known big-font setup; a test changes a
// few fields, sends, and then reads the writes, port events, operator messages and the Station. A
// successful send opens the port, checks the layout, writes a frame and then a text block, and
// records the draft and the layout file. Queries and an auto-close frame may follow. Time is
// virtual, so the order and pauses of writes can be compared exactly.
struct StaticSend : TextFixture {
  StaticSend() {
    // The mode chooses the font (2 big, 3 small), and it is also the index into EditorDraft and
    // DraftSent and decides which layout file is written.
    station.Combo8 = 2;
    station.Combo5 = 0;
    station.Text4 = QStringLiteral("5");
    station.Text21 = QStringLiteral("150");
    station.Combo26 = 0;
    station.Combo21 = 0;
  }
  QByteArray saved(const QString& name) {
    QFile f(SaveFiles::matchName(files.savefilesDir(), name));
    // The marker keeps a file that was never written apart from one that exists but is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Open and close events of the port, in order (true: opened).
  QList<bool> openCloses() const {
    QList<bool> out;
    for (const auto& e : line.events()) out.append(e.opened);
    return out;
  }
};

// This message only warns and the send continues; kTooBig below refuses the send.
const QString kWarning = QStringLiteral("输入的字符加上行距结果扫描线大于480，请调整输入字符行数或行距");
const QString kTooBig = QStringLiteral("输入的字符加上行距所占的点阵数据超出设备缓存容量，请调整输入字符或行距");

// `lines` lines of `width` letters, CR LF between them.
QString block(int lines, int width) {
  QStringList all;
  for (int i = 0; i < lines; ++i) all.append(QString(width, QLatin1Char(static_cast<char>('a' + i % 26))));
  return all.join(QStringLiteral("\r\n"));
}


TEST_F(StaticSend, BigFontBroadcast) {
  station.RichTextBox1 = QStringLiteral("中文");
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  // After the command byte 23 come the address count, font, spacing, two 16-bit positions (0005,
  // 0096), the brightness and background byte, the text length 0004, the power-on flag and the
  // 16-bit closing time. The last byte is the XOR of everything after 23: 05 ^ 96 ^ 04 = 97. The
  // text block ends in its own XOR, 0C. A broadcast has count 0 and no address list.
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF230000000005009600000400000097", "D6D0CEC40C"}));
  // 5 ms between the frame and the block, plus the 2 ms after and before each write.
  ASSERT_EQ(line.writes().size(), 2);
  EXPECT_EQ(line.writes()[1].atMs - line.writes()[0].atMs, 9);
  EXPECT_EQ(op.noticeTexts(), (QStringList{"正在发送 …", "操作完成"}));
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(station.EditorDraft[2], QStringLiteral("中文"));
  EXPECT_TRUE(station.DraftSent[2]);
  // One value per line: spacing, the two positions, brightness, background. The small font has its
  // own file, which must stay untouched here.
  EXPECT_EQ(saved(QStringLiteral("jz_zkda_cs.txt")), QByteArray("0\r\n5\r\n150\r\n0\r\n0\r\n"));
  EXPECT_EQ(saved(QStringLiteral("jz_zkxia_cs.txt")), QByteArray("<missing>"));
}

TEST_F(StaticSend, SmallFontToAQueueAsPowerOnTextWithAutoClose) {
  station.Combo8 = 3;
  station.RichTextBox1 = QStringLiteral("中\r\n文");
  station.Combo5 = 2;
  station.Combo26 = 1;
  station.Combo21 = 6;
  station.Check5 = true;
  station.Text18 = QStringLiteral("30");
  station.Option2 = AddressMode::Queue;
  // Row 7 is unchecked, so it must appear neither in the address list of the frame nor among the
  // delivery queries.
  checkRows({{3, true}, {7, false}, {12, true}});
  // Built with an explicit length because a "\0" literal would give an empty array, and the device
  // would then seem to stay silent.
  answers[3] = QByteArray(1, '\0');
  answers[12] = QByteArray(1, '\0');
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  // Brightness and background share a byte: 1 × 32 + 6 = 26 hex. The addresses 03 and 0C come
  // after the checksum AE and are not part of it. One D2 query per address follows, then the
  // closing frame 24 with the time 001E, which is 30.
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF230201020005009626000501001EAE030C", "D6D0FFCEC4F3", "5A5B03D2", "5A5B0CD2",
                                    "5A5BFF2402001E00030C"}));
  EXPECT_TRUE(op.messages.isEmpty());  // both confirmed
  EXPECT_TRUE(station.countdown.running);
  EXPECT_EQ(station.EditorDraft[3], QStringLiteral("中\r\n文"));  // the typed text, not the laid-out one
  EXPECT_EQ(saved(QStringLiteral("jz_zkxia_cs.txt")), QByteArray("2\r\n5\r\n150\r\n1\r\n6\r\n"));
}

TEST_F(StaticSend, TheDraftIsTheTypedTextNotTheLayout) {
  station.RichTextBox1 = QString(17, QChar(0x4E2D)) + QStringLiteral("\r\n");
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  // 16 + break + 1: n = 32 + 1 + 2 = 35 code bytes, the trailing break dropped by the layout.
  EXPECT_EQ(sentHex().value(0).mid(24, 4), QStringLiteral("0023"));
  // Sixteen two-byte characters fill bytes 0 to 31 of the block, so the inserted break is byte 32,
  // at hex position 64.
  EXPECT_EQ(sentHex().value(1).mid(64, 2), QStringLiteral("FF"));
  EXPECT_EQ(station.EditorDraft[2], QString(17, QChar(0x4E2D)) + QStringLiteral("\r\n"));
}

TEST_F(StaticSend, ElevenLinesWarnAboutTheScanLinesAndTheSendGoesOn) {
  station.RichTextBox1 = block(11, 1);  // 528 scan lines, 3168 bytes of dots
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.text, kWarning);
  EXPECT_EQ(op.messages[0].message.title, QString());
  EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
  ASSERT_EQ(sentHex().size(), 2);
  EXPECT_EQ(sentHex().value(0).mid(24, 4), QStringLiteral("0020"));  // 11 letters × 2 + 10 breaks = 32
  // The warning comes while the port is open, before the busy notice.
  EXPECT_EQ(openCloses(), (QList<bool>{true, false}));
  EXPECT_LT(line.events()[0].atMs, op.messages[0].atMs);
  // Not strictly less: virtual time need not advance between the message and the notice, so both
  // may carry the same millisecond.
  EXPECT_LE(op.messages[0].atMs, op.notices.first().atMs);
}

struct BufferRow {
  const char* name;
  int mode;
  int spacing;
  int lines;
  int width;
  // More than 480 scan lines. It is independent of sent, since many short lines can pass the
  // screen height and still need few bytes.
  bool warned;
  // Whether the dot data fits the device buffer. When both limits are passed, the warning comes
  // first and the refusal second.
  bool sent;
};

// Builds on TextFixture and not on StaticSend, so the fields the test does not set keep the
// Station's defaults; only mode, spacing and text matter for the two limits.
class StaticBuffer : public TextFixture, public ::testing::WithParamInterface<BufferRow> {};

TEST_P(StaticBuffer, TheDotBufferDecides) {
  const BufferRow& row = GetParam();
  station.Combo8 = row.mode;
  station.Combo5 = row.spacing;
  station.RichTextBox1 = block(row.lines, row.width);
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), row.sent ? Outcome::Done : Outcome::Stopped);
  QStringList expected;
  if (row.warned) expected.append(kWarning);
  if (!row.sent) expected.append(kTooBig);
  EXPECT_EQ(op.texts(), expected);
  // Refused or not, the port was opened once for the send and closed again.
  ASSERT_GE(line.events().size(), 2);
  EXPECT_TRUE(line.events()[0].opened);
  EXPECT_FALSE(line.events()[1].opened);
  EXPECT_FALSE(line.isOpen());
  if (row.sent) {
    ASSERT_GE(line.writes().size(), 2);
    // Byte 3 is the command; 23 hex marks the static text frame.
    EXPECT_EQ(static_cast<quint8>(line.written()[3]), 0x23);
    EXPECT_EQ(op.noticeTexts(), (QStringList{"正在发送 …", "操作完成"}));
  } else {
    EXPECT_TRUE(line.writes().isEmpty());
    EXPECT_TRUE(op.noticeTexts().isEmpty());
    EXPECT_FALSE(op.noticeVisible);
    EXPECT_FALSE(station.DraftSent[static_cast<size_t>(row.mode)]);
    // A missing file and an empty one both count as not saved.
    EXPECT_TRUE(files.readText(row.mode == 2 ? QStringLiteral("jz_zkda_cs.txt") : QStringLiteral("jz_zkxia_cs.txt"))
                    .value_or(QString())
                    .isEmpty());
  }
}

// The rows close in on both limits: 480 scan lines pass without a warning and 489 do not, while
// 33152 bytes are sent and 33936 refused. The bytes follow from width × row bytes × scan lines, as
// in 14 × 4 × 592 = 33152 for the full buffer with spacing 8.
INSTANTIATE_TEST_SUITE_P(
    Rows, StaticBuffer,
    ::testing::Values(BufferRow{"big_seven_full_lines", 2, 0, 7, 16, false, true},             // 32256 bytes
                      BufferRow{"big_eight_full_lines", 2, 0, 8, 16, false, false},            // 36864 bytes
                      BufferRow{"big_seven_full_lines_spacing_16", 2, 16, 7, 16, false, false},  // 41472 bytes
                      BufferRow{"big_ten_lines_fill_the_screen", 2, 0, 10, 4, false, true},      // 480 scan lines
                      BufferRow{"big_ten_lines_spacing_1", 2, 1, 10, 4, true, true},             // 489 scan lines
                      BufferRow{"small_exactly_full", 3, 0, 37, 7, true, true},                  // 33152 bytes
                      BufferRow{"small_one_line_more", 3, 0, 38, 7, true, false},                // 34048 bytes
                      BufferRow{"small_full_with_spacing", 3, 8, 15, 14, true, true},            // 33152 bytes
                      BufferRow{"small_spacing_one_more", 3, 9, 15, 14, true, false},            // 33936 bytes
                      BufferRow{"small_fifteen_lines_fill_the_screen", 3, 0, 15, 17, false, true}),
    [](const ::testing::TestParamInfo<BufferRow>& p) { return std::string(p.param.name); });

TEST_F(StaticSend, ATypedBopomofoTravelsAsALineBreak) {
  station.RichTextBox1 = QStringLiteral("AㄅB");
  doneValue(SendTextMessage(ctx, 0));
  // The checksum covers the replaced byte too: A3 ^ C1 ^ FF ^ A3 ^ C2 = FC.
  EXPECT_EQ(sentHex().value(1), QStringLiteral("A3C1FFA3C2FC"));
}

TEST_F(StaticSend, EmptyPositionsGetTheirFallbackBeforeTheSend) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Text4.clear();
  station.Text21.clear();
  station.Text18.clear();
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  // The fallback values are written back to the Station, so the operator's fields, the frame and
  // the layout file all agree afterwards.
  EXPECT_EQ(station.Text4, QStringLiteral("3"));
  EXPECT_EQ(station.Text21, QStringLiteral("70"));
  EXPECT_EQ(station.Text18, QStringLiteral("0"));
  // Bytes 7 to 10 hold the two positions: 0003 and 0046, which is 70.
  EXPECT_EQ(sentHex().value(0).mid(14, 8), QStringLiteral("00030046"));
  EXPECT_EQ(saved(QStringLiteral("jz_zkda_cs.txt")), QByteArray("0\r\n3\r\n70\r\n0\r\n0\r\n"));
}

TEST_F(StaticSend, WideValuesTravelAsUnsigned16Bits) {
  struct Row {
    const char* text18;
    const char* bytes;
  };
  // The values straddle the signed 16-bit limit of 32767, so a signed conversion on the way would
  // fail on the second and third.
  for (const Row& r : {Row{"32767", "7FFF"}, Row{"32768", "8000"}, Row{"60000", "EA60"}}) {
    // Without this, sentHex()[0] would still be the frame of the previous pass.
    line.clearRecord();
    station.RichTextBox1 = QStringLiteral("AB");
    station.Text18 = QString::fromLatin1(r.text18);
    // A send with a closing time leaves a countdown behind; each pass starts from a fresh one.
    station.countdown = {};
    doneValue(SendTextMessage(ctx, 0));
    ASSERT_FALSE(sentHex().isEmpty());
    EXPECT_EQ(sentHex()[0].mid(30, 4), QString::fromLatin1(r.bytes)) << r.text18;
    // The auto-close frame carries the same two bytes.
    EXPECT_EQ(sentHex().last().mid(10, 4), QString::fromLatin1(r.bytes)) << r.text18;
  }
}

TEST_F(StaticSend, IndexesOutsideTheListsNeverReachTheFrame) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Combo5 = 40;
  station.Combo26 = 9;
  station.Combo21 = -3;
  station.Text4 = QStringLiteral("5000");  // a text the validation would have refused
  doneValue(SendTextMessage(ctx, 0));
  // Out-of-range settings are pulled to the nearest limit instead of stopping the send: 40 becomes
  // 16, 5000 becomes 860, 9 becomes 4 and -3 becomes 0. The shared byte is then 4 × 32 + 0 = 80
  // hex.
  const QString frame = sentHex().value(0);
  EXPECT_EQ(frame.mid(12, 2), QStringLiteral("10"));    // spacing 16
  EXPECT_EQ(frame.mid(14, 4), QStringLiteral("035C"));  // offset 860
  EXPECT_EQ(frame.mid(22, 2), QStringLiteral("80"));    // brightness 4, background 0
}

TEST_F(StaticSend, AQueueWithoutCheckedRowsSendsNothing) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Option2 = AddressMode::Queue;
  checkRows({{3, false}});
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Stopped);
  // The empty selection is noticed before the port is opened, unlike the buffer refusal, which
  // comes after it.
  EXPECT_TRUE(line.events().isEmpty());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QString());
  EXPECT_EQ(op.messages[0].message.text,
            QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！"));
  EXPECT_FALSE(station.DraftSent[2]);
}

TEST_F(StaticSend, RefusalsBeforeTheBranchAndOfUnsendableText) {
  struct Row {
    int port;
    const char* text;
    const char* message;
  };
  // A text of line breaks alone counts as empty. The position in the message starts at 1, and a
  // control character is named by its code because it has no visible form: the tab in "A\tB" is
  // code 9 at position 2.
  const Row rows[] = {
      {0, "AB", "串口关闭，先选择串口"},
      {1, "\r\n", "输入信息不能为空"},
      {1, "A\tB", "信息中有设备不能显示的字符“控制字符9”（第2个字符），请删除后再发送"},
      {1, "A\xE2\x82\xAC", "信息中有设备不能显示的字符“\xE2\x82\xAC”（第2个字符），请删除后再发送"},
  };
  for (const Row& r : rows) {
    // Messages pile up over the passes, so the count of one below needs an empty list each time.
    op.messages.clear();
    station.Combo1 = r.port;
    station.RichTextBox1 = QString::fromUtf8(r.text);
    EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Stopped) << r.message;
    ASSERT_EQ(op.messages.size(), 1) << r.message;
    EXPECT_EQ(op.messages[0].message.title, QStringLiteral("错误"));
    EXPECT_EQ(op.messages[0].message.text, QString::fromUtf8(r.message));
  }
  EXPECT_TRUE(line.events().isEmpty());
}

TEST_F(StaticSend, AMissingPortStopsBeforeTheLayout) {
  line.openError = 8002;
  station.RichTextBox1 = block(8, 16);  // would be refused by the buffer check
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::LinkFailed);
  EXPECT_TRUE(line.writes().isEmpty());
  // Only the port message appears, which proves that the oversized text was never measured.
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("该串口不存在！")});
  EXPECT_FALSE(station.DraftSent[2]);
}

TEST_F(StaticSend, APortThatVanishesMidSendIsReportedAndNotVerified) {
  // The forty letters wrap to 16, 16 and 8, giving 80 code bytes, two FF and a checksum: 83 bytes,
  // long enough for the cut to fall inside the block.
  station.RichTextBox1 = QString(40, QLatin1Char('A'));
  station.Option2 = AddressMode::Specified;
  station.Text1 = QStringLiteral("7");
  line.cutAfterBytes = 30;  // the frame passes, the block breaks
  EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::LinkFailed);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(openCloses(), (QList<bool>{true, false}));  // no delivery query, no auto-close
  EXPECT_TRUE(station.DraftSent[2]);  // the text was typed and partly sent: kept as the draft
}

TEST_F(StaticSend, PictureModesNeverTakeTheStaticBranch) {
  station.RichTextBox1 = QStringLiteral("AB");
  // These modes end without a message or a port event, even though there is text to send.
  for (int mode : {4, 5, 6}) {
    station.Combo8 = mode;
    EXPECT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Stopped) << mode;
  }
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(op.messages.isEmpty());
}

}  // namespace

// The read-back decoders: status report, stored subtitle, scan report and identity texts.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "protocol/bytes.h"
#include "protocol/replies.h"

using namespace caption;

namespace {

// Converts to UTF-8, so comparisons work on bytes and a failed check prints readable Chinese
// instead of a QString dump.
std::string s(const QString& text) { return text.toStdString(); }

// A 39-byte status block filled field by field.
struct Block {
  // Starts all zero, so a position that a test leaves alone holds 0.
  QByteArray bytes = QByteArray(39, '\0');
  // Positions must stay within 0 to 38. Values up to 255 are stored as raw bytes, and the returned
  // reference lets calls be chained.
  Block& set(int pos, int value) {
    bytes[pos] = static_cast<char>(value);
    return *this;
  }
  // Stores the high byte first: word(22, 480) puts 0x01 at 22 and 0xE0 at 23. It uses two
  // positions, so 37 is the last valid start.
  Block& word(int pos, int value) {
    set(pos, (value >> 8) & 0xFF);
    return set(pos + 1, value & 0xFF);
  }
};

// The block of the reference report below.
Block referenceBlock() {
  // Several values are encoded, not shown as they stand. Byte 0 holds the scroll count plus one (5
  // gives 4), and byte 9 is divided by 5 with the remainder dropped (14 gives 2). Bytes 21 and 28
  // count units of 8 pixels (12 gives 96, 10 gives 80). Bytes 27 and 34 pack the effect index in
  // the low five bits and the brightness in the top three: 0x2C is effect 12 with brightness 1,
  // 0x47 is effect 7 with brightness 2.
  Block b;
  b.set(0, 5).word(1, 85).set(3, 1).set(4, 12).set(5, 3).set(6, 4).set(7, 3).set(8, 7).set(9, 14);
  b.set(10, 0xAA).set(11, 0xBB).set(12, 0xCC);  // not shown
  // Bytes 15 to 18, like 35 to 37 below, get distinct nonzero values that appear nowhere in the
  // expected report, so a decoder reading a wrong offset changes the text.
  b.word(13, 10).set(15, 0x11).set(16, 0x22).set(17, 0x33).set(18, 0x44);
  b.word(19, 30).set(21, 12).word(22, 480).set(24, 20).word(25, 100).set(27, 0x2C);
  b.set(28, 10).word(29, 80).set(31, 5).word(32, 200).set(34, 0x47);
  b.set(35, 0x55).set(36, 0x66).set(37, 0x77).set(38, 1);
  return b;
}

// Two double-byte codes, D6D0 and CEC4, so four bytes count as two characters.
const QByteArray kChineseCodes = parseHex(QStringLiteral("D6D0CEC4"));  // 中文

}  // namespace

// Compares the whole report, which fixes the order of the lines, the blank lines between groups
// and the CRLF endings. Other tests look only at fragments and rely on this one for the overall
// layout.
TEST(StatusReport, ReferenceReportLineByLine) {
  const QString report = StatusReportText(QStringLiteral("7"), 0, kChineseCodes, referenceBlock().bytes);
  const char* expected =
      "          以下是地址码为 7 的字幕信息\r\n\r\n"
      "滚动字体尺寸：大号\r\n滚动信息：中文\r\n"
      "滚动字符总数：2\r\n\r\n"
      "滚动次数：4\r\n"
      "滚动间歇时间：10秒\r\n"
      "滚动垂直位置：85\r\n"
      "字符亮度：较亮\r\n"
      "滚动背景条效果： ⒔蓝背景覆盖\r\n"
      "滚动背景条上端高度：3\r\n"
      "滚动背景条下端高度：4\r\n"
      "字幕显示项：全部显示\r\n"
      "滚动速度：7\r\n"
      "滚动条水平偏移：2\r\n\r\n"
      "开机显示静止信息时间：30秒\r\n\r\n"
      "台标图文尺寸：96 x 480\r\n"
      "台标水平偏移：20\r\n"
      "台标图文垂直位置：100\r\n"
      "台标图文背景效果： ⒔蓝背景覆盖\r\n"
      "台标亮度：较亮\r\n\r\n"
      "静止信息尺寸（像素）：80 x 80\r\n"
      "静止信息水平偏移：5\r\n"
      "静止信息垂直位置：200\r\n"
      "静止信息背景效果： ⒏绿透明背景D\r\n"
      "静止信息亮度：较暗\r\n";
  EXPECT_EQ(s(report), expected);
}

// The address is passed as text and must not go through a number, which would turn 7.0 into 7.
TEST(StatusReport, AddressIsShownAsTyped) {
  const QString report = StatusReportText(QStringLiteral("7.0"), 0, {}, referenceBlock().bytes);
  EXPECT_TRUE(report.startsWith(QStringLiteral("          以下是地址码为 7.0 的字幕信息\r\n\r\n")));
}

TEST(StatusReport, ScrollPartByFontAndLength) {
  struct Row {
    quint8 font;
    const char* textHex;
    const char* scrollPart;  // from after the address line up to the scroll count line
  };
  // Font 2 drops both the size line and the label before the text. The character total is the byte
  // count divided by two, whatever the bytes decode to: three bytes give 1.5 while the unpaired
  // last byte shows nothing, and 0041B0A1 gives 2 because the zero high byte makes 41 a full pair.
  const Row rows[] = {
      {0, "", "滚动字体尺寸：大号\r\n滚动信息：\r\n滚动字符总数：0\r\n\r\n"},
      {1, "D6D0CEC4", "滚动字体尺寸：小号\r\n滚动信息：中文\r\n滚动字符总数：2\r\n\r\n"},
      {2, "D6D0CEC4", "中文\r\n滚动字符总数：2\r\n\r\n"},
      {0, "D6D0CE", "滚动字体尺寸：大号\r\n滚动信息：中\r\n滚动字符总数：1.5\r\n\r\n"},
      {0, "0041B0A1", "滚动字体尺寸：大号\r\n滚动信息：A啊\r\n滚动字符总数：2\r\n\r\n"},
  };
  const QString head = QStringLiteral("          以下是地址码为 3 的字幕信息\r\n\r\n");
  for (const Row& row : rows) {
    const QString report =
        StatusReportText(QStringLiteral("3"), row.font, parseHex(QString::fromLatin1(row.textHex)), referenceBlock().bytes);
    // The scroll count line is appended so that the comparison also proves nothing extra stands
    // between the total and that line.
    const QString expected = head + QString::fromUtf8(row.scrollPart) + QStringLiteral("滚动次数：4\r\n");
    EXPECT_EQ(s(report.left(expected.size())), s(expected)) << row.textHex;
  }
}

TEST(StatusReport, ScrollCountTable) {
  // Codes up to 21 mean one less than their value, so 0 yields -1. Codes 22 to 25 stand for 30,
  // 40, 50 and 100, and from 26 on scrolling is endless. The lines carry no CRLF here, unlike
  // those of pauseLine.
  const std::pair<int, const char*> rows[] = {
      {0, "滚动次数：-1"},  {1, "滚动次数：0"},   {2, "滚动次数：1"},   {21, "滚动次数：20"},
      {22, "滚动次数：30"}, {23, "滚动次数：40"}, {24, "滚动次数：50"}, {25, "滚动次数：100"},
      {26, "滚动次数：不停滚动"}, {40, "滚动次数：不停滚动"}, {255, "滚动次数：不停滚动"}};
  for (auto [code, line] : rows) EXPECT_EQ(s(scrollCountLine(static_cast<quint8>(code))), line) << code;
}

TEST(StatusReport, PauseLineTable) {
  struct Row {
    int code;
    int pause;
    int flag;
    const char* line;
  };
  // The order of the checks matters. With a finite count (code up to 25) a negative pause gives an
  // empty string, zero is reported as having no effect, and only a positive pause looks at the
  // flag, where any nonzero value such as 255 means enabled. With an endless count the flag plays
  // no part, and a negative pause is printed instead of dropped: code 255 with -5 shows -5
  // seconds.
  const Row rows[] = {
      {5, 10, 1, "滚动间歇时间：10秒\r\n"},
      {25, 1, 255, "滚动间歇时间：1秒\r\n"},
      {5, 10, 0, "滚动间歇时间：10秒，但现已被取消了间歇功能\r\n"},
      {5, 0, 1, "滚动间歇时间：0秒，间歇功能无效\r\n"},
      {25, 0, 0, "滚动间歇时间：0秒，间歇功能无效\r\n"},
      {5, -1, 1, ""},
      {25, -32768, 0, ""},
      {26, 10, 1, "滚动间歇时间：10秒，但由于滚动次数设置了不停滚动，所以间歇功能无效\r\n"},
      {26, 32767, 0, "滚动间歇时间：32767秒，但由于滚动次数设置了不停滚动，所以间歇功能无效\r\n"},
      {26, 0, 1, "滚动间歇时间：0秒，间歇功能无效\r\n"},
      {255, -5, 0, "滚动间歇时间：-5秒，间歇功能无效\r\n"},
  };
  for (const Row& r : rows)
    EXPECT_EQ(s(pauseLine(static_cast<quint8>(r.code), static_cast<qint16>(r.pause), static_cast<quint8>(r.flag))), r.line)
        << r.code << " " << r.pause << " " << r.flag;
}

TEST(StatusReport, PauseFieldsComeFromBytes13And38) {
  Block b = referenceBlock();
  // Zero pause together with endless scrolling: the plain "no effect" wording wins over the one
  // that blames endless scrolling.
  b.set(0, 26).word(13, 0);
  const QString report = StatusReportText(QStringLiteral("1"), 0, {}, b.bytes);
  EXPECT_TRUE(report.contains(QStringLiteral("\r\n滚动间歇时间：0秒，间歇功能无效\r\n滚动垂直位置：85\r\n")));
  // The count has to be finite again, since the cancel flag in byte 38 is ignored while scrolling
  // is endless.
  b.set(0, 5).word(13, 10).set(38, 0);
  EXPECT_TRUE(StatusReportText(QStringLiteral("1"), 0, {}, b.bytes)
                  .contains(QStringLiteral("滚动间歇时间：10秒，但现已被取消了间歇功能\r\n")));
  b.word(13, 0xFFFF);  // -1: no pause line at all
  EXPECT_TRUE(StatusReportText(QStringLiteral("1"), 0, {}, b.bytes)
                  .contains(QStringLiteral("滚动次数：4\r\n滚动垂直位置：85\r\n")));
}

TEST(StatusReport, BackgroundEffectNames) {
  // Indexes start at 0 while the printed numerals start at 1, so index 12 is ⒔. The leading space
  // is part of the name.
  const char* names[] = {" ⒈蓝透明背景A", " ⒉蓝透明背景B", " ⒊蓝透明背景C", " ⒋蓝透明背景D", " ⒌绿透明背景A",
                         " ⒍绿透明背景B", " ⒎绿透明背景C", " ⒏绿透明背景D", " ⒐灰透明背景A", " ⒑灰透明背景B",
                         " ⒒灰透明背景C", " ⒓灰透明背景D", " ⒔蓝背景覆盖",  " ⒕绿背景覆盖",  " ⒖灰背景覆盖",
                         " ⒗黑背景覆盖",  " ⒘无背景全透明"};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(s(BackgroundEffectName(i)), names[i]) << i;
  // 17 is the first index past the table, 31 the largest that five bits can hold and 255 the
  // largest that a whole byte can hold.
  for (int i : {-1, 17, 31, 255}) EXPECT_TRUE(BackgroundEffectName(i).isEmpty()) << i;
}

// One field changed in the reference block: what the report then holds, and what it lacks.
TEST(StatusReport, FieldTable) {
  struct Row {
    int pos;
    const char* hex;      // the bytes written at pos
    const char* present;  // text the report contains
    const char* absent;   // text the report lacks ("" for none)
  };
  // The rows sit on the limits of each field. Words are signed: EA60 is 60000 unsigned but prints
  // as -5536, and a logo height of FFFF prints as -1 because only values from 481 up are invalid.
  // An unknown effect keeps its label with an empty name, whereas an unknown brightness removes
  // its line. In byte 27, 0x91 does both: low bits 17, top bits 4. The blank line after the logo
  // brightness goes away with it.
  const Row rows[] = {
      {3, "00", "\r\n字符亮度：最亮\r\n滚动背景条效果：", ""},
      {3, "02", "\r\n字符亮度：较暗\r\n", ""},
      {3, "03", "\r\n字符亮度：最暗\r\n", ""},
      {3, "04", "滚动垂直位置：85\r\n滚动背景条效果：", "字符亮度："},
      {4, "10", "滚动背景条效果： ⒘无背景全透明\r\n", ""},
      {4, "11", "滚动背景条效果：\r\n滚动背景条上端高度：3\r\n", ""},
      {7, "00", "字幕显示项：全部关闭\r\n", ""},
      {7, "01", "字幕显示项：仅显示滚动\r\n", ""},
      {7, "02", "字幕显示项：仅显示静止信息\r\n", ""},
      {7, "04", "滚动背景条下端高度：4\r\n滚动速度：7\r\n", "字幕显示项："},
      {9, "0E", "滚动条水平偏移：2\r\n\r\n", ""},
      {9, "FF", "滚动条水平偏移：51\r\n\r\n", ""},
      {9, "04", "滚动条水平偏移：0\r\n\r\n", ""},
      {1, "FFFE", "滚动垂直位置：-2\r\n", ""},
      {19, "0000", "开机显示静止信息时间：保持显示\r\n\r\n", ""},
      {19, "EA60", "开机显示静止信息时间：-5536秒\r\n\r\n", ""},
      {22, "01E1", "台标图文尺寸：无效\r\n台标水平偏移：", ""},
      {22, "01E0", "台标图文尺寸：96 x 480\r\n", ""},
      {22, "FFFF", "台标图文尺寸：96 x -1\r\n", ""},
      {27, "2C", "台标图文背景效果： ⒔蓝背景覆盖\r\n台标亮度：较亮\r\n\r\n静止信息尺寸", ""},
      {27, "60", "台标图文背景效果： ⒈蓝透明背景A\r\n台标亮度：最暗\r\n\r\n", ""},
      {27, "91", "台标图文背景效果：\r\n静止信息尺寸（像素）：80 x 80\r\n", "台标亮度："},
      {27, "E0", "台标图文背景效果： ⒈蓝透明背景A\r\n静止信息尺寸", "台标亮度："},
      {28, "FF", "静止信息尺寸（像素）：2040 x 80\r\n", ""},
      {29, "7FFF", "静止信息尺寸（像素）：80 x 32767\r\n", ""},
      {34, "00", "静止信息背景效果： ⒈蓝透明背景A\r\n静止信息亮度：最亮\r\n", ""},
      {34, "7F", "静止信息背景效果：\r\n静止信息亮度：最暗\r\n", ""},
      {34, "80", "静止信息背景效果： ⒈蓝透明背景A\r\n", "静止信息亮度："},
  };
  for (const Row& row : rows) {
    // A fresh copy for each row keeps the changes from adding up.
    Block b = referenceBlock();
    const QByteArray value = parseHex(QString::fromLatin1(row.hex));
    for (int i = 0; i < value.size(); ++i) b.set(row.pos + i, static_cast<quint8>(value[i]));
    const QString report = StatusReportText(QStringLiteral("1"), 0, {}, b.bytes);
    // Where the expected text spans two lines, the match also proves that no line stands between
    // them.
    EXPECT_TRUE(report.contains(QString::fromUtf8(row.present))) << row.pos << " " << row.hex << "\n" << s(report);
    // The empty marker has to be skipped, because every string contains the empty string and the
    // check would fail.
    if (*row.absent) {
      EXPECT_FALSE(report.contains(QString::fromUtf8(row.absent))) << row.pos << " " << row.hex;
    }
  }
}

// Random blocks and texts: the report never fails, and the optional lines follow the tables.
TEST(StatusReport, GarbageBlocksFollowTheTables) {
  // The fixed seed makes a failing round repeatable with the same standard library. The
  // distribution's algorithm is left to the implementation, so another library may draw different
  // blocks.
  std::mt19937 random(20240607);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 500; ++round) {
    QByteArray block(39, '\0');
    for (auto& c : block) c = static_cast<char>(byte(random));
    // Lengths run from 0 to 39, so empty texts and odd byte counts both occur.
    QByteArray text(byte(random) % 40, '\0');
    for (auto& c : text) c = static_cast<char>(byte(random));
    // The cast matters where char is signed: a byte such as 0x91 would otherwise compare as
    // negative and pass the upper limits below.
    const auto at = [&](int i) { return static_cast<quint8>(block[i]); };
    const QString report = StatusReportText(QStringLiteral("9"), static_cast<quint8>(round % 4), text, block);

    EXPECT_EQ(report.contains(QStringLiteral("字符亮度：")), at(3) <= 3) << round;
    EXPECT_EQ(report.contains(QStringLiteral("字幕显示项：")), at(7) <= 3) << round;
    // Masking keeps the top three bits in place, so values 0 to 3 appear as 0x00 to 0x60. 0x91
    // masks to 0x80 and has no brightness line.
    EXPECT_EQ(report.contains(QStringLiteral("台标亮度：")), (at(27) & 0xE0) <= 0x60) << round;
    EXPECT_EQ(report.contains(QStringLiteral("静止信息亮度：")), (at(34) & 0xE0) <= 0x60) << round;
    EXPECT_EQ(report.contains(QStringLiteral("滚动字体尺寸：")), round % 4 < 2) << round;
    const auto pause = static_cast<qint16>(at(13) << 8 | at(14));
    // The line is missing in one case only: a finite count with a negative pause.
    EXPECT_EQ(report.contains(QStringLiteral("滚动间歇时间：")), !(at(0) <= 25 && pause < 0)) << round;
    // For an effect byte above 16 the name is empty, so this expects the label directly followed
    // by the line end.
    EXPECT_TRUE(report.contains(QStringLiteral("滚动背景条效果：") + BackgroundEffectName(at(4)) + QStringLiteral("\r\n")));
    EXPECT_TRUE(report.contains(QStringLiteral("滚动速度：%1\r\n").arg(at(8))));
    // Signed as in the decoder: words from 0x8000 up become negative and therefore do not count as
    // invalid.
    const auto logoHeight = static_cast<qint16>(at(22) << 8 | at(23));
    EXPECT_EQ(report.contains(QStringLiteral("台标图文尺寸：无效\r\n")), logoHeight >= 481) << round;
    EXPECT_EQ(report.contains(QStringLiteral("保持显示")), at(19) == 0 && at(20) == 0) << round;
    // Matches only the start of the number: three bytes look for 1 and find it in 1.5.
    EXPECT_TRUE(report.contains(QStringLiteral("滚动字符总数：") + QString::number(text.size() / 2))) << round;
    EXPECT_TRUE(report.endsWith(QStringLiteral("\r\n")));
  }
}

TEST(StatusReport, ShortBlockReadsAsZeros) {
  // Byte 0 is present and gives 5 - 1 = 4. The start-up time at 19 and the brightness at 34 lie
  // past the end and must read as zero, giving "keep showing" and the brightest level.
  const QString report = StatusReportText(QStringLiteral("1"), 0, {}, QByteArray(3, '\x05'));
  EXPECT_TRUE(report.contains(QStringLiteral("滚动次数：4\r\n")));
  EXPECT_TRUE(report.contains(QStringLiteral("开机显示静止信息时间：保持显示")));
  EXPECT_TRUE(report.endsWith(QStringLiteral("静止信息亮度：最亮\r\n")));
}

TEST(StatusHeader, LengthAndReadableBound) {
  // The length is the first two bytes, high byte first; 7FD8 is 32728. The third byte does not
  // enter into it.
  EXPECT_EQ(statusTextLength(parseHex(QStringLiteral("000400"))), 4);
  EXPECT_EQ(statusTextLength(parseHex(QStringLiteral("7FD801"))), 32728);
  EXPECT_EQ(statusTextLength(parseHex(QStringLiteral("FFFF00"))), 65535);
  EXPECT_TRUE(statusReplyReadable(0));
  // The reply is the text plus the 39-byte block: 32728 + 39 = 32767, the largest signed 16-bit
  // value. At 65535 the sum is 65574, which would wrap to 38 and look like a short read.
  EXPECT_TRUE(statusReplyReadable(32728));   // 32767 bytes: the largest counted read
  EXPECT_FALSE(statusReplyReadable(32729));
  EXPECT_FALSE(statusReplyReadable(65535));  // would also wrap a 16-bit count
}

TEST(CharacterCodes, PairTable) {
  struct Row {
    int high;
    int low;
    const char* character;
  };
  // A zero high byte means the low byte is a character by itself. Pairs that form no valid code
  // give a single U+FFFD, even 41 42, which is not split into two letters. The escaped strings are
  // the UTF-8 bytes of the ideographic space and of U+FFFD.
  const Row rows[] = {{0xB0, 0xA1, "啊"}, {0xB0, 0xA2, "阿"}, {0xD6, 0xD0, "中"}, {0xA3, 0xC1, "Ａ"},
                      {0xA1, 0xA1, "\xE3\x80\x80"}, {0x00, 0x41, "A"}, {0x00, 0x20, " "},
                      {0x41, 0x42, "\xEF\xBF\xBD"}, {0xB0, 0x20, "\xEF\xBF\xBD"}, {0xFF, 0xFF, "\xEF\xBF\xBD"}};
  for (const Row& r : rows)
    EXPECT_EQ(s(characterOfCode(static_cast<quint8>(r.high), static_cast<quint8>(r.low))), r.character)
        << r.high << " " << r.low;
  // Kept out of the table because a C string ends at NUL: the expected value is one NUL character,
  // not an empty string.
  EXPECT_EQ(characterOfCode(0, 0), QString(QChar(0)));
}

TEST(CharacterCodes, StoredTextTable) {
  // Unlike the scrolling text, single-byte characters need no zero in front: the final 41 is read
  // alone. FF is a line break even right after a lead byte, so B0FFA1 leaves B0 and A1 each
  // without a partner and both become U+FFFD.
  const std::pair<const char*, const char*> rows[] = {
      {"B0A1FFB0A2", "啊\r\n阿"},
      {"", ""},
      {"FFFF", "\r\n\r\n"},
      {"D6D0CEC441", "中文A"},
      {"B0FFA1", "\xEF\xBF\xBD\r\n\xEF\xBF\xBD"},
      {"FFB0A1FF", "\r\n啊\r\n"},
  };
  for (auto [hex, text] : rows) EXPECT_EQ(s(decodeStoredText(parseHex(QString::fromLatin1(hex)))), text) << hex;
}

TEST(StoredSubtitle, HeaderTable) {
  struct Row {
    const char* header;
    const char* text;  // following bytes
    bool follows;
    const char* result;
  };
  // A first byte of 1 marks text: the second is the dot size (0x20 is 32) and the last two are the
  // text length in bytes. With 0 or 2 it is a picture: the width is in units of 8 pixels and the
  // last two bytes are the height, so 0C and 0060 give 96 x 96 and 12 * 96 = 1152 bytes. The
  // largest total, 255 * 65535, needs more than 16 bits. A zero in the last two bytes means
  // nothing is stored, for either kind.
  const Row rows[] = {
      {"01200005", "B0A1FFB0A2", true, "(地址码 9 的设备)  字幕为32x32点阵,信息内容是：\r\n\r\n啊\r\n阿"},
      {"01300002", "D6D0", true, "(地址码 9 的设备)  字幕为48x48点阵,信息内容是：\r\n\r\n中"},
      {"020C0060", "", false, "(地址码 9 的设备)  图形格式：96 x 96  总字节数：1152"},
      {"00FFFFFF", "", false, "(地址码 9 的设备)  图形格式：2040 x 65535  总字节数：16711425"},
      {"01300000", "", false, "(地址码 9 的设备)  无静止字幕！"},
      {"02100000", "", false, "(地址码 9 的设备)  无静止字幕！"},
  };
  for (const Row& r : rows) {
    const StoredSubtitleHeader h = parseStoredSubtitleHeader(parseHex(QString::fromLatin1(r.header)));
    // True only for text with a nonzero length; the other headers are complete without further
    // bytes.
    EXPECT_EQ(storedTextFollows(h), r.follows) << r.header;
    EXPECT_EQ(s(StoredSubtitleText(9, h, parseHex(QString::fromLatin1(r.text)))), r.result) << r.header;
  }
  EXPECT_EQ(s(storedSubtitleFailure(200)), "(地址码 200 的设备)  通信错误！");
}

TEST(ScanReport, SomeConnected) {
  // The arguments are the number selected, the addresses that answered and those that did not.
  // Each address is followed by a separator, including the last one.
  const QString report = ScanReportText(3, bytesOf({2}), bytesOf({1, 3}));
  const char* expected =
      "您共选择了3个设备\r\n"
      "已连接设备：1个\r\n"
      "未连接设备：2个\r\n\r\n"
      "已连接设备地址码包括：[2]、\r\n\r\n"
      "未连接设备地址码包括：[1]、[3]、\r\n\r\n"
      "如果错误请检查：\r\n"
      "① RS485(RS232)通信连线是否连接好？\r\n"
      "② 通信端口及波特率是否设置正确？\r\n"
      "③ 各无线数传模块是否连接好？\r\n"
      "④ 各无线数传模块参数是否设置正确？\r\n"
      "⑤ 以太网转RS485(RS232)模块是否连接好？\r\n"
      "⑥ 以太网转RS485(RS232)模块参数是否设置正确？\r\n"
      "⑦ 或者重新扫描试试\r\n"
      "⑧ 其它没料到的问题 …，自己无法解决可联系供应商\r\n";
  EXPECT_EQ(s(report), expected);
}

TEST(ScanReport, AllConnectedKeepsTheChecklist) {
  // An empty list still prints its label and blank line. Address 254 must print unsigned, not as
  // -2.
  const QString report = ScanReportText(2, bytesOf({0, 254}), {});
  EXPECT_TRUE(report.startsWith(QStringLiteral("您共选择了2个设备\r\n已连接设备：2个\r\n未连接设备：0个\r\n\r\n"
                                                "已连接设备地址码包括：[0]、[254]、\r\n\r\n"
                                                "未连接设备地址码包括：\r\n\r\n如果错误请检查：\r\n")));
  EXPECT_TRUE(report.endsWith(QStringLiteral("⑧ 其它没料到的问题 …，自己无法解决可联系供应商\r\n")));
}

TEST(ScanReport, PresenceAnswerTable) {
  struct Row {
    int address;
    const char* hex;
    bool answered;
  };
  const Row rows[] = {{5, "05", true}, {5, "07", false}, {0, "00", true}, {254, "FE", true}, {5, "Err", false}};
  for (const Row& r : rows) {
    const QString hex = QString::fromLatin1(r.hex);
    // For the error text the raw reply is made to hold the right address, so only the text can
    // turn the result to false.
    const QByteArray reply = hex == QStringLiteral("Err") ? QByteArray(1, static_cast<char>(r.address)) : parseHex(hex);
    EXPECT_EQ(presenceAnswered(static_cast<quint8>(r.address), hex, reply), r.answered) << r.address << " " << r.hex;
  }
  // The reply must be exactly one byte; a repeated address does not count as an answer.
  EXPECT_FALSE(presenceAnswered(5, QStringLiteral("0505"), bytesOf({5, 5})));
}

TEST(Identity, Texts) {
  // Below 100 a single zero is put in front, which is not padding to three digits: 54 gives 054,
  // but 5 gives 05.
  const std::pair<int, const char*> versions[] = {{54, "054"}, {5, "05"}, {120, "120"}, {99, "099"}, {100, "100"}, {0, "00"}};
  for (auto [v, text] : versions) EXPECT_EQ(s(versionText(static_cast<quint8>(v))), text) << v;
  EXPECT_EQ(s(identitySuccessText(54, 9600, QStringLiteral("63"))), "成功读出! 版本号V054、波特率9600BPS、地址码63 (十进制)");
  EXPECT_EQ(s(identityFailureText()), "通信错误，请检查通信端口及连接线等是否正确，或设备有故障");
  // The channel index starts at 0 and is shown from 1, and the line brings its own CRLF.
  EXPECT_EQ(s(channelLine(0, QStringLiteral("x"))), "第1路：x\r\n");
  EXPECT_EQ(s(channelLine(3, QStringLiteral("y"))), "第4路：y\r\n");
}

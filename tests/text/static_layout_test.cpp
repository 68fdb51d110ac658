// The pure parts of the static text and the scroll parameters: the layout and its measures,
// the device codes, and reading and writing GDCS.txt.
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "window_model/scroll_params_panel.h"
#include "text/static_send.h"

using namespace caption;

namespace {

QString repeated(const char* unit, int count) { return QString::fromUtf8(unit).repeated(count); }

struct LayoutRow {
  const char* name;
  int mode;
  int spacing;
  QString text;
  QString laidOut;
  int lines;
  // Longest laid-out line in characters, not bytes: a Chinese character counts one, just like a
  // letter.
  int width;
  // Lines times cell height, plus the spacing between lines but not after the last. Two small
  // lines with spacing 2 give 2 × 32 + 2 = 66.
  qint64 scanLines;
  // Width times the font's rowBytes times scanLines, so short lines cost as much as the longest
  // one. For width 1 and 66 scan lines in the small font: 1 × 4 × 66 = 264.
  qint64 dotBytes;
};

class StaticLayoutTable : public ::testing::TestWithParam<LayoutRow> {};

TEST_P(StaticLayoutTable, LinesAndMeasures) {
  const LayoutRow& row = GetParam();
  const StaticLayout layout = layoutStatic(row.text, staticFontOf(row.mode), row.spacing);
  EXPECT_EQ(layout.text, row.laidOut);
  EXPECT_EQ(layout.lines, row.lines);
  EXPECT_EQ(layout.width, row.width);
  EXPECT_EQ(layout.scanLines, row.scanLines);
  EXPECT_EQ(layout.dotBytes, row.dotBytes);
}

const QString kSixteen = QStringLiteral("ABCDEFGHIJKLMNOP");
const QString kCrLf = QStringLiteral("\r\n");

// A text of `lines` lines of `width` letters, CR LF between them.
QString block(int lines, int width) {
  QStringList all;
  for (int i = 0; i < lines; ++i) all.append(QString(width, QLatin1Char(static_cast<char>('A' + i % 26))));
  // Joining leaves no break after the last line, so the trailing-break rule of the layout does not
  // touch these blocks and they come back unchanged.
  return all.join(kCrLf);
}

// The rows with runs of breaks pin exact counts: two or four breaks between letters shrink to one,
// while five shrink to two. A single trailing break is dropped, but of two trailing breaks one
// stays and counts as an extra empty line, hence 2 lines and 96 scan lines for "AB".
INSTANTIATE_TEST_SUITE_P(
    Rows, StaticLayoutTable,
    ::testing::Values(
        LayoutRow{"big_16_stay_one_line", 2, 0, kSixteen, kSixteen, 1, 16, 48, 4608},
        LayoutRow{"big_17_make_16_and_1", 2, 0, kSixteen + "Q", kSixteen + kCrLf + "Q", 2, 16, 96, 9216},
        LayoutRow{"small_24_stay_one_line", 3, 0, repeated("x", 24), repeated("x", 24), 1, 24, 32, 3072},
        LayoutRow{"small_25_make_24_and_1", 3, 0, repeated("x", 25), repeated("x", 24) + kCrLf + "x", 2, 24, 64, 6144},
        LayoutRow{"chinese_counts_one", 2, 0, repeated("中", 17), repeated("中", 16) + kCrLf + "中", 2, 16, 96, 9216},
        LayoutRow{"break_restarts_the_count", 2, 0, kSixteen + kCrLf + kSixteen, kSixteen + kCrLf + kSixteen, 2, 16,
                  96, 9216},
        LayoutRow{"thirty_three_make_three_lines", 2, 0, repeated("a", 33),
                  repeated("a", 16) + kCrLf + repeated("a", 16) + kCrLf + "a", 3, 16, 144, 13824},
        LayoutRow{"one_trailing_break_dropped", 2, 0, "AB\r\n", "AB", 1, 2, 48, 576},
        LayoutRow{"only_one_trailing_break_dropped", 2, 0, "AB\r\n\r\n", "AB\r\n", 2, 2, 96, 1152},
        LayoutRow{"one_empty_line_disappears", 2, 0, "A\r\n\r\nB", "A\r\nB", 2, 1, 96, 576},
        LayoutRow{"three_empty_lines_disappear", 2, 0, "A" + kCrLf.repeated(4) + "B", "A\r\nB", 2, 1, 96, 576},
        LayoutRow{"four_empty_lines_leave_one", 2, 0, "A" + kCrLf.repeated(5) + "B", "A\r\n\r\nB", 3, 1, 144, 864},
        LayoutRow{"a_lone_cr_breaks_and_keeps_the_next", 2, 0, "A\rB", "A\r\nB", 2, 1, 96, 576},
        LayoutRow{"spacing_counts_between_lines", 3, 2, "中\r\n文", "中\r\n文", 2, 1, 66, 264},
        // The edges of the two checks.
        LayoutRow{"ten_big_lines_fill_480", 2, 0, block(10, 1), block(10, 1), 10, 1, 480, 2880},
        LayoutRow{"ten_big_lines_spacing_1_pass_480", 2, 1, block(10, 1), block(10, 1), 10, 1, 489, 2934},
        LayoutRow{"seven_full_big_lines", 2, 0, block(7, 16), block(7, 16), 7, 16, 336, 32256},
        LayoutRow{"eight_full_big_lines", 2, 0, block(8, 16), block(8, 16), 8, 16, 384, 36864},
        LayoutRow{"seven_full_big_lines_spacing_16", 2, 16, block(7, 16), block(7, 16), 7, 16, 432, 41472},
        LayoutRow{"small_buffer_exactly_full", 3, 0, block(37, 7), block(37, 7), 37, 7, 1184, 33152},
        LayoutRow{"small_buffer_exactly_full_with_spacing", 3, 8, block(15, 14), block(15, 14), 15, 14, 592, 33152},
        LayoutRow{"small_buffer_one_spacing_over", 3, 9, block(15, 14), block(15, 14), 15, 14, 606, 33936}),
    [](const ::testing::TestParamInfo<LayoutRow>& p) { return std::string(p.param.name); });

// The cell figures depend on each other: cellBytes is cellHeight times rowBytes, 48 × 6 = 288 for
// the big font and 32 × 4 = 128 for the small one. Changing one of them changes the expected
// dotBytes of the layout rows too.
TEST(StaticFont, CellsOfTheTwoFonts) {
  const StaticFont big = staticFontOf(2);
  EXPECT_EQ(big.perLine, 16);
  EXPECT_EQ(big.cellHeight, 48);
  EXPECT_EQ(big.cellBytes, 288);
  EXPECT_EQ(big.rowBytes, 6);
  const StaticFont small = staticFontOf(3);
  EXPECT_EQ(small.perLine, 24);
  EXPECT_EQ(small.cellHeight, 32);
  EXPECT_EQ(small.cellBytes, 128);
  EXPECT_EQ(small.rowBytes, 4);
}

struct EncodeRow {
  const char* name;
  QString text;
  // Upper-case hex of the code bytes alone, without the checksum byte that follows them in a real
  // send.
  const char* hex;
};

class EncodeStaticTable : public ::testing::TestWithParam<EncodeRow> {};

TEST_P(EncodeStaticTable, Codes) {
  EXPECT_EQ(HexReply(EncodeStaticText(GetParam().text)), QString::fromLatin1(GetParam().hex));
}

// Letters, digits and spaces travel as two-byte full-width codes, so "A" becomes A3C1 and a space
// A1A1, while a line break is the single byte FF. ㄅ has the code A8C5 and is sent as FF as well.
// That replacement has to respect character boundaries, or 皑排 (B0A8 C5C5) would lose its middle
// two bytes.
INSTANTIATE_TEST_SUITE_P(
    Rows, EncodeStaticTable,
    ::testing::Values(EncodeRow{"chinese", "中文", "D6D0CEC4"},
                      EncodeRow{"line_break_is_ff", "中\r\n文", "D6D0FFCEC4"},
                      EncodeRow{"typed_bopomofo_is_ff", "Aㄅ中", "A3C1FFD6D0"},
                      EncodeRow{"letters_digits_space", "A 1", "A3C1A1A1A3B1"},
                      EncodeRow{"trailing_spaces_dropped", "A  ", "A3C1"},
                      EncodeRow{"a_final_break_is_sent", "A\r\n", "A3C1FF"},
                      EncodeRow{"only_spaces_kept_whole", "  ", "A1A1A1A1"},
                      EncodeRow{"a_break_alone", "\r\n", "FF"},
                      // 皑 B0 A8 then 排 C5 C5: the bytes A8 C5 across two characters stay.
                      EncodeRow{"a8_c5_across_characters_stays", "皑排", "B0A8C5C5"}),
    [](const ::testing::TestParamInfo<EncodeRow>& p) { return std::string(p.param.name); });

// ---- GDCS.txt ----

struct GdcsRow {
  const char* name;
  QString text;
  // Selection indexes in file order: the first comes from pair 0, the others from pairs 3 to 10,
  // because the two pairs between them hold text16.
  std::array<int, 9> combo7;  // -1: cannot be read
  // A four-digit number: 0055 is 85. The highest value read is 590 (024E); 024F, which is 591, is
  // rejected.
  int text16;                 // -1: cannot be read
};

class GdcsTable : public ::testing::TestWithParam<GdcsRow> {};

TEST_P(GdcsTable, Values) {
  const GdcsRow& row = GetParam();
  const GdcsValues v = readGdcs(row.text);
  // Unreadable entries are empty optionals, mapped to -1 here so that they can stand in the same
  // table as real indexes, which start at 0.
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(v.Combo7[i].value_or(-1), row.combo7[i]) << "Combo7(" << i << ")";
  EXPECT_EQ(v.Text16.value_or(-1), row.text16);
}

// A bad pair spoils just its own value and the later pairs keep their places: in "ZZ0055..." the
// first index is lost but 85 is still read. Line breaks are removed before pairing, even inside a
// pair, as in "0B01\r0007". Signs and blanks must not pass as numbers, which a lenient integer
// parser would allow for "+1".
INSTANTIATE_TEST_SUITE_P(
    Rows, GdcsTable,
    ::testing::Values(
        GdcsRow{"one_line", "1800550203190C0B010007", {24, 2, 3, 25, 12, 11, 1, 0, 7}, 85},
        GdcsRow{"split_over_lines", "1800\r\n5502\r\n03190C\n0B01\r0007\r\n", {24, 2, 3, 25, 12, 11, 1, 0, 7}, 85},
        GdcsRow{"lower_case", "0a024e0401050f0e3f0712", {10, 4, 1, 5, 15, 14, 63, 7, 18}, 590},
        GdcsRow{"position_over_590", "00024F0000000000000000", {0, 0, 0, 0, 0, 0, 0, 0, 0}, -1},
        GdcsRow{"short", "180055020319", {24, 2, 3, 25, -1, -1, -1, -1, -1}, 85},
        GdcsRow{"odd_length_last_pair_missing", "1800550203190C0B01000", {24, 2, 3, 25, 12, 11, 1, 0, -1}, 85},
        GdcsRow{"letters", "ZZ00550203GG0C0B010007", {-1, 2, 3, -1, 12, 11, 1, 0, 7}, 85},
        GdcsRow{"indexes_outside_the_lists", "19005505082E2E10400813", {-1, -1, -1, -1, -1, -1, -1, -1, -1}, 85},
        GdcsRow{"last_entries_of_every_list", "18024E04072D2D0F3F0712", {24, 4, 7, 45, 45, 15, 63, 7, 18}, 590},
        GdcsRow{"signs_and_blanks_are_not_digits", "+10055 20319-C0B010007", {-1, -1, 3, 25, -1, 11, 1, 0, 7}, 85},
        GdcsRow{"empty", "", {-1, -1, -1, -1, -1, -1, -1, -1, -1}, -1}),
    [](const ::testing::TestParamInfo<GdcsRow>& p) { return std::string(p.param.name); });

TEST(GdcsText, TwentyTwoUpperCaseDigits) {
  Station st;
  // This first check relies on the defaults of a new Station, so changing one of them changes the
  // expected string as well.
  EXPECT_EQ(gdcsText(st), QStringLiteral("1800550203190C0B010007"));
  st.Combo7 = {10, 4, 1, 5, 15, 14, 63, 7, 18};
  // Text16 is kept as decimal text but written as four hex digits: 590 becomes 024E.
  st.Text16 = QStringLiteral("590");
  EXPECT_EQ(gdcsText(st), QStringLiteral("0A024E0401050F0E3F0712"));
  // What is written reads back the same.
  const GdcsValues back = readGdcs(gdcsText(st));
  for (size_t i = 0; i < 9; ++i) EXPECT_EQ(back.Combo7[i].value_or(-1), st.Combo7[i]);
  EXPECT_EQ(back.Text16.value_or(-1), 590);
}

TEST(ScrollParamLists, EntriesAndCaptions) {
  // Each size is one more than the highest index the GDCS rows accept: 25 entries allow 0 to 24,
  // and 19 hex (25) is refused. A list that grows or shrinks must keep this in step.
  const int sizes[] = {25, 5, 8, 46, 46, 16, 64, 8, 19};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(scrollParamEntries(i).size(), sizes[i]) << i;
  EXPECT_EQ(scrollParamEntries(0).value(0), QStringLiteral("1次"));
  EXPECT_EQ(scrollParamEntries(0).value(19), QStringLiteral("20次"));
  EXPECT_EQ(scrollParamEntries(0).value(23), QStringLiteral("100次"));
  // The last index means endless scrolling rather than a count, so an entry added before it would
  // change the meaning of 24 in saved files.
  EXPECT_EQ(scrollParamEntries(0).value(24), QStringLiteral("不停滚动"));
  EXPECT_EQ(scrollParamEntries(1).value(2), QStringLiteral("⒊字符较暗"));
  EXPECT_EQ(scrollParamEntries(2).value(3), QStringLiteral("⒋灰透明背景D"));
  EXPECT_EQ(scrollParamEntries(5).value(0), QStringLiteral("最快"));
  EXPECT_EQ(scrollParamEntries(5).value(8), QStringLiteral("8(默认)"));
  EXPECT_EQ(scrollParamEntries(5).value(15), QStringLiteral("最慢"));
  EXPECT_EQ(scrollParamEntries(7).value(0), QStringLiteral("外部视频输入"));
  EXPECT_EQ(scrollParamEntries(8).value(0), QStringLiteral("内部视频黑屏"));
  EXPECT_EQ(scrollParamEntries(8).value(6), QStringLiteral("内部视频黄屏"));
  EXPECT_EQ(scrollParamEntries(8).value(7), QStringLiteral("循环切换5秒"));
  EXPECT_EQ(scrollParamEntries(8).value(18), QStringLiteral("循环切换60秒"));
  // An index past the nine lists yields an empty list instead of reading out of range.
  EXPECT_TRUE(scrollParamEntries(9).isEmpty());
  // There are eleven captions but nine lists, so a caption's position cannot be used as a list
  // index; the vertical position, for one, is a typed number.
  EXPECT_EQ(scrollParamCaptions(),
            (QStringList{"滚动次数", "滚动垂直位置", "字符亮度", "背景条效果", "背景条上部高度", "背景条下部高度",
                         "滚动速度", "水平偏移", "视频选择", "循环间歇时间(秒)", "无视频输入自动切换为"}));
}

}  // namespace

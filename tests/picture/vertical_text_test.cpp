// The column arrangement of the picture text and the display lines it reads.
#include <gtest/gtest.h>

#include <QFontMetricsF>

#include "picture/vertical_text.h"
#include "window_sends/vertical_text.h"

using namespace caption;

// Horizontal lines and the vertical text expected from them, with its rows joined by CR LF.
struct ArrangementRow {
  const char* name;
  QStringList lines;
  QString rows;
};

// Parameterized only by the row; verticalArrangement needs no station or font.
class Arrangement : public ::testing::TestWithParam<ArrangementRow> {};

// Output row i takes character i of each line, last line first. For AB and CDE that gives CA, DB,
// then E with a space where AB has run out.
TEST_P(Arrangement, ColumnsReadFromTheLastLineToTheFirst) {
  EXPECT_EQ(verticalArrangement(GetParam().lines), GetParam().rows);
}

// The padding follows the width of its own line: a line holding a double-byte character turns
// full-width and is padded with U+3000, while a narrow line gets an ordinary space. So 中 beside A1
// needs U+3000 before the 1, and A1 itself stays narrow.
INSTANTIATE_TEST_SUITE_P(
    Table, Arrangement,
    ::testing::Values(
        ArrangementRow{"chinese_padded_with_an_ideographic_space",
                       {QStringLiteral("春眠"), QStringLiteral("不觉晓")},
                       QStringLiteral("不春\r\n觉眠\r\n晓\u3000")},
        ArrangementRow{"narrow_lines_stay_narrow",
                       {QStringLiteral("AB"), QStringLiteral("CDE")},
                       QStringLiteral("CA\r\nDB\r\nE ")},
        ArrangementRow{"empty", {QString()}, QString()},
        ArrangementRow{"only_the_line_with_a_double_byte_character_turns_full_width",
                       {QStringLiteral("A1"), QStringLiteral("中")},
                       QStringLiteral("中A\r\n\u30001")},
        ArrangementRow{"mixed_line_turns_full_width_whole",
                       {QStringLiteral("a中b")},
                       QStringLiteral("ａ\r\n中\r\nｂ")},
        ArrangementRow{"one_line", {QStringLiteral("XYZ")}, QStringLiteral("X\r\nY\r\nZ")}),
    [](const ::testing::TestParamInfo<ArrangementRow>& p) { return std::string(p.param.name); });

// Printable ASCII moves up by 0xFEE0, so A (U+0041) becomes U+FF21, but the space becomes U+3000.
// Tabs and characters already wide pass through unchanged.
TEST(ToFullWidth, SpaceAndPrintableAsciiOnly) {
  EXPECT_EQ(toFullWidth(QStringLiteral("A b~!")), QStringLiteral("Ａ\u3000ｂ～！"));
  EXPECT_EQ(toFullWidth(QStringLiteral("中\t")), QStringLiteral("中\t"));
}

// A closing line break opens one more, empty line, so two breaks make three lines. Empty text
// still counts as one line, and an index past the end gives an empty string.
TEST(DisplayLines, LineBreaksAndNoWrapAtWidthZero) {
  const WrapBox box{QStringLiteral("a\r\nb\r\n"), 0, QFont()};
  EXPECT_EQ(displayLines(box), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
  EXPECT_EQ(DisplayLineCount(box), 3);
  EXPECT_EQ(DisplayLineText(box, 1), QStringLiteral("b"));
  EXPECT_EQ(DisplayLineText(box, 7), QString());
  EXPECT_EQ(DisplayLineCount(WrapBox{QString(), 0, QFont()}), 1);
  EXPECT_EQ(DisplayLineText(WrapBox{QString(), 0, QFont()}, 0), QString());
}

TEST(DisplayLines, WrapAtTheBoxWidth) {
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(12);
  const QString text = QStringLiteral("the quick brown fox jumps over the lazy dog");
  const WrapBox box{text, 80, font};
  const QStringList lines = displayLines(box);
  EXPECT_GT(lines.size(), 2);
  // Wrapping must lose no character: the spaces at the breaks stay in the pieces, which is why the
  // width check below trims them first.
  EXPECT_EQ(lines.join(QString()), text);
  const QFontMetricsF fm(font);
  for (const QString& line : lines) EXPECT_LE(fm.horizontalAdvance(line.trimmed()), 80.0) << line.toStdString();
  // A word wider than the box is broken anywhere.
  const QStringList broken = displayLines(WrapBox{QString(40, QLatin1Char('M')), 50, font});
  EXPECT_GT(broken.size(), 3);
  EXPECT_EQ(broken.join(QString()), QString(40, QLatin1Char('M')));
}

// Going back must restore the text as it was before, without the padding the arrangement added.
// Text13 follows the editor in both directions.
TEST(ToVerticalText, ArrangesLocksAndGoesBack) {
  Station st;
  st.RichTextBox4 = QStringLiteral("春眠\r\n不觉晓");
  ToVerticalText(st, QFont());
  EXPECT_EQ(st.RichTextBox4, QStringLiteral("不春\r\n觉眠\r\n晓\u3000"));
  EXPECT_EQ(st.Text13, st.RichTextBox4);
  EXPECT_TRUE(st.Frame12.editorLocked);
  EXPECT_EQ(st.Frame12.Option5, 1);
  // Arranging the already vertical text again would scramble it, so a second call must change
  // nothing.
  ToVerticalText(st, QFont());  // cannot be chosen again while vertical
  EXPECT_EQ(st.RichTextBox4, QStringLiteral("不春\r\n觉眠\r\n晓\u3000"));
  ToHorizontalText(st);
  EXPECT_EQ(st.RichTextBox4, QStringLiteral("春眠\r\n不觉晓"));
  EXPECT_EQ(st.Text13, QStringLiteral("春眠\r\n不觉晓"));
  EXPECT_FALSE(st.Frame12.editorLocked);
  EXPECT_EQ(st.Frame12.Option5, 0);
}

TEST(ToVerticalText, ReadsTheDisplayLinesOfText13AtItsWidth) {
  Station st;
  st.RichTextBox4 = QStringLiteral("ABCDEFGHIJ");
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setPixelSize(10);
  const QString narrow = QString(5, QLatin1Char('M'));
  // In a monospaced font any five letters are as wide as five M. The extra pixel makes up for the
  // fraction the cast drops, so the lines are ABCDE and FGHIJ.
  st.Frame12.Text13Width = static_cast<int>(QFontMetricsF(font).horizontalAdvance(narrow)) + 1;  // five per line
  ToVerticalText(st, font);
  EXPECT_EQ(st.RichTextBox4, QStringLiteral("FA\r\nGB\r\nHC\r\nID\r\nJE"));
}

TEST(ToVerticalText, AnEmptyEditorGivesAnEmptyText) {
  Station st;
  st.RichTextBox4 = QString();
  ToVerticalText(st, QFont());
  EXPECT_EQ(st.RichTextBox4, QString());
  // Even with no text to arrange, the switch to vertical takes place and locks the editor.
  EXPECT_TRUE(st.Frame12.editorLocked);
}

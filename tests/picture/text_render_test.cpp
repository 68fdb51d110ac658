// Text drawn as a picture: the font lists, the line table, the rows of each line, the vertical
// offset and extra rows, the rightmost ink and the crop.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRawFont>

#include "picture/device_bitmap.h"
#include "picture/text_render.h"

using namespace caption;

namespace {

const QString kFont = QStringLiteral("DejaVu Sans");

// The first and last rows holding a pixel that is not white, or {-1, -1}.
std::pair<int, int> inkRows(const WorkSurface& s) {
  int first = -1, last = -1;
  for (int y = 0; y < s.height(); ++y)
    for (int x = 0; x < s.width(); ++x)
      if ((s.image().pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
        if (first < 0) first = y;
        last = y;
        break;
      }
  return {first, last};
}

WorkSurface render(const QString& text, int size = 32, int spacing = 5, int extra = 0, int offset = 0) {
  WorkSurface s;
  RenderTextPicture(s, TextPicture{text, kFont, size, extra, offset, spacing, true});
  return s;
}

}  // namespace

TEST(FontLists, NonAsciiNamesFirstThenTheOthersThenTheVerticalOnes) {
  const QStringList system{QStringLiteral("Arial"),  QStringLiteral("宋体"),   QStringLiteral("@宋体"),
                           QStringLiteral("黑体"),   QStringLiteral("~Tilde"), QStringLiteral("Courier"),
                           QStringLiteral("@Mincho"), QString(),              QStringLiteral("\u007FDel")};
  EXPECT_EQ(fontListOrder(system),
            (QStringList{QStringLiteral("宋体"), QStringLiteral("黑体"), QStringLiteral("\u007FDel"), QStringLiteral("Arial"),
                         QStringLiteral("~Tilde"), QStringLiteral("Courier"), QStringLiteral("@宋体"),
                         QStringLiteral("@Mincho")}));
  const QStringList installed = installedFontList();
  QStringList distinct;
  for (const QString& family : QFontDatabase::families())
    if (!distinct.contains(familyWithoutFoundry(family))) distinct.append(familyWithoutFoundry(family));
  EXPECT_EQ(installed.size(), distinct.size());
  EXPECT_TRUE(installed.contains(kFont));
}

TEST(FontLists, FamiliesOnceWithoutFoundryTags) {
  EXPECT_EQ(familyWithoutFoundry(QStringLiteral("C059 [UKWN]")), QStringLiteral("C059"));
  EXPECT_EQ(familyWithoutFoundry(QStringLiteral("Noto Sans CJK SC")), QStringLiteral("Noto Sans CJK SC"));
  const QStringList installed = installedFontList();
  for (const QString& name : installed) {
    EXPECT_FALSE(name.endsWith(QLatin1Char(']'))) << name.toStdString();
    EXPECT_EQ(installed.count(name), 1) << name.toStdString();
  }
}

// The default font of the picture and QR lists is the first entry: a Chinese family where one is
// installed, so a Chinese text drawn with it has a glyph for every character (no boxes).
TEST(FontLists, TheFirstFontCoversAChineseText) {
  bool chineseInstalled = false;
  for (const QString& family : QFontDatabase::families())
    chineseInstalled |= QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese);
  if (!chineseInstalled) GTEST_SKIP() << "no font with simplified Chinese installed";
  const QStringList installed = installedFontList();
  ASSERT_FALSE(installed.isEmpty());
  EXPECT_GT(installed.first().front().unicode(), u'~') << installed.first().toStdString();
  const QRawFont raw = QRawFont::fromFont(renderFont(installed.first(), 32, true));
  ASSERT_TRUE(raw.isValid());
  const QString text = QStringLiteral("欢迎使用多功能彩色滚动字幕机。在这里输入图文字符信息扫描服务指南");
  for (const QChar ch : text) EXPECT_TRUE(raw.supportsCharacter(ch)) << QString(ch).toStdString();
  // The text drawn in it shows ink.
  WorkSurface s;
  RenderTextPicture(s, TextPicture{QStringLiteral("欢迎使用"), installed.first(), 32, 0, 0, 0, true});
  EXPECT_GE(inkRows(s).first, 0);
}

// The Chinese names taken from fontconfig's cache give the very list that opening each Chinese
// font's 'name' table gives, on this machine's fonts; and the list in use is that list.
TEST(FontLists, TheFontCacheGivesTheListTheFontFilesGive) {
  const std::optional<QStringList> fromCache = installedFontListFromFontCache();
  ASSERT_TRUE(fromCache.has_value());
  const QStringList fromFiles = installedFontListFromFontFiles();
  EXPECT_EQ(*fromCache, fromFiles);
  EXPECT_EQ(installedFontList(), fromFiles);
  // Where a font with a Chinese family name is installed, the lists carry that name instead.
  bool chineseNameInstalled = false;
  for (const QString& family : QFontDatabase::families())
    chineseNameInstalled |= familyWithoutFoundry(family) == QStringLiteral("WenQuanYi Micro Hei");
  if (chineseNameInstalled) {
    EXPECT_TRUE(fromCache->contains(QStringLiteral("文泉驿微米黑")));
    EXPECT_FALSE(fromCache->contains(QStringLiteral("WenQuanYi Micro Hei")));
  }
}

// A 'name' table with a simplified Chinese family name (PRC) beside an English one; a table cut
// short or empty gives nothing.
TEST(FontLists, ChineseFamilyNameFromTheNameTable) {
  const auto be16 = [](QByteArray& out, int v) {
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
  };
  const QString english = QStringLiteral("Song");
  const QString chinese = QStringLiteral("宋体");
  QByteArray strings;
  for (const QString& n : {english, chinese})
    for (const QChar c : n) be16(strings, c.unicode());
  QByteArray table;
  be16(table, 0);
  be16(table, 2);
  be16(table, 6 + 2 * 12);
  for (const int v : {3, 1, 0x0409, 1, 8, 0}) be16(table, v);
  for (const int v : {3, 1, 0x0804, 1, 4, 8}) be16(table, v);
  table += strings;
  EXPECT_EQ(chineseFamilyName(table), chinese);
  EXPECT_EQ(chineseFamilyName(table.left(table.size() - 2)), QString());
  EXPECT_EQ(chineseFamilyName(table.left(20)), QString());
  EXPECT_EQ(chineseFamilyName(QByteArray()), QString());
}

TEST(TextLines, PiecesBetweenCrLfPairs) {
  EXPECT_EQ(textLines(QStringLiteral("AB\r\nC")), (QStringList{QStringLiteral("AB"), QStringLiteral("C")}));
  EXPECT_EQ(textLines(QStringLiteral("AB\r\n")), (QStringList{QStringLiteral("AB"), QString()}));
  EXPECT_EQ(textLines(QString()), QStringList{QString()});
  EXPECT_EQ(textLines(QStringLiteral("A\nB")).size(), 1);
}

TEST(MeasureTextLines, TheFirstLineReachingTheGreatestWidthIsTheWidest) {
  LineTable t = MeasureTextLines(kFont, 32, QStringLiteral("AB\r\nAB"), true);
  EXPECT_EQ(t.lines.size(), 2);
  EXPECT_EQ(t.widest, 0);
  t = MeasureTextLines(kFont, 32, QStringLiteral("A\r\nABC\r\nAB\r\nABC"), true);
  EXPECT_EQ(t.widest, 1);
  EXPECT_EQ(t.widestTwips % kTwipsPerPixel, 0);
  // Room for the ink: the measured width covers the drawn glyphs of the widest line.
  const WorkSurface s = render(QStringLiteral("ABC"));
  EXPECT_GE(t.widestTwips / kTwipsPerPixel, s.width() - 16);
}

TEST(RightmostInkColumn, SkipsRowZeroAndColumnZero) {
  const struct {
    QList<QPoint> ink;
    int result;
  } rows[] = {
      {{{37, 5}}, 37}, {{{50, 1}, {20, 3}}, 50}, {{{60, 0}}, 0}, {{{0, 7}}, 0}, {{}, 0}, {{{79, 9}}, 79},
  };
  for (const auto& row : rows) {
    QImage img(80, 10, QImage::Format_RGB32);
    img.fill(0xFFFFFFFFu);
    for (const QPoint& p : row.ink) img.setPixel(p, qRgb(254, 255, 255));
    EXPECT_EQ(RightmostInkColumn(img, 80, 10), row.result);
  }
}

TEST(CroppedWidth, ColumnsUpToTheRightmostInkRoundedUpTo16) {
  const std::pair<int, int> rows[] = {{37, 48}, {47, 48}, {48, 64}, {0, 0}, {1, 16}, {15, 16}, {16, 32}, {895, 896}, {896, 912}};
  for (auto [rightmost, width] : rows) EXPECT_EQ(croppedWidth(rightmost), width) << rightmost;
}

TEST(RenderTextPicture, TwoLinesAt32With5SpacingAre69RowsAndTheSecondStartsAtRow37) {
  const WorkSurface two = render(QStringLiteral("AB\r\nC"));
  EXPECT_EQ(two.height(), 69);
  EXPECT_EQ(two.width() % 16, 0);
  EXPECT_GT(two.width(), 0);
  // The second line alone (after an empty first line) has the ink of "C" moved 37 rows down.
  const auto alone = inkRows(render(QStringLiteral("C")));
  const auto second = inkRows(render(QStringLiteral("\r\nC")));
  ASSERT_GE(alone.first, 0);
  EXPECT_EQ(second.first, alone.first + 37);
  EXPECT_EQ(second.second, alone.second + 37);
}

TEST(RenderTextPicture, ExtraRowsAndTheVerticalOffset) {
  const WorkSurface plain = render(QStringLiteral("HE"));
  const WorkSurface taller = render(QStringLiteral("HE"), 32, 5, 10);
  EXPECT_EQ(plain.height(), 32);
  EXPECT_EQ(taller.height(), 42);
  EXPECT_EQ(inkRows(taller), inkRows(plain));
  // Index 59 of the vertical adjustment ("上移1") is V = -2: every row two rows up.
  const auto up = inkRows(render(QStringLiteral("HE"), 32, 5, 0, -2));
  EXPECT_EQ(up.first, inkRows(plain).first - 2);
  EXPECT_EQ(up.second, inkRows(plain).second - 2);
}

TEST(RenderTextPicture, TheWidthIsTheRightmostInkRoundedUpTo16) {
  for (const QString& text : {QStringLiteral("A"), QStringLiteral("ABCDEF"), QStringLiteral("中文字幕"), QStringLiteral("i\r\nWWW")}) {
    WorkSurface wide;
    wide.resize(900, 69);
    DrawTextLines(wide, text, kFont, 32, 0, 5, true);
    const int rightmost = RightmostInkColumn(wide.image(), 900, 69);
    const WorkSurface s = render(text);
    EXPECT_EQ(s.width(), croppedWidth(rightmost)) << text.toStdString();
    EXPECT_TRUE(s.holdsPixels());
    // Only columns right of the ink were dropped: the cropped picture still reaches that ink.
    EXPECT_EQ(RightmostInkColumn(s.image(), s.width(), s.height()), rightmost);
  }
}

TEST(RenderTextPicture, NothingToDrawGivesWidthZero) {
  for (const QString& text : {QString(), QStringLiteral("   "), QStringLiteral("\r\n")}) {
    const WorkSurface s = render(text);
    EXPECT_EQ(s.width(), 0) << text.toStdString();
  }
  EXPECT_EQ(render(QString()).height(), 32);
  EXPECT_EQ(render(QStringLiteral("\r\n")).height(), 69);
}

TEST(RenderTextPicture, TextsFarBeyondTheLimitsAreRefusedWithoutDrawingThemWhole) {
  // Very wide: ink far beyond the canvas of 912 columns.
  const WorkSurface gap = render(QStringLiteral("A") + QString(300, QLatin1Char(' ')) + QStringLiteral("B"));
  EXPECT_EQ(checkDeviceLimits(gap.width(), gap.height()), LimitProblem::TooWide);
  const WorkSurface wide = render(QString(200, QLatin1Char('W')), 100);
  EXPECT_EQ(checkDeviceLimits(wide.width(), wide.height()), LimitProblem::TooWide);
  // Very tall: 2000 lines.
  QStringList many;
  for (int i = 0; i < 2000; ++i) many.append(QStringLiteral("x"));
  const WorkSurface tall = render(many.join(QStringLiteral("\r\n")));
  EXPECT_EQ(tall.height(), 2000 * 37 - 5);
  EXPECT_FALSE(tall.holdsPixels());
  EXPECT_EQ(checkDeviceLimits(tall.width(), tall.height()), LimitProblem::TooHigh);
  // Tall and wide: the width check comes first.
  QStringList wideMany;
  for (int i = 0; i < 40; ++i) wideMany.append(QString(60, QLatin1Char('W')));
  const WorkSurface both = render(wideMany.join(QStringLiteral("\r\n")));
  EXPECT_EQ(checkDeviceLimits(both.width(), both.height()), LimitProblem::TooWide);
}

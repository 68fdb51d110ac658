// The station's own typeface (the glyphs of its texts cut from Noto Sans CJK SC at build time):
// the window draws exactly as from the installed font, draws its first screen without opening
// the installed font at all, and the typeface never shows up among the installed fonts.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QTextEdit>

#include "app/station_look.h"
#include "picture/text_render.h"
#include "station_window_fixture.h"

namespace caption::app::testing {
namespace {

constexpr const char* kInstalledFace = "Noto Sans CJK SC";

QFont installedFace(int pointSize) {
  QFont font(QString::fromLatin1(kInstalledFace));
  font.setPointSize(pointSize);
  return font;
}

QImage drawn(const QFont& font, const QString& text) {
  QImage image(720, 48, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QPoint(2, 32), text);
  return image;
}

// The files this process maps (/proc/self/maps); empty when they cannot be read.
QByteArray mappings() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) ? maps.readAll() : QByteArray();
}

// Every text the shown controls of `root` put on the screen.
QStringList shownTexts(QWidget* root) {
  QStringList texts;
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root)) continue;
    if (auto* label = qobject_cast<QLabel*>(w)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) texts << button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) texts << group->title();
    if (auto* line = qobject_cast<QLineEdit*>(w)) texts << line->text();
    if (auto* combo = qobject_cast<QComboBox*>(w)) texts << combo->currentText();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) texts << plain->toPlainText();
    if (auto* rich = qobject_cast<QTextEdit*>(w)) texts << rich->toPlainText();
    if (auto* header = qobject_cast<QHeaderView*>(w); header != nullptr && header->model() != nullptr)
      for (int c = 0; c < header->count(); ++c)
        texts << header->model()->headerData(c, header->orientation()).toString();
  }
  return texts;
}

}  // namespace

#ifdef CAPTION_TYPEFACE_BUILT

// First in this program: nothing has drawn from the installed font yet.
TEST_F(StationWindowTest, TheFirstScreenDrawsWithoutOpeningTheInstalledFont) {
  simulatedCom1("1,2");
  startStation();
  ASSERT_FALSE(w().grab().isNull());  // every shown control painted
  const QByteArray mapped = mappings();
  ASSERT_TRUE(mapped.contains("libQt6Widgets")) << "the mappings could not be read";
  EXPECT_FALSE(mapped.contains("NotoSansCJK")) << "the first screen mapped the installed CJK font";

  const QRawFont own = QRawFont::fromFont(QFont(stationTypeface()));
  ASSERT_TRUE(own.isValid());
  QString missing;
  for (const QString& text : shownTexts(&w()))
    for (const QChar c : text)
      if (c.unicode() > 0x20 && !own.supportsCharacter(c) && !missing.contains(c)) missing += c;
  EXPECT_EQ(missing, QString()) << "shown but not in the station's typeface: " << missing.toStdString();
}

TEST(StationTypeface, IsRegisteredUnderItsOwnName) {
  EXPECT_EQ(stationTypeface(), QStringLiteral("Caption Station UI"));
  EXPECT_EQ(QFontInfo(stationFont()).family(), QStringLiteral("Caption Station UI"));
}

#endif

struct DrawRow {
  const char* name;
  const char* text;  // UTF-8
  bool ownGlyphsOnly = true;  // every character is the typeface's own
};

class StationTypefaceDraws : public ::testing::TestWithParam<DrawRow> {};

// Pixel for pixel and in every measure the window lays out by, as the installed font draws it. A
// character the typeface lacks ("龘", "鬱") comes from the installed font and draws the same; only
// the bounding box of such a mixed text may differ by a fraction of a pixel, as it is taken from
// the extents of the typeface, not of the installed font.
TEST_P(StationTypefaceDraws, AsTheInstalledFontDoes) {
  if (!QFontDatabase::hasFamily(QString::fromLatin1(kInstalledFace))) GTEST_SKIP() << kInstalledFace << " is not installed";
  const QString text = QString::fromUtf8(GetParam().text);
  for (const int points : {9, 12, 20}) {
    QFont station = stationFont();
    station.setPointSize(points);
    const QFont installed = installedFace(points);
    const QFontMetricsF a(station), b(installed);
    EXPECT_EQ(a.ascent(), b.ascent()) << points;
    EXPECT_EQ(a.descent(), b.descent()) << points;
    EXPECT_EQ(a.height(), b.height()) << points;
    EXPECT_EQ(a.leading(), b.leading()) << points;
    EXPECT_EQ(a.averageCharWidth(), b.averageCharWidth()) << points;
    EXPECT_EQ(a.horizontalAdvance(text), b.horizontalAdvance(text)) << points;
    if (GetParam().ownGlyphsOnly) {
      EXPECT_EQ(a.boundingRect(text), b.boundingRect(text)) << points;
    }
    EXPECT_TRUE(drawn(station, text) == drawn(installed, text)) << GetParam().name << " at " << points << " pt";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, StationTypefaceDraws,
    ::testing::Values(DrawRow{"welcome", "欢迎使用多功能彩色滚动字幕机。"},
                      DrawRow{"numbered_captions", "⒈⒉⒊⒋⒌⒍⒎⒏⒐⒑⒒⒓⒔⒕⒖⒗⒘⒙⒚⒛"},
                      DrawRow{"mixed_with_digits", "波特率：115200BPS 按地址队列（保存）→ —"},
                      DrawRow{"latin_and_kerning", "AVWa To, fi fl Ty 1234567890 [x]"},
                      DrawRow{"not_in_the_typeface", "龘鬱 麤 欢迎 龘", false}),
    [](const ::testing::TestParamInfo<DrawRow>& row) { return std::string(row.param.name); });

// The typeface is the program's own, not an installed font: the font lists leave it out, both
// the one read from fontconfig's cache and the one read from the font files.
TEST(StationTypeface, IsNotListedAsAnInstalledFont) {
  const QString own = stationTypeface();
  if (own.isEmpty()) GTEST_SKIP() << "a build without the station's typeface";
  ASSERT_TRUE(QFontDatabase::families().contains(own));
  const std::optional<QStringList> fromCache = installedFontListFromFontCache();
  ASSERT_TRUE(fromCache.has_value());
  EXPECT_FALSE(fromCache->contains(own));
  EXPECT_FALSE(installedFontListFromFontFiles().contains(own));
  EXPECT_TRUE(fromCache->contains(QString::fromUtf8("思源黑体")) || fromCache->contains(QString::fromLatin1(kInstalledFace)))
      << "the installed font itself stays listed";
}

}  // namespace caption::app::testing

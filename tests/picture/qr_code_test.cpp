// QR symbols: the UTF-8 bytes, the saved symbol square with its quiet zone, the refusals that
// leave no symbol behind, and the composition with the caption.
#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include "picture/qr_code.h"
#include "picture/text_render.h"
#include "protocol/bytes.h"
#include "qr_decode.h"

using namespace caption;
using caption::testing::decodeQr;

namespace {

// True when every pixel of the rectangle is pure white.
bool allWhite(const QImage& img, const QRect& r) {
  // `bottom()` and `right()` are the last row and column inside the rectangle, hence `<=`. The
  // rectangle must lie within the image, as nothing is clipped here. The mask drops the alpha
  // byte, so only the colour counts.
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if ((img.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) return false;
  // An empty rectangle runs no loop and counts as white: with height 0, `bottom()` is `top() - 1`.
  return true;
}

// Any pixel that is not pure white counts, so the gray edge of a smoothed letter is ink too. An
// empty rectangle has none.
bool anyInk(const QImage& img, const QRect& r) { return !allWhite(img, r); }

// All 26 characters, punctuation included, take three bytes in UTF-8, so the symbol has to hold 78
// bytes.
QString chineseSentence() { return QStringLiteral("欢迎光临会展中心，扫码查看今天的会议日程与场馆导览。"); }

// The pattern has 17 characters, so 18 rounds give 306 and the cut leaves exactly 300. With ten
// Chinese characters and a wide comma in each round, that is 694 bytes in UTF-8.
QString longText() {
  QString text;
  const QString pattern = QStringLiteral("视频字幕机二维码测试ABC123，");
  while (text.size() < 300) text += pattern;
  return text.left(300);
}

}  // namespace

// The rows go from a null string through one-byte and three-byte characters to a surrogate pair,
// which must come out as a single four-byte sequence. CR and LF pass through unchanged as 0D0A.
TEST(TextToUtf8, GivesTheBytesWithoutMarkOrTerminator) {
  const struct {
    QString text;
    const char* hex;
  } rows[] = {
      {QString(), ""},
      {QStringLiteral("A"), "41"},
      {QStringLiteral("中"), "E4B8AD"},
      {QStringLiteral("a中\r\n"), "61E4B8AD0D0A"},
      {QString::fromUtf8("\xF0\x9F\x98\x80"), "F09F9880"},  // outside the 16-bit range
  };
  for (const auto& row : rows) EXPECT_EQ(HexReply(TextToUtf8(row.text)), QString::fromLatin1(row.hex)) << row.hex;
}

struct SymbolRow {
  const char* name;
  QString text;
  int height;
};

class QrSymbolFile : public ::testing::TestWithParam<SymbolRow> {};

// Checks the saved file in two ways: the decoder must give back the text's bytes, and the symbol
// must lie exactly where the module count says, with white on all four sides.
TEST_P(QrSymbolFile, TheSavedSquareReadsBackAsTheBytesWithAQuietZone) {
  const SymbolRow& row = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("EWM.bmp"));
  const QrPictureResult made = MakeQrPicture(row.text, path, row.height);
  ASSERT_EQ(made.problem, QrProblem::None) << made.message.toStdString();
  QImage square(path);
  ASSERT_FALSE(square.isNull());
  EXPECT_EQ(square.size(), QSize(row.height, row.height));
  EXPECT_EQ(decodeQr(square), row.text.toUtf8());

  // The symbol's own modules, from the encoder, give the module size and the margins.
  const QrSymbol symbol = encodeQrSymbol(row.text.toUtf8());
  // The 8 stands for four light modules on each side. A symbol of 29 modules in a 96-pixel square
  // gives 96 / 37 = 2 pixels a module, `first` = (96 - 74) / 2 + 8 = 19 and `last` = 19 + 58 - 1 =
  // 76, which leaves 19 white rows above and below.
  const int module = row.height / (symbol.modules + 8);
  // Zero would mean that the symbol and its margin do not fit at one pixel a module, and the
  // positions worked out below would be meaningless.
  ASSERT_GE(module, 1);
  const int first = (row.height - (symbol.modules + 8) * module) / 2 + 4 * module;  // first symbol row
  const int last = first + symbol.modules * module - 1;
  EXPECT_TRUE(allWhite(square, QRect(0, 0, row.height, first)));  // four light modules or more
  EXPECT_TRUE(allWhite(square, QRect(0, last + 1, row.height, row.height - last - 1)));
  EXPECT_TRUE(allWhite(square, QRect(0, 0, first, row.height)));
  EXPECT_TRUE(allWhite(square, QRect(last + 1, 0, row.height - last - 1, row.height)));
  // The finder pattern's corner module is dark: the symbol starts exactly there.
  EXPECT_EQ(square.pixel(first, first) & 0xFFFFFFu, 0u);
  // The pixel diagonally outside the corner is light, which together with the dark one pins the
  // symbol's position to the pixel. `first` is at least 4, so the index cannot go negative.
  EXPECT_EQ(square.pixel(first - 1, first - 1) & 0xFFFFFFu, 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(Texts, QrSymbolFile,
                         ::testing::Values(SymbolRow{"web address", QStringLiteral("http://www.example.com/guide?id=42"), 96},
                                           SymbolRow{"chinese", chineseSentence(), 160},
                                           SymbolRow{"long", longText(), 310}),
                         [](const auto& row) {
                           std::string n = row.param.name;
                           // Test names may not contain spaces, so "web address" becomes
                           // "web_address".
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST(QrSymbol, UsesTheSmallestVersionAndOnePixelPerModule) {
  const QrSymbol symbol = encodeQrSymbol("HELLO");
  EXPECT_EQ(symbol.modules, 21);  // version 1
  EXPECT_EQ(symbol.image.size(), QSize(29, 29));
  EXPECT_EQ(decodeQr(symbol.image), QByteArray("HELLO"));
  // The longest text accepted must still encode, and it needs the largest symbol.
  EXPECT_EQ(encodeQrSymbol(QByteArray(kMaxQrBytes, 'a')).modules, 177);  // version 40 holds the most
}

// Every row first saves a valid symbol under the same path, so the final check proves that the
// refusal removed it and not merely that nothing was written.
TEST(MakeQrPicture, RefusesAndLeavesNoOlderSymbolBehind) {
  // The limits are met closely. 2332 letters are one byte over 2331; 778 Chinese characters make
  // 2334 bytes although they are far fewer characters, so bytes are what counts; and 28 pixels is
  // one short of the 21 + 8 that "HELLO" needs.
  const struct {
    const char* name;
    QString text;
    int height;
    QrProblem problem;
    QString message;
  } rows[] = {
      {"empty", QString(), 96, QrProblem::Empty,
       QStringLiteral("二维码的文字信息或链接网址是空的，请输入要生成二维码的文字")},
      {"too long", QString(2332, QLatin1Char('a')), 310, QrProblem::TooLong,
       QStringLiteral("二维码的文字信息太长：UTF-8编码后有2332字节，一个二维码最多只能容纳2331字节")},
      {"too long in UTF-8", QString(778, QChar(0x4E2D)), 310, QrProblem::TooLong,
       QStringLiteral("二维码的文字信息太长：UTF-8编码后有2334字节，一个二维码最多只能容纳2331字节")},
      {"height too small", QStringLiteral("HELLO"), 28, QrProblem::TooSmall,
       QStringLiteral("图片高度28像素放不下这个二维码：它连同四周的空白需要至少29像素高，请加大图片高度或缩短文字")},
  };
  for (const auto& row : rows) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("EWM.bmp"));
    ASSERT_EQ(MakeQrPicture(QStringLiteral("old symbol"), path, 96).problem, QrProblem::None);
    ASSERT_TRUE(QFile::exists(path));
    const QrPictureResult made = MakeQrPicture(row.text, path, row.height);
    EXPECT_EQ(made.problem, row.problem) << row.name;
    EXPECT_EQ(made.message, row.message) << row.name;
    EXPECT_FALSE(QFile::exists(path)) << row.name;
  }
}

// The accepting side of the 28-pixel refusal above: 29 / (21 + 8) is exactly one pixel a module,
// with no row to spare.
TEST(MakeQrPicture, ASymbolThatJustFitsGetsOnePixelPerModule) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("EWM.bmp"));
  ASSERT_EQ(MakeQrPicture(QStringLiteral("HELLO"), path, 29).problem, QrProblem::None);
  const QImage square(path);
  EXPECT_EQ(square.size(), QSize(29, 29));
  EXPECT_EQ(decodeQr(square), QByteArray("HELLO"));
}

// The height is the symbol's top plus its 96 rows plus 8 white rows below: 8 + 96 + 8 = 112, 24 +
// 96 + 8 = 128, 42 + 96 + 8 = 146. An empty caption counts as no line even when one display line
// is reported, and more than two lines count as two.
TEST(QrComposition, LineCountTopAndHeight) {
  const struct {
    const char* caption;
    int displayLines;
    int c;
    int top;
    int height;  // for a 96-row symbol
  } rows[] = {
      {"", 1, 0, 8, 112}, {"扫描服务指南", 1, 1, 24, 128}, {"a\r\nb", 2, 2, 42, 146},
      {"a\r\nb\r\nc", 3, 2, 42, 146}, {"a long caption that wraps", 5, 2, 42, 146},
  };
  for (const auto& row : rows) {
    QrCaption caption;
    caption.text = QString::fromUtf8(row.caption);
    caption.lineCount = row.displayLines;
    const int c = qrCaptionLines(caption);
    EXPECT_EQ(c, row.c) << row.caption;
    EXPECT_EQ(qrSymbolTop(c), row.top) << row.caption;
    EXPECT_EQ(qrPictureHeight(96, c), row.height) << row.caption;
  }
}

class QrLoad : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Declared after `dir`, because its initializer asks `dir` for the path.
  QString path = dir.filePath(QStringLiteral("EWM.bmp"));
  WorkSurface surface;
  QImage square;

  void SetUp() override {
    // A fatal failure here keeps the test body from running, so no test goes on without its symbol
    // file.
    ASSERT_EQ(MakeQrPicture(QStringLiteral("http://www.example.com/"), path, 96).problem, QrProblem::None);
    // Brought to the surface's own pixel format, so that `symbolAt` compares like with like.
    square = QImage(path).convertToFormat(WorkSurface::kFormat);
  }
  QrCaption caption(const QString& text, int lines, int size = 16) {
    QrCaption c;
    c.text = text;
    c.lineCount = lines;
    // `value(0)` gives an empty name when no font is installed, where plain indexing would go out
    // of range.
    c.fontName = installedFontList().value(0);
    c.size = size;
    return c;
  }
  // Whether rows top..top+95 of the surface hold the symbol square exactly.
  bool symbolAt(int top) const {
    // The bounds are the 96 pixels saved in `SetUp`; the surface must be at least 96 wide and
    // reach down to row `top + 95`.
    for (int y = 0; y < 96; ++y)
      for (int x = 0; x < 96; ++x)
        if (surface.image().pixel(x, top + y) != square.pixel(x, y)) return false;
    return true;
  }
};

TEST_F(QrLoad, AOneLineCaptionGives96By128WithTheSymbolInRows24To119) {
  const LoadResult r = LoadQrPicture(surface, 96, path, caption(QStringLiteral("扫描服务指南"), 1));
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(surface.width(), surface.height()), QSize(96, 128));
  EXPECT_TRUE(anyInk(surface.image(), QRect(0, 2, 96, 20)));
  EXPECT_TRUE(allWhite(surface.image(), QRect(0, 0, 96, 2)));
  EXPECT_TRUE(symbolAt(24));
  EXPECT_TRUE(allWhite(surface.image(), QRect(0, 120, 96, 8)));
  EXPECT_EQ(decodeQr(surface.image()), QByteArray("http://www.example.com/"));
}

TEST_F(QrLoad, AnEmptyCaptionGives96By112WithTheSymbolInRows8To103) {
  ASSERT_EQ(LoadQrPicture(surface, 96, path, caption(QString(), 1)).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(surface.width(), surface.height()), QSize(96, 112));
  EXPECT_TRUE(allWhite(surface.image(), QRect(0, 0, 96, 8)));
  EXPECT_TRUE(symbolAt(8));
  EXPECT_TRUE(allWhite(surface.image(), QRect(0, 104, 96, 8)));
}

// The layout is the two-line one, 42 + 96 + 8 = 146 rows. An exact match of the symbol from row 42
// on shows that no ink of the third line is left in it, which would spoil the code.
TEST_F(QrLoad, AThreeLineCaptionTakesTheTwoLineHeightAndTheSymbolCoversTheThirdLine) {
  const QString text = QStringLiteral("第一行\r\n第二行\r\n第三行第三行");
  ASSERT_EQ(LoadQrPicture(surface, 96, path, caption(text, 3)).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(surface.width(), surface.height()), QSize(96, 146));
  EXPECT_TRUE(anyInk(surface.image(), QRect(0, 38, 96, 4)));  // the third line's top, rows 38..41
  EXPECT_TRUE(symbolAt(42));
  EXPECT_TRUE(allWhite(surface.image(), QRect(0, 138, 96, 8)));
}

TEST_F(QrLoad, ACaptionWiderThanTheSymbolIsCutAtItsWidth) {
  ASSERT_EQ(LoadQrPicture(surface, 96, path, caption(QStringLiteral("一行很长很长很长很长的说明文字"), 1, 24)).status,
            LoadStatus::Loaded);
  EXPECT_EQ(surface.width(), 96);
  // Ink in the last 16 columns shows that the text is cut at the edge and not shrunk or wrapped to
  // fit.
  EXPECT_TRUE(anyInk(surface.image(), QRect(80, 2, 16, 22)));  // drawn up to the right edge
  EXPECT_TRUE(symbolAt(24));
}

// A limit of 200 leaves the 96-pixel symbol alone, giving 96 + 16 = 112 rows, while a limit of 48
// halves it and gives 48 + 16 = 64.
TEST_F(QrLoad, ASymbolSmallerThanTheHeightIsNotEnlargedAndALargerOneIsReduced) {
  ASSERT_EQ(LoadQrPicture(surface, 200, path, caption(QString(), 0)).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(surface.width(), surface.height()), QSize(96, 112));
  ASSERT_EQ(LoadQrPicture(surface, 48, path, caption(QString(), 0)).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(surface.width(), surface.height()), QSize(48, 64));
}

TEST_F(QrLoad, AMissingFileLeavesTheSurfaceAsItWas) {
  // A size that no successful load here produces, so any change to the surface would show.
  surface.resize(10, 10);
  EXPECT_EQ(LoadQrPicture(surface, 96, dir.filePath(QStringLiteral("none.bmp")), caption(QString(), 0)).status,
            LoadStatus::Missing);
  EXPECT_EQ(QSize(surface.width(), surface.height()), QSize(10, 10));
}

// Packing the work surface into a `DeviceBitmap`: thresholds, bit order, stretching, check byte,
// and the device limits with both message sets.
#include <gtest/gtest.h>

#include "picture/device_bitmap.h"
#include "protocol/bytes.h"

using namespace caption;

namespace {

QImage filled(int w, int h, QRgb colour) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(colour);
  return img;
}

// All three colour bytes are equal, so the value is the same in either byte order: level 216 is
// D8D8D8.
QRgb gray(int level) { return qRgb(level, level, level); }

// The gray level of every pixel of the 32 x 8 test pattern (the fixture pattern_32x8 holds it too).
int patternLevel(int x, int y) { return (x * 8 + y * 37) % 256; }

QImage pattern() {
  QImage img(32, 8, QImage::Format_RGB32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 32; ++x) img.setPixel(x, y, gray(patternLevel(x, y)));
  return img;
}

}  // namespace

struct ThresholdRow {
  const char* name;
  qint64 threshold;
  QRgb colour;
  bool ink;
};

class Thresholds : public ::testing::TestWithParam<ThresholdRow> {};

TEST_P(Thresholds, APixelIsInkExactlyBelowTheThreshold) {
  const ThresholdRow& row = GetParam();
  // The width of 16 needs no stretching, and with one colour throughout, both row bytes come out
  // as FF or both as 00.
  const DeviceBitmap b = PackDeviceBitmap(filled(16, 1, row.colour), row.threshold);
  EXPECT_EQ(HexReply(b.rows), row.ink ? QStringLiteral("FFFF") : QStringLiteral("0000"));
}

// Each pair of levels lies on either side of its threshold. For a setting of 50 the threshold is
// D96000: level 216 is D8D8D8, below it and ink, while 217 is D9D9D9, above it and background. The
// same holds for 0 with D64000, between D5D5D5 and D6D6D6.
INSTANTIATE_TEST_SUITE_P(
    Table, Thresholds,
    ::testing::Values(
        ThresholdRow{"g50_level216_ink", pictureThreshold(50), gray(216), true},
        ThresholdRow{"g50_level217_background", pictureThreshold(50), gray(217), false},
        ThresholdRow{"g0_level213_ink", pictureThreshold(0), gray(213), true},
        ThresholdRow{"g0_level214_background", pictureThreshold(0), gray(214), false},
        ThresholdRow{"gMinus650_level172_ink", pictureThreshold(-650), gray(172), true},
        ThresholdRow{"gMinus650_level173_background", pictureThreshold(-650), gray(173), false},
        ThresholdRow{"g650_level253_ink", pictureThreshold(650), gray(253), true},
        ThresholdRow{"g650_level254_background", pictureThreshold(650), gray(254), false},
        ThresholdRow{"text_level254_ink", kTextThreshold, gray(254), true},
        ThresholdRow{"text_white_background", kTextThreshold, gray(255), false},
        ThresholdRow{"g650_white_background", pictureThreshold(650), gray(255), false},
        // Blue is the high byte: yellow is ink everywhere, blue background for pictures.
        ThresholdRow{"yellow_ink_at_gMinus650", pictureThreshold(-650), qRgb(255, 255, 0), true},
        ThresholdRow{"yellow_ink_at_g650", pictureThreshold(650), qRgb(255, 255, 0), true},
        ThresholdRow{"blue_background_at_gMinus650", pictureThreshold(-650), qRgb(0, 0, 255), false},
        ThresholdRow{"blue_background_at_g650", pictureThreshold(650), qRgb(0, 0, 255), false},
        ThresholdRow{"blue_ink_for_text", kTextThreshold, qRgb(0, 0, 255), true},
        ThresholdRow{"black_ink_at_gMinus650", pictureThreshold(-650), qRgb(0, 0, 0), true}),
    [](const ::testing::TestParamInfo<ThresholdRow>& p) { return std::string(p.param.name); });

// The base is D64000. A setting of 50 adds 50 * 4096 = 204800, or 32000 in hex, which gives
// D96000. The setting may be a fraction: 0.5 adds 2048, so it must not be cut to a whole number
// before the multiplication.
TEST(PictureThreshold, BasePlus4096TimesTheGraySetting) {
  EXPECT_EQ(kPictureThresholdBase, 14041088);
  EXPECT_EQ(pictureThreshold(50), 0xD96000);
  EXPECT_EQ(pictureThreshold(0), 0xD64000);
  EXPECT_EQ(pictureThreshold(-650), 0xADA000);
  EXPECT_EQ(pictureThreshold(650), 0xFEE000);
  EXPECT_EQ(pictureThreshold(0.5), 0xD64000 + 2048);
}

TEST(PackDeviceBitmap, LeftmostPixelInBit7RowsTopFirstCheckByteLast) {
  QImage img = filled(16, 2, gray(255));
  // Columns 0, 7, 8 and 15 set the outer bits of both bytes: 81 81. In the next row columns 1 to 3
  // give 70 and column 14 gives 02.
  for (int x : {0, 7, 8, 15}) img.setPixel(x, 0, gray(0));
  for (int x : {1, 2, 3, 14}) img.setPixel(x, 1, gray(0));
  const DeviceBitmap b = PackDeviceBitmap(img, pictureThreshold(50));
  EXPECT_EQ(b.width, 16);
  EXPECT_EQ(b.height, 2);
  EXPECT_EQ(b.bytesPerRow(), 2);
  EXPECT_EQ(HexReply(b.rows), QStringLiteral("81817002"));
  // The two 81 cancel out, which leaves 70 ^ 02 = 72.
  EXPECT_EQ(b.check, 0x81 ^ 0x81 ^ 0x70 ^ 0x02);
  EXPECT_EQ(HexReply(b.packed()), QStringLiteral("8181700272"));
}

TEST(PackDeviceBitmap, SixteenByOnePacksIntoTwoRowBytesAndTheCheckByte) {
  const DeviceBitmap b = PackDeviceBitmap(filled(16, 1, gray(0)), kTextThreshold);
  // Two equal row bytes cancel out, so the check byte is 00 even though every pixel is ink.
  EXPECT_EQ(HexReply(b.packed()), QStringLiteral("FFFF00"));
}

TEST(PackDeviceBitmap, TheOneToOnePatternHasEveryBitWhereItsGrayLevelSaysSo) {
  // Expected bytes written out from the levels: ink when the level is at most 216 (g = 50).
  QByteArray expected;
  // Builds the bytes from the gray levels alone, without the packer's colour threshold, so that
  // the two ways check each other. Levels wrap at 256: row 1 starts at 37, passes 216 at column 23
  // and is back at 5 in column 28, which gives FFFFFE0F.
  for (int y = 0; y < 8; ++y)
    for (int byte = 0; byte < 4; ++byte) {
      int v = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (patternLevel(byte * 8 + bit, y) <= 216) v |= 0x80 >> bit;
      expected.append(static_cast<char>(v));
    }
  const DeviceBitmap b = PackDeviceBitmap(pattern(), pictureThreshold(50));
  EXPECT_EQ(HexReply(b.rows), HexReply(expected));
  EXPECT_EQ(b.check, XorCheck(expected));
  // Row 0 of the pattern: levels 0, 8, .. 248; 0..216 (columns 0..27) are ink.
  EXPECT_EQ(HexReply(b.rows.left(4)), QStringLiteral("FFFFFFF0"));
}

TEST(PackDeviceBitmap, APixelMovedAcrossTheThresholdFlipsOneBitAndTheCheckByte) {
  const DeviceBitmap before = PackDeviceBitmap(pattern(), pictureThreshold(50));
  const struct {
    // The places cover the first and last bit of a byte, the start of a second byte, the very last
    // pixel and one in the middle.
    int x, y;
  } places[] = {{0, 0}, {7, 0}, {8, 3}, {31, 7}, {17, 5}};
  for (const auto& place : places) {
    // Both directions are tried, ink to background and back.
    for (const auto& [from, to] : {std::pair{216, 217}, std::pair{217, 216}}) {
      QImage img = pattern();
      // The pixel is first set to the starting level, whatever the pattern had there, so the two
      // images differ in this pixel only.
      img.setPixel(place.x, place.y, gray(from));
      QImage moved = img;
      moved.setPixel(place.x, place.y, gray(to));
      const DeviceBitmap a = PackDeviceBitmap(img, pictureThreshold(50));
      const DeviceBitmap b = PackDeviceBitmap(moved, pictureThreshold(50));
      // A row of 32 pixels is 4 bytes. Pixel (17, 5) lies in byte 5 * 4 + 2 = 22, and its bit is
      // 80 shifted right by 1, which is 40.
      const qsizetype index = place.y * 4 + place.x / 8;
      const quint8 bit = static_cast<quint8>(0x80 >> (place.x % 8));
      for (qsizetype i = 0; i < a.rows.size(); ++i) {
        const auto diff = static_cast<quint8>(a.rows[i] ^ b.rows[i]);
        EXPECT_EQ(diff, i == index ? bit : 0) << place.x << "," << place.y << " byte " << i;
      }
      // The check byte is an XOR, so one changed bit in the rows changes the same bit in it.
      EXPECT_EQ(static_cast<quint8>(a.check ^ b.check), bit);
    }
  }
  EXPECT_EQ(before.rows.size(), 32);
}

TEST(PackDeviceBitmap, AWidthThatIsNoMultipleOf16IsStretchedNotPadded) {
  // The width goes up to the next multiple of 16; an exact multiple stays, and 0 stays 0.
  EXPECT_EQ(stretchedWidth(100), 112);
  EXPECT_EQ(stretchedWidth(112), 112);
  EXPECT_EQ(stretchedWidth(113), 128);
  EXPECT_EQ(stretchedWidth(1), 16);
  EXPECT_EQ(stretchedWidth(0), 0);
  // 100 columns over 112: column 0 is read twice, column 99 only by the last bit.
  const struct {
    int blackColumn;
    QString rowHex;
  } rows[] = {
      {0, QStringLiteral("C0000000000000000000000000000000").left(28)},
      {99, QStringLiteral("0000000000000000000000000001")},
      {50, QStringLiteral("00000000000000C0000000000000")},
  };
  for (const auto& row : rows) {
    QImage img = filled(100, 1, gray(255));
    img.setPixel(row.blackColumn, 0, gray(0));
    const DeviceBitmap b = PackDeviceBitmap(img, kTextThreshold);
    EXPECT_EQ(b.width, 112);
    EXPECT_EQ(HexReply(b.rows), row.rowHex) << row.blackColumn;
  }
  // Every surface column is read, in order, with no white padding at the right.
  for (int x16 = 0; x16 < 112; ++x16) {
    // Reading past column 99 would leave the surface.
    EXPECT_LE(sourceColumn(x16, 100, 112), 99);
    if (x16 > 0) {
      // A step of more than 1 would skip a surface column and lose a thin stroke.
      EXPECT_LE(sourceColumn(x16, 100, 112) - sourceColumn(x16 - 1, 100, 112), 1);
    }
  }
  // A black surface must fill all 14 bytes; white padding would leave zero bits at the end.
  EXPECT_EQ(PackDeviceBitmap(filled(100, 1, gray(0)), kTextThreshold).rows, QByteArray(14, '\xFF'));
}

TEST(PackDeviceBitmap, ANullSurfaceGivesAnEmptyBitmap) {
  const DeviceBitmap b = PackDeviceBitmap(QImage(), kTextThreshold);
  EXPECT_EQ(b.width, 0);
  EXPECT_EQ(b.height, 0);
  EXPECT_TRUE(b.rows.isEmpty());
  // Even without rows packed() gives one byte, the XOR of nothing, which is 0.
  EXPECT_EQ(HexReply(b.packed()), QStringLiteral("00"));
}

TEST(PackDeviceBitmap, OtherPixelFormatsAreReadAsTheirColours) {
  QImage gray8(16, 1, QImage::Format_Grayscale8);
  uchar* levels = gray8.scanLine(0);
  // This format has one byte per pixel. Only the last pixel is above the threshold for 50, so only
  // the lowest bit is clear: FFFE.
  for (int x = 0; x < 16; ++x) levels[x] = x == 15 ? 217 : 0;
  const DeviceBitmap b = PackDeviceBitmap(gray8, pictureThreshold(50));
  EXPECT_EQ(HexReply(b.rows), QStringLiteral("FFFE"));
}

// One problem has two wordings, `picture` for loaded pictures and `text` for rendered text.
struct LimitRow {
  int width, height;
  LimitProblem problem;
  const char* picture;
  const char* text;
};

TEST(DeviceLimits, FirstFailingCheckWinsWithItsMessageOfEitherSet) {
  // The limits themselves are allowed: 896 * 296 is exactly 265216, and one row more makes 266112.
  // Width is checked first, then height, then area: 897 x 561 breaks all three and reports the
  // width, and 600 x 561 has 336600 pixels but reports the height. An empty surface passes, so a
  // blank picture has to be caught elsewhere.
  const LimitRow rows[] = {
      {896, 296, LimitProblem::None, "", ""},
      {816, 310, LimitProblem::None, "", ""},
      {896, 297, LimitProblem::TooManyPixels, "这张图片太大了，图片的最大像素不能大于265216像素",
       "字符转换成图片后图片太大了，图片的最大像素不能大于265216像素"},
      {897, 1, LimitProblem::TooWide, "图片的宽度不能大于896像素", "单行字符转换成图片后宽度太大，不能大于896像素"},
      {100, 561, LimitProblem::TooHigh, "图片的高度不能大于560线", "字符转换成图片后图片的高度不能大于560线"},
      {897, 561, LimitProblem::TooWide, "图片的宽度不能大于896像素", "单行字符转换成图片后宽度太大，不能大于896像素"},
      {600, 561, LimitProblem::TooHigh, "图片的高度不能大于560线", "字符转换成图片后图片的高度不能大于560线"},
      {0, 0, LimitProblem::None, "", ""},
  };
  for (const LimitRow& row : rows) {
    const LimitProblem p = checkDeviceLimits(row.width, row.height);
    EXPECT_EQ(p, row.problem) << row.width << "x" << row.height;
    // For `None` both sets must give an empty text, which the rows without a problem check here.
    EXPECT_EQ(limitMessage(p, LimitMessages::Picture), QString::fromUtf8(row.picture));
    EXPECT_EQ(limitMessage(p, LimitMessages::Text), QString::fromUtf8(row.text));
  }
}

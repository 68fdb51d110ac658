// Picture files: the drawn size, loading onto the work surface (1:1, reduced, transparent), and
// every kind of bad file, which gets its message and leaves the surface as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "picture/device_bitmap.h"
#include "picture/picture_file.h"
#include "protocol/bytes.h"

using namespace caption;

namespace {

QString data(const char* name) { return QStringLiteral(PICTURE_DATA_DIR "/") + QLatin1String(name); }

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int level(const WorkSurface& s, int x, int y) { return qGray(s.image().pixel(x, y)); }

// Loads `path` at height 96: a 1000×200 one-pixel checkerboard must come out 480×96 and an even
// mid gray (the border pixels aside).
void expectEvenMidGray(const QString& path) {
  WorkSurface s;
  ASSERT_EQ(LoadScaledPicture(s, 96, path).status, LoadStatus::Loaded) << path.toStdString();
  ASSERT_EQ(QSize(s.width(), s.height()), QSize(480, 96)) << path.toStdString();
  int outside = 0;
  for (int y = 1; y < 95; ++y)
    for (int x = 1; x < 479; ++x) outside += std::abs(qGray(s.image().pixel(x, y)) - 127) > 12;
  EXPECT_EQ(outside, 0) << path.toStdString();
}

}  // namespace

struct SizeRow {
  int w0, h0, requested;
  int w, h;
};

TEST(DrawnSize, OnlyReducedAspectKeptAtMost816Wide) {
  const SizeRow rows[] = {
      {1000, 200, 96, 480, 96},   // reduced to the requested height
      {2000, 100, 96, 816, 41},   // 1920 wide at 96 rows: limited to 816, 40.8 rows -> 41
      {900, 50, 96, 816, 45},     // not taller, but wider than 816: 45.33 -> 45
      {300, 60, 96, 300, 60},     // never enlarged
      {560, 474, 96, 113, 96},    // 113.4 -> 113
      {816, 10, 96, 816, 10},
      {1632, 5, 96, 816, 2},      // 2.5 rows: a half goes to the even neighbour
      {1632, 3, 96, 816, 2},      // 1.5 -> 2
      {1632, 1, 96, 816, 1},      // 0.5 would be 0: at least one row
      {1, 1000, 96, 1, 96},       // 0.096 columns: at least one
      {4000, 3000, 96, 128, 96},
      {1920, 1080, 96, 171, 96},  // 170.67 -> 171
      {640, 480, 310, 413, 310},  // 413.3 -> 413
      {640, 300, 310, 640, 300},  // lower than requested and within 816: kept
  };
  for (const SizeRow& r : rows)
    EXPECT_EQ(drawnSize(r.w0, r.h0, r.requested), QSize(r.w, r.h)) << r.w0 << "x" << r.h0 << " at " << r.requested;
}

TEST(InspectPictureFile, KindsClaimedSizesAndCompleteness) {
  const struct {
    const char* file;
    PictureKind kind;
    QSize claimed;
    bool complete;
  } rows[] = {
      {"pattern_32x8.bmp", PictureKind::Bmp, {32, 8}, true},
      {"pattern_32x8.gif", PictureKind::Gif, {32, 8}, true},
      {"pattern_32x8.png", PictureKind::Png, {32, 8}, true},
      {"ramp_64x48.jpg", PictureKind::Jpeg, {64, 48}, true},
      {"icon_32.ico", PictureKind::Ico, {32, 32}, true},
      {"truncated.bmp", PictureKind::Bmp, {32, 8}, false},
      {"truncated.gif", PictureKind::Gif, {1000, 200}, false},
      {"truncated.jpg", PictureKind::Jpeg, {64, 48}, false},
      {"truncated.png", PictureKind::Png, {32, 8}, false},
      {"huge_header.bmp", PictureKind::Bmp, {100000, 100000}, false},
      {"huge_header.png", PictureKind::Png, {100000, 100000}, true},
      {"empty.bmp", PictureKind::Unknown, {}, true},
      {"not_a_picture.jpg", PictureKind::Unknown, {}, true},
  };
  for (const auto& r : rows) {
    const PictureFileFacts f = inspectPictureFile(bytesOf(data(r.file)));
    EXPECT_EQ(f.kind, r.kind) << r.file;
    EXPECT_EQ(f.claimed, r.claimed) << r.file;
    EXPECT_EQ(f.complete, r.complete) << r.file;
  }
}

TEST(LoadScaledPicture, APictureWithinTheHeightIsCopiedPixelForPixel) {
  for (const char* file : {"pattern_32x8.bmp", "pattern_32x8.gif", "pattern_32x8.png"}) {
    WorkSurface s;
    const LoadResult r = LoadScaledPicture(s, 96, data(file));
    ASSERT_EQ(r.status, LoadStatus::Loaded) << file;
    EXPECT_EQ(r.fileSize, QSize(32, 8));
    EXPECT_EQ(QSize(s.width(), s.height()), QSize(32, 8)) << file;
    int wrong = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 32; ++x) wrong += s.image().pixel(x, y) != qRgb((x * 8 + y * 37) % 256, (x * 8 + y * 37) % 256, (x * 8 + y * 37) % 256);
    EXPECT_EQ(wrong, 0) << file;
    // Packed at g = 50: row 0 holds levels 0, 8, .. 248, ink up to 216 (28 columns).
    EXPECT_EQ(HexReply(PackDeviceBitmap(s.image(), pictureThreshold(50)).rows.left(4)), QStringLiteral("FFFFFFF0"));
  }
}

TEST(LoadScaledPicture, ATallerPictureIsReducedToTheRequestedHeight) {
  WorkSurface s;
  ASSERT_EQ(LoadScaledPicture(s, 96, data("wide_1000x200.gif")).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(s.width(), s.height()), QSize(480, 96));
  // Black left half, white right half: the edge lands at column 240.
  EXPECT_EQ(level(s, 100, 50), 0);
  EXPECT_EQ(level(s, 238, 50), 0);
  EXPECT_EQ(level(s, 242, 50), 255);
  EXPECT_EQ(level(s, 479, 95), 255);

  ASSERT_EQ(LoadScaledPicture(s, 96, data("gradient_160x120.jpg")).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(s.width(), s.height()), QSize(128, 96));
  EXPECT_GT(level(s, 64, 2), 230);  // white at the top
  EXPECT_LT(level(s, 64, 93), 25);  // black at the bottom
}

TEST(LoadScaledPicture, AGeneratedBigJpegAnd560By474Png) {
  QTemporaryDir dir;
  QImage big(2400, 1800, QImage::Format_RGB32);
  big.fill(qRgb(0, 0, 0));
  ASSERT_TRUE(big.save(dir.filePath(QStringLiteral("big.jpg")), "JPEG", 50));
  QImage mid(560, 474, QImage::Format_RGB32);
  mid.fill(qRgb(255, 255, 255));
  ASSERT_TRUE(mid.save(dir.filePath(QStringLiteral("mid.png"))));

  WorkSurface s;
  ASSERT_EQ(LoadScaledPicture(s, 96, dir.filePath(QStringLiteral("big.jpg"))).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(s.width(), s.height()), QSize(128, 96));
  EXPECT_LT(level(s, 10, 10), 8);

  ASSERT_EQ(LoadScaledPicture(s, 96, dir.filePath(QStringLiteral("mid.png"))).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(s.width(), s.height()), QSize(113, 96));
  const DeviceBitmap b = PackDeviceBitmap(s.image(), pictureThreshold(50));
  EXPECT_EQ(b.width, 128);
  EXPECT_EQ(b.bytesPerRow(), 16);
  EXPECT_EQ(b.rows, QByteArray(96 * 16, '\0'));
}

TEST(LoadScaledPicture, TransparentPartsLieOnWhite) {
  WorkSurface s;
  ASSERT_EQ(LoadScaledPicture(s, 96, data("transparent_16x4.png")).status, LoadStatus::Loaded);
  EXPECT_EQ(HexReply(PackDeviceBitmap(s.image(), pictureThreshold(50)).rows), QStringLiteral("00FF00FF00FF00FF"));
  ASSERT_EQ(LoadScaledPicture(s, 96, data("icon_32.ico")).status, LoadStatus::Loaded);
  EXPECT_EQ(QSize(s.width(), s.height()), QSize(32, 32));
  EXPECT_EQ(s.image().pixel(3, 3), qRgb(0, 0, 0));
  EXPECT_EQ(s.image().pixel(28, 3), qRgb(255, 255, 255));
}

struct BadFileRow {
  const char* name;
  const char* file;  // in the data folder; "" for a missing one
  LoadStatus status;
  const char* message;
};

class BadPictureFile : public ::testing::TestWithParam<BadFileRow> {};

TEST_P(BadPictureFile, GetsItsMessageAndLeavesTheSurfaceAsItWas) {
  const BadFileRow& row = GetParam();
  WorkSurface s;
  s.resize(20, 10);
  s.image().setPixel(5, 5, qRgb(1, 2, 3));
  const QString path = *row.file ? data(row.file) : data("no_such_picture.bmp");
  const LoadResult r = LoadScaledPicture(s, 96, path);
  EXPECT_EQ(r.status, row.status);
  EXPECT_EQ(loadMessage(r), QString::fromUtf8(row.message));
  EXPECT_EQ(QSize(s.width(), s.height()), QSize(20, 10));
  EXPECT_EQ(s.image().pixel(5, 5), qRgb(1, 2, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BadPictureFile,
    ::testing::Values(
        BadFileRow{"empty", "empty.bmp", LoadStatus::NotPicture, "不能读取这个文件：文件是空的，或不是BMP、GIF、JPEG、ICO、PNG图片"},
        BadFileRow{"text", "not_a_picture.jpg", LoadStatus::NotPicture, "不能读取这个文件：文件是空的，或不是BMP、GIF、JPEG、ICO、PNG图片"},
        BadFileRow{"folder", ".", LoadStatus::NotPicture, "不能读取这个文件：文件是空的，或不是BMP、GIF、JPEG、ICO、PNG图片"},
        BadFileRow{"truncated_jpeg", "truncated.jpg", LoadStatus::Truncated, "图片文件不完整，图片数据缺失，不能读取"},
        BadFileRow{"truncated_bmp", "truncated.bmp", LoadStatus::Truncated, "图片文件不完整，图片数据缺失，不能读取"},
        BadFileRow{"truncated_gif", "truncated.gif", LoadStatus::Truncated, "图片文件不完整，图片数据缺失，不能读取"},
        BadFileRow{"truncated_png", "truncated.png", LoadStatus::Truncated, "图片文件不完整，图片数据缺失，不能读取"},
        BadFileRow{"corrupt_jpeg", "corrupt.jpg", LoadStatus::Damaged, "图片文件已损坏，不能读取"},
        BadFileRow{"huge_bmp_header", "huge_header.bmp", LoadStatus::TooLarge,
                   "图片文件的尺寸太大（100000×100000像素），不能读取，最大为8192×8192像素"},
        BadFileRow{"huge_png_header", "huge_header.png", LoadStatus::TooLarge,
                   "图片文件的尺寸太大（100000×100000像素），不能读取，最大为8192×8192像素"},
        BadFileRow{"missing", "", LoadStatus::Missing, "图片文件不存在"}),
    [](const ::testing::TestParamInfo<BadFileRow>& p) { return std::string(p.param.name); });

TEST(LoadScaledPicture, EveryCutOfAGoodFileIsLoadedWholeOrRefusedWithAMessage) {
  QTemporaryDir dir;
  const QString cut = dir.filePath(QStringLiteral("cut"));
  for (const char* file : {"pattern_32x8.bmp", "pattern_32x8.gif", "pattern_32x8.png", "ramp_64x48.jpg", "icon_32.ico"}) {
    const QByteArray whole = bytesOf(data(file));
    ASSERT_FALSE(whole.isEmpty()) << file;
    // A BMP or JPEG lacks picture data at every cut; the others may only lose a trailer.
    const bool everyCutRefused = QByteArray(file).endsWith(".bmp") || QByteArray(file).endsWith(".jpg");
    // Every cut within the headers, then about a hundred spread over the rest, and the last bytes.
    QList<qsizetype> cuts;
    for (qsizetype n = 0; n < whole.size(); n += n < 80 || n >= whole.size() - 16 ? 1 : std::max<qsizetype>(1, whole.size() / 100))
      cuts.append(n);
    for (const qsizetype n : cuts) {
      QFile f(cut);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      f.write(whole.left(n));
      f.close();
      WorkSurface s;
      const LoadResult r = LoadScaledPicture(s, 96, cut);
      if (r.status == LoadStatus::Loaded) {
        EXPECT_FALSE(everyCutRefused) << file << " cut at " << n;
        EXPECT_EQ(QSize(s.width(), s.height()), r.drawnSize) << file << " cut at " << n;
      } else {
        EXPECT_FALSE(loadMessage(r).isEmpty()) << file << " cut at " << n;
        EXPECT_EQ(s.width(), 0) << file << " cut at " << n;
      }
    }
  }
}

TEST(LoadScaledPicture, EveryTypeIsReducedByAveragingNotBySampling) {
  // A one-pixel checkerboard reduced about 2:1 must come out an even mid gray, whatever the
  // pixel format the file decodes to (1-bit here, 8-bit gray, or 32-bit).
  QTemporaryDir dir;
  QImage mono(1000, 200, QImage::Format_Mono);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 1000; ++x) mono.setPixel(x, y, static_cast<uint>((x + y) & 1));
  const QImage variants[] = {mono, mono.convertToFormat(QImage::Format_Grayscale8), mono.convertToFormat(QImage::Format_RGB32)};
  int i = 0;
  for (const QImage& picture : variants) {
    for (const char* type : {"png", "bmp", "jpg"}) {
      const QString path = dir.filePath(QStringLiteral("checker%1.%2").arg(i).arg(QLatin1String(type)));
      ASSERT_TRUE(picture.save(path, nullptr, 100)) << path.toStdString();
      expectEvenMidGray(path);
    }
    ++i;
  }
}

// Found by fuzzing: a 268-byte PNG whose text chunk after the picture data claimed 0x74220025
// bytes made the decoder set aside and clear 1.9 GB before it found the file too short. A chunk
// that runs past the end of the file now makes the file incomplete, in a PNG of its own or in a
// PNG held as an icon.
TEST(PictureFile, APngChunkRunningPastTheEndIsIncomplete) {
  const QByteArray good = bytesOf(data("pattern_32x8.png"));
  ASSERT_TRUE(good.endsWith(QByteArray::fromHex("0000000049454E44AE426082")));
  const QByteArray iend = good.right(12);
  const auto withChunkBeforeEnd = [&](const char* hex) { return good.chopped(12) + QByteArray::fromHex(hex) + iend; };
  const auto asIcon = [](const QByteArray& png) {
    QByteArray ico = QByteArray::fromHex("000001000100") + QByteArray::fromHex("200800000100" "2000");
    for (const quint32 v : {static_cast<quint32>(png.size()), quint32{22}})
      for (int i = 0; i < 4; ++i) ico.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    return ico + png;
  };
  const QByteArray textPastEnd = withChunkBeforeEnd("7422002574455874" "646174653a6d6f64696679");
  const struct {
    const char* name;
    QByteArray bytes;
    bool complete;
  } rows[] = {
      {"good", good, true},
      {"bytes after the end chunk", good + "trailing", true},
      {"empty text chunk", withChunkBeforeEnd("0000000074455874" "00000000"), true},
      {"text chunk claiming 1.9 GB", textPastEnd, false},
      {"chunk length at the top of 32 bits", withChunkBeforeEnd("FFFFFFFF74455874"), false},
      {"icon holding a good PNG", asIcon(good), true},
      {"icon holding the long text chunk", asIcon(textPastEnd), false},
  };
  for (const auto& r : rows) EXPECT_EQ(inspectPictureFile(r.bytes).complete, r.complete) << r.name;

  QTemporaryDir dir;
  const auto load = [&](const QByteArray& bytes, WorkSurface& s) {
    const QString path = dir.filePath(QStringLiteral("picture"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size());
    f.close();
    return LoadScaledPicture(s, 96, path);
  };
  WorkSurface s;
  ASSERT_EQ(load(asIcon(good), s).status, LoadStatus::Loaded) << "a PNG held as an icon still loads";
  EXPECT_EQ(QSize(s.width(), s.height()), QSize(32, 8));
  for (const QByteArray& bad : {textPastEnd, asIcon(textPastEnd)}) {
    WorkSurface untouched;
    const LoadResult r = load(bad, untouched);
    EXPECT_EQ(r.status, LoadStatus::Truncated);
    EXPECT_EQ(loadMessage(r), QStringLiteral("图片文件不完整，图片数据缺失，不能读取"));
    EXPECT_EQ(untouched.width(), 0);
  }
}

TEST(LoadScaledPicture, SixteenBitPicturesAreAveragedAndLaidOnWhite) {
  // 16 bits per channel decode to 64-bit pixels, which are reduced at that depth. A checkerboard
  // of black and white (opaque) or of black and clear (with alpha) must come out mid gray.
  QTemporaryDir dir;
  QImage opaque(1000, 200, QImage::Format_RGBX64);
  QImage clear(1000, 200, QImage::Format_RGBA64);
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 1000; ++x) {
      const bool ink = ((x + y) & 1) != 0;
      opaque.setPixelColor(x, y, ink ? QColor(Qt::black) : QColor(Qt::white));
      clear.setPixelColor(x, y, ink ? QColor(Qt::black) : QColor(0, 0, 0, 0));
    }
  for (const QImage& picture : {opaque, clear}) {
    const QString path = dir.filePath(QStringLiteral("deep%1.png").arg(picture.hasAlphaChannel()));
    ASSERT_TRUE(picture.save(path));
    ASSERT_EQ(static_cast<int>(bytesOf(path).at(24)), 16) << "the file must hold 16-bit samples";
    expectEvenMidGray(path);
  }
}

// Found by fuzzing: a bitmap header whose row size times row count does not fit 64 bits (width
// 0xE8E8E800 read as negative, 0x4947 bits per pixel, height 0xD000364D, compression 3) was
// multiplied out; it is incomplete.
TEST(PictureFile, AHeaderWithAnEnormousRowSizeIsIncompleteWithoutOverflow) {
  const QByteArray bytes = QByteArray::fromHex(
      "424d36004a4d360300000000000b0000008000e8e8e84d3600d0e0e8474903000000008000ff004a4d3603"
      "00000000000b0000008000e8e8e84d360000e0e8474946383961f8f8");
  const PictureFileFacts f = inspectPictureFile(bytes);
  EXPECT_EQ(f.kind, PictureKind::Bmp);
  EXPECT_FALSE(f.complete);
}

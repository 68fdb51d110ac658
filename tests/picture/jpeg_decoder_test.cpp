// The direct JPEG decoder against Qt's image reader: for every JPEG in the test data and a set
// of generated ones (colour, gray, progressive, odd sizes, damaged scans, stray bytes before the
// first marker), loaded at heights that take every reduction factor, both give the same status,
// the same sizes and the same pixels, and so the same device bitmap.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <cstring>

#include "picture/device_bitmap.h"
#include "picture/picture_file.h"

using namespace caption;

namespace {

QString data(const char* name) { return QStringLiteral(PICTURE_DATA_DIR "/") + QLatin1String(name); }

// A picture with detail in every channel, so that a changed filter or colour step shows.
QImage busyPicture(int w, int h) {
  QImage im(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      im.setPixel(x, y, qRgb((x * 7 + y * 3) % 256, (x * y / 5) % 256, ((x ^ y) * 11) % 256));
  return im;
}

QByteArray jpegOf(const QImage& im, int quality, bool progressive) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(quality);
  writer.setProgressiveScanWrite(progressive);
  return writer.write(im) ? bytes : QByteArray();
}

QString written(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
  const QString path = dir.filePath(name);
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  return path;
}

// Loads `path` both ways at `height` and compares everything the callers see.
void expectSameBothWays(const QString& path, int height) {
  const std::string where = path.toStdString() + " at height " + std::to_string(height);
  WorkSurface direct, reader;
  direct.resize(3, 2);  // a surface that must stay as it was on a refusal
  reader.resize(3, 2);
  const LoadResult a = LoadScaledPicture(direct, height, path, JpegDecoder::Direct);
  const LoadResult b = LoadScaledPicture(reader, height, path, JpegDecoder::Reader);
  ASSERT_EQ(a.status, b.status) << where;
  EXPECT_EQ(a.fileSize, b.fileSize) << where;
  EXPECT_EQ(a.drawnSize, b.drawnSize) << where;
  ASSERT_EQ(direct.image().size(), reader.image().size()) << where;
  ASSERT_EQ(direct.image().format(), reader.image().format()) << where;
  for (int y = 0; y < direct.image().height(); ++y) {
    ASSERT_EQ(0, std::memcmp(direct.image().constScanLine(y), reader.image().constScanLine(y),
                             static_cast<size_t>(direct.image().width()) * 4))
        << where << ", row " << y;
  }
  if (a.status == LoadStatus::Loaded) {
    EXPECT_EQ(PackDeviceBitmap(direct.image(), pictureThreshold(50)).packed(),
              PackDeviceBitmap(reader.image(), pictureThreshold(50)).packed())
        << where;
  }
}

const int kHeights[] = {1, 7, 31, 60, 96, 150, 200, 310, 5000};

}  // namespace

TEST(JpegDecoder, TheTestDataDecodesAlikeBothWays) {
  for (const char* file : {"ramp_64x48.jpg", "gradient_160x120.jpg", "corrupt.jpg", "truncated.jpg", "not_a_picture.jpg"})
    for (const int h : kHeights) expectSameBothWays(data(file), h);
}

TEST(JpegDecoder, GeneratedPicturesDecodeAlikeBothWays) {
  QTemporaryDir dir;
  struct Row {
    const char* name;
    QImage picture;
    int quality;
    bool progressive;
  };
  const QImage colour = busyPicture(1001, 757);
  const Row rows[] = {
      {"colour.jpg", colour, 90, false},
      {"colour_low.jpg", colour, 20, false},
      {"progressive.jpg", colour, 75, true},
      {"gray.jpg", colour.convertToFormat(QImage::Format_Grayscale8), 85, false},
      {"tall.jpg", busyPicture(97, 1203), 80, false},
      {"wide.jpg", busyPicture(2500, 60), 80, false},
      {"one_pixel.jpg", busyPicture(1, 1), 80, false},
  };
  for (const Row& r : rows) {
    const QByteArray bytes = jpegOf(r.picture, r.quality, r.progressive);
    ASSERT_FALSE(bytes.isEmpty()) << r.name;
    const QString path = written(dir, QString::fromLatin1(r.name), bytes);
    for (const int h : kHeights) expectSameBothWays(path, h);
  }
}

TEST(JpegDecoder, DamagedAndOddFilesGetTheSameAnswerBothWays) {
  QTemporaryDir dir;
  const QByteArray whole = jpegOf(busyPicture(640, 480), 85, false);
  ASSERT_FALSE(whole.isEmpty());
  const QByteArray end("\xFF\xD9", 2);
  QList<QPair<QString, QByteArray>> files;
  // Scans cut short (the end marker still follows), then scan data overwritten with noise.
  for (const qsizetype n : {qsizetype{700}, whole.size() / 3, whole.size() - 40})
    files.append({QStringLiteral("cut_%1.jpg").arg(n), whole.left(n) + end});
  QByteArray noisy = whole;
  for (qsizetype i = whole.size() / 2; i < whole.size() / 2 + 300; ++i) noisy[i] = static_cast<char>((i * 37) & 0xFE);
  files.append({QStringLiteral("noisy.jpg"), noisy});
  // Stray bytes after the start marker, which the decoder steps over.
  files.append({QStringLiteral("stray.jpg"), whole.left(2) + QByteArray("\x00\x11\x22", 3) + whole.mid(2)});
  // Garbage after the end marker.
  files.append({QStringLiteral("trailing.jpg"), whole + QByteArray(5000, 'x')});
  for (const auto& [name, bytes] : files) {
    const QString path = written(dir, name, bytes);
    for (const int h : {7, 96, 480}) expectSameBothWays(path, h);
  }
}

TEST(JpegDecoder, ABigJpegIsCheckedWithoutBeingHeldWhole) {
  // A 12-megapixel JPEG with its end marker removed is refused as incomplete by either path,
  // and one with a 60 KB comment before its frame is read like any other.
  QTemporaryDir dir;
  const QByteArray whole = jpegOf(busyPicture(4000, 3000), 70, false);
  ASSERT_TRUE(whole.endsWith("\xFF\xD9"));
  const QString cut = written(dir, QStringLiteral("no_end.jpg"), whole.left(whole.size() - 2));
  WorkSurface s;
  EXPECT_EQ(LoadScaledPicture(s, 96, cut).status, LoadStatus::Truncated);
  expectSameBothWays(cut, 96);

  QByteArray comment("\xFF\xFE", 2);
  comment += static_cast<char>(0xEA);
  comment += static_cast<char>(0x62);  // length 60002, the length bytes included
  comment += QByteArray(60000, 'c');
  const QString commented = written(dir, QStringLiteral("comment.jpg"), whole.left(2) + comment + whole.mid(2));
  const LoadResult r = LoadScaledPicture(s, 96, commented);
  ASSERT_EQ(r.status, LoadStatus::Loaded);
  EXPECT_EQ(r.fileSize, QSize(4000, 3000));
  EXPECT_EQ(r.drawnSize, QSize(128, 96));
  expectSameBothWays(commented, 96);
}

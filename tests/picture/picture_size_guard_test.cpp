// The size guard of LoadScaledPicture also holds when the file's own header check cannot tell
// the size: the decoder's size is checked against the same bound before anything is decoded.
// (A JPEG with stray bytes before its first marker hides its frame header from the header
// check, while the decoder skips those bytes and would decode a picture of any claimed size.)
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "picture/picture_file.h"

using namespace caption;

namespace {

QByteArray fixture(const char* name) {
  QFile f(QStringLiteral(PICTURE_DATA_DIR "/") + QLatin1String(name));
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ramp_64x48.jpg with its frame header (SOF0 at byte 0x9E) claiming w × h, and `stray` bytes
// inserted after the start marker.
QByteArray patchedJpeg(int w, int h, const QByteArray& stray) {
  QByteArray b = fixture("ramp_64x48.jpg");
  if (b.size() < 0xA9 || static_cast<quint8>(b[0x9F]) != 0xC0) return {};
  b[0x9E + 5] = static_cast<char>(h >> 8);
  b[0x9E + 6] = static_cast<char>(h & 0xFF);
  b[0x9E + 7] = static_cast<char>(w >> 8);
  b[0x9E + 8] = static_cast<char>(w & 0xFF);
  b.insert(2, stray);
  return b;
}

struct GuardRow {
  const char* name;
  int w, h;
  QByteArray stray;
  LoadStatus status;
  const char* message;
};

class PictureSizeGuard : public ::testing::TestWithParam<GuardRow> {};

}  // namespace

TEST_P(PictureSizeGuard, DecoderSizeIsBoundedBeforeDecoding) {
  const GuardRow& row = GetParam();
  const QByteArray bytes = patchedJpeg(row.w, row.h, row.stray);
  ASSERT_FALSE(bytes.isEmpty());
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("p.jpg"));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
  f.close();

  WorkSurface s;
  s.resize(4, 3);
  const LoadResult r = LoadScaledPicture(s, 96, path);
  EXPECT_EQ(r.status, row.status);
  EXPECT_EQ(loadMessage(r), QString::fromUtf8(row.message));
  EXPECT_EQ(QSize(s.width(), s.height()), QSize(4, 3));
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, PictureSizeGuard,
    ::testing::Values(
        GuardRow{"hidden_20000_square", 20000, 20000, "XY", LoadStatus::TooLarge,
                 "图片文件的尺寸太大（20000×20000像素），不能读取，最大为8192×8192像素"},
        GuardRow{"hidden_side_above_32767", 40000, 10, "\x01", LoadStatus::TooLarge,
                 "图片文件的尺寸太大（40000×10像素），不能读取，最大为8192×8192像素"},
        GuardRow{"hidden_8193_square", 8193, 8193, "XY", LoadStatus::TooLarge,
                 "图片文件的尺寸太大（8193×8193像素），不能读取，最大为8192×8192像素"},
        GuardRow{"visible_20000_square", 20000, 20000, "", LoadStatus::TooLarge,
                 "图片文件的尺寸太大（20000×20000像素），不能读取，最大为8192×8192像素"}),
    [](const ::testing::TestParamInfo<GuardRow>& p) { return std::string(p.param.name); });

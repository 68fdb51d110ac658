// What the devices show, end to end: captionctl sends a picture over a pseudo-terminal to
// caption-sim, which renders the device's screen into a PNG; the picture must appear there dot
// for dot at its offset, exactly as captionctl's own conversion packs it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include "e2e_support.h"

using caption::testing::CtlResult;
using caption::testing::runCaptionctl;
using caption::testing::SimulatorProcess;

namespace {

// A binary PBM (P4): its width, height and rows of ink bits.
struct Pbm {
  int width = 0;
  int height = 0;
  QByteArray rows;
  bool ink(int x, int y) const {
    const int rowBytes = (width + 7) / 8;
    return (static_cast<quint8>(rows[y * rowBytes + x / 8]) & (0x80 >> (x % 8))) != 0;
  }
};

Pbm readPbm(const QString& path) {
  QFile f(path);
  Pbm p;
  if (!f.open(QIODevice::ReadOnly)) return p;
  QList<QByteArray> header = f.readLine().trimmed().split(' ');  // "P4"
  header += f.readLine().trimmed().split(' ');                    // width and height
  if (header.size() < 3 || header[0] != "P4") return p;
  p.width = header[1].toInt();
  p.height = header[2].toInt();
  p.rows = f.readAll();
  return p;
}

// Waits until `path` holds a PNG that differs from `before`.
QImage nextScreen(const QString& path, const QImage& before) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 10000) {
    QImage now(path);
    if (!now.isNull() && now != before) return now;
    QThread::msleep(50);
  }
  return QImage(path);
}

}  // namespace

TEST(ScreensE2E, ASentPictureAppearsDotForDotAtItsOffset) {
  QTemporaryDir dir;
  const QString screens = QDir(dir.path()).filePath(QStringLiteral("screens"));
  SimulatorProcess sim(QStringLiteral("1"), {QStringLiteral("--screens"), screens});
  ASSERT_FALSE(sim.path.isEmpty());
  const QString screen = QDir(screens).filePath(QStringLiteral("1.png"));
  const QImage video(screen);
  ASSERT_EQ(video.size(), QSize(720, 576));

  const QString picture = QStringLiteral(PICTURE_DATA_DIR "/ramp_64x48.bmp");
  const QString pbm = QDir(dir.path()).filePath(QStringLiteral("ramp.pbm"));
  CtlResult r = runCaptionctl({QStringLiteral("convert"), QStringLiteral("--height"), QStringLiteral("48"),
                               QStringLiteral("--out"), pbm, picture});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const Pbm dots = readPbm(pbm);
  ASSERT_EQ(dots.width, 64);
  ASSERT_EQ(dots.height, 48);

  // Brightest ink on the black background, at 100, 200.
  r = runCaptionctl({QStringLiteral("--port"), sim.path, QStringLiteral("--address"), QStringLiteral("1"),
                     QStringLiteral("--no-verify"), QStringLiteral("picture"), QStringLiteral("--height"),
                     QStringLiteral("48"), QStringLiteral("-x"), QStringLiteral("100"), QStringLiteral("-y"),
                     QStringLiteral("200"), QStringLiteral("--brightness"), QStringLiteral("0"),
                     QStringLiteral("--background"), QStringLiteral("4"), picture});
  ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QImage shown = nextScreen(screen, video);
  ASSERT_NE(shown, video);
  int wrong = 0;
  for (int y = 0; y < dots.height; ++y)
    for (int x = 0; x < dots.width; ++x) {
      const QRgb expected = dots.ink(x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
      if ((shown.pixel(100 + x, 200 + y) & 0xFFFFFF) != (expected & 0xFFFFFF)) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
  // Around the picture the video is untouched.
  for (const QPoint& p : {QPoint(99, 200), QPoint(164, 200), QPoint(100, 199), QPoint(100, 248)})
    EXPECT_EQ(shown.pixel(p), video.pixel(p)) << p.x() << "," << p.y();
}

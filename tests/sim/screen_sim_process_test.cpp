// caption-sim --screens DIR as a process: a static picture written to its pseudo-terminal shows
// up, dot for pixel, in DIR/<address>.png.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QThread>

#include "screen_test_support.h"
#include "support/simulator_process.h"

using namespace caption;
using namespace caption::sim;
using namespace caption::screen_testing;
using caption::testing::SimulatorProcess;

namespace {

// Returns an empty array when the file cannot be opened as well as when it holds nothing, so
// callers can treat empty as "not written yet".
QByteArray readWhole(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits up to `ms` for the file at `path` to hold something other than `old`; returns it.
QByteArray waitForChange(const QString& path, const QByteArray& old, int ms) {
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < ms) {
    const QByteArray now = readWhole(path);
    // An empty read means the file is missing or has no bytes yet, so polling goes on instead of
    // reporting it as the new content. The caller gets an empty array after the timeout and must
    // check for it.
    if (!now.isEmpty() && now != old) return now;
    QThread::msleep(20);
  }
  return {};
}

}  // namespace

TEST(ScreenSimProcess, APictureSentToThePtyAppearsInThePng) {
  ensureGui();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString screens = dir.filePath(QStringLiteral("screens"));
  // Two addresses share the simulated line; the second one is there to show that a picture for
  // device 1 leaves its neighbour's file alone.
  SimulatorProcess sim(QStringLiteral("1,2"), {QStringLiteral("--screens"), screens});
  ASSERT_FALSE(sim.path.isEmpty());
  const QString png = screens + QStringLiteral("/1.png");
  // These bytes also serve later as the old content that waitForChange compares against, so they
  // must be read before the picture is sent.
  const QByteArray first = readWhole(png);  // written before the terminal's path is printed
  ASSERT_FALSE(first.isEmpty());
  EXPECT_EQ(QImage::fromData(first).convertToFormat(QImage::Format_RGB32), videoPicture());
  EXPECT_TRUE(QFile::exists(screens + QStringLiteral("/2.png")));

  // Each row takes 48 / 8 = 6 bytes. The pattern is diagonal stripes, with row 9 solid ink so that
  // the lower edge is visible.
  const QByteArray rows = bitmapRows(48, 10, [](int r, int c) { return (r + c) % 3 == 0 || r == 9; });
  QSerialPort port;
  port.setPortName(sim.path);
  port.setBaudRate(115200);
  ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
  // StyleByte(0, 4) asks for white ink on a black background, which is why the loop below expects
  // exactly those two colours.
  port.write(pictureStream(false, 48, 10, 200, 120, StyleByte(0, 4), rows));
  ASSERT_TRUE(port.waitForBytesWritten(2000));

  // The simulator is a separate process, so the picture shows up some time after the bytes have
  // left the port; on a timeout the frames it reported go into the failure message.
  const QByteArray changed = waitForChange(png, first, 5000);
  ASSERT_FALSE(changed.isEmpty()) << sim.frames().join('\n').toStdString();
  const QImage frame = QImage::fromData(changed).convertToFormat(QImage::Format_RGB32);
  ASSERT_EQ(frame.size(), QSize(720, 576));
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 48; ++c) {
      // The highest bit is the leftmost dot. Dot (0, 9) lies in byte 0 * 6 + 9 / 8 = 1 at shift 7
      // - 1 = 6, mask 0x40.
      const bool ink = (static_cast<quint8>(rows[r * 6 + c / 8]) >> (7 - c % 8) & 1) != 0;
      ASSERT_EQ(frame.pixel(200 + c, 120 + r), ink ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << r << "," << c;
    }
  EXPECT_EQ(changedOutside(frame, QRect(200, 120, 48, 10)), 0);
  EXPECT_EQ(QImage(screens + QStringLiteral("/2.png")).convertToFormat(QImage::Format_RGB32), videoPicture());
  port.close();
  EXPECT_TRUE(sim.frames().contains(QStringLiteral("0x88 picture to 1 temporary 48x10 at 200,120 style 0x04 for 0 s")));
}

TEST(ScreenSimProcess, AScreensDirectoryThatCannotBeMadeIsRefused) {
  ensureGui();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // A plain file takes the place of the parent directory, so "file/screens" cannot be created
  // below it.
  QFile blocker(dir.filePath(QStringLiteral("file")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  QProcess p;
  p.start(QStringLiteral(CAPTION_SIM_PATH), {QStringLiteral("--screens"), dir.filePath(QStringLiteral("file/screens"))});
  // A simulator that started normally would keep running, and this wait would then fail after 5
  // seconds.
  ASSERT_TRUE(p.waitForFinished(5000));
  EXPECT_EQ(p.exitCode(), 2);
  EXPECT_TRUE(p.readAllStandardOutput().isEmpty());  // no terminal path was printed
  EXPECT_TRUE(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("--screens")));
}

// captionctl's QR code, logo and picture parameter commands end to end, against caption-sim on
// a pseudo-terminal; bad input sends nothing.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "e2e_support.h"

using caption::testing::runCaptionctl;
using caption::testing::SimulatorProcess;

namespace {

QString data(const char* name) { return QStringLiteral(PICTURE_DATA_DIR "/") + QLatin1String(name); }

// GoogleTest builds a new fixture for each test, so dir starts empty, and an EWM.bmp found there
// was written by that test or by the commands it ran.
struct QrE2E : ::testing::Test {
  QTemporaryDir dir;
  // Puts the common options first, so args may open with more of them, such as --address, or go
  // straight to the command word.
  QStringList with(const SimulatorProcess& sim, const QStringList& args) const {
    return QStringList{QStringLiteral("--program-dir"), dir.path(), QStringLiteral("--port"), sim.path} + args;
  }
};

}  // namespace

TEST_F(QrE2E, AQrCodeReachesTheDevicesWhichThenRestart) {
  SimulatorProcess sim(QStringLiteral("5"));
  ASSERT_FALSE(sim.path.isEmpty());
  // Position and brightness are left out, so the 720,470 and style 0x87 in the frame are defaults,
  // while --interval 30 and --show 15 must turn up as "every 30 s for 15 s".
  const auto r = runCaptionctl(with(sim, {QStringLiteral("--address"), QStringLiteral("5"), QStringLiteral("qr"),
                                          QStringLiteral("--caption"), QString(), QStringLiteral("--interval"),
                                          QStringLiteral("30"), QStringLiteral("--show"), QStringLiteral("15"),
                                          QStringLiteral("http://www.example.com/")}));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  EXPECT_EQ(r.lines, (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("操作完成")}));
  const QStringList frames = sim.frames();
  ASSERT_EQ(frames.size(), 3) << frames.join('\n').toStdString();
  EXPECT_EQ(frames[0], QStringLiteral("0x89 qr code to 5 96x112 at 720,470 style 0x87 every 30 s for 15 s"));
  EXPECT_EQ(frames[1], QStringLiteral("0xD2 delivery query to 5"));
  EXPECT_EQ(frames[2], QStringLiteral("0x15 restart to 5"));
  // The bitmap left in the program folder is 96x96 while the frame says 96x112, so the picture
  // sent is 16 rows taller than the file.
  EXPECT_EQ(QImage(dir.filePath(QStringLiteral("EWM.bmp"))).size(), QSize(96, 96));
}

TEST_F(QrE2E, ALogoCarriesItsStyle) {
  SimulatorProcess sim(QStringLiteral("5,6"));
  ASSERT_FALSE(sim.path.isEmpty());
  const auto r = runCaptionctl(with(sim, {QStringLiteral("--queue"), QStringLiteral("5,6"), QStringLiteral("logo"),
                                          QStringLiteral("--brightness"), QStringLiteral("1"), QStringLiteral("--background"),
                                          QStringLiteral("6"), QStringLiteral("--x"), QStringLiteral("3"),
                                          data("pattern_32x8.bmp")}));
  EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
  const QStringList frames = sim.frames();
  ASSERT_EQ(frames.size(), 4) << frames.join('\n').toStdString();
  // Style packs both options in one byte: background 6 is the low digit and brightness 1 adds
  // 0x20, giving 0x26. In the picture-params test, brightness 0 with background 4 gives 0x04 the
  // same way.
  EXPECT_EQ(frames[0], QStringLiteral("0x89 logo to 255 queue [5,6] 32x8 at 3,470 style 0x26 every 0 s for 20 s"));
  // Four frames for two addresses: the logo and the restart go once to the whole queue, and the
  // two in between are counted but not compared.
  EXPECT_EQ(frames[3], QStringLiteral("0x15 restart to 255 queue [5,6]"));
}

TEST_F(QrE2E, PictureParamsChangeEachStore) {
  SimulatorProcess sim(QStringLiteral("5"));
  ASSERT_FALSE(sim.path.isEmpty());
  const struct {
    QStringList args;
    const char* frame;
  } rows[] = {
      {{}, "0x8B picture params to 255 store 0 at 720,470 style 0x87"},
      {{QStringLiteral("--store"), QStringLiteral("1"), QStringLiteral("--x"), QStringLiteral("1")},
       "0x8B picture params to 255 store 1 at 1,470 style 0x26"},
      {{QStringLiteral("--store"), QStringLiteral("2"), QStringLiteral("--brightness"), QStringLiteral("0"),
        QStringLiteral("--background"), QStringLiteral("4"), QStringLiteral("--y"), QStringLiteral("100")},
       "0x8B picture params to 255 store 2 at 1,100 style 0x04"},
  };
  // One simulator serves all the rows and its frame list keeps growing, so n is the running total
  // expected after each command: 1, 2, 3.
  int n = 0;
  for (const auto& row : rows) {
    const auto r = runCaptionctl(with(sim, QStringList{QStringLiteral("picture-params")} + row.args));
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, QStringList{QStringLiteral("操作完成")});
    const QStringList frames = sim.frames();
    ASSERT_EQ(frames.size(), ++n) << frames.join('\n').toStdString();
    EXPECT_EQ(frames.back(), QString::fromUtf8(row.frame));
  }
}

TEST_F(QrE2E, BadInputSendsNothing) {
  SimulatorProcess sim(QStringLiteral("5"));
  ASSERT_FALSE(sim.path.isEmpty());
  {
    // The inner block destroys the QFile, which flushes and closes it, before captionctl runs.
    QFile stale(dir.filePath(QStringLiteral("EWM.bmp")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("older");
  }
  const struct {
    QStringList args;
    // 2 goes with an option value out of range, with the option named in the message; 1 with input
    // that parses but that the command refuses.
    int exitCode;
    const char* err;  // a part of standard error or output
  } rows[] = {
      {{QStringLiteral("qr"), QString()}, 1, "二维码的文字信息或链接网址是空的"},
      {{QStringLiteral("qr"), QString(2400, QLatin1Char('x'))}, 1, "二维码的文字信息太长"},
      {{QStringLiteral("qr"), QStringLiteral("--height"), QStringLiteral("311"), QStringLiteral("x")}, 2, "--height"},
      {{QStringLiteral("picture-params"), QStringLiteral("--store"), QStringLiteral("3")}, 2, "--store"},
      {{QStringLiteral("logo"), dir.filePath(QStringLiteral("none.bmp"))}, 1, "图片文件不存在"},
  };
  for (const auto& row : rows) {
    const auto r = runCaptionctl(with(sim, row.args));
    EXPECT_EQ(r.exitCode, row.exitCode) << row.err;
    EXPECT_TRUE((r.err + r.lines.join('\n')).contains(QString::fromUtf8(row.err))) << r.err.toStdString();
  }
  EXPECT_TRUE(sim.frames().isEmpty());
  // The older bitmap must be gone too, so that a refused qr command leaves no earlier code to be
  // taken for the new one.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("EWM.bmp"))));
}

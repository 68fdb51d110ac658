// The texts on a virtual caption machine's screen: the scrolling text in its band, moving with
// time, the static text in big or small cells, the one-line summary, and the PNG files of a line.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "screen_test_support.h"
#include "sim/screen_files.h"

using namespace caption;
using namespace caption::sim;
using namespace caption::screen_testing;

namespace {

// The video has no pixel of value 255, so this colour identifies letters, as long as the bar
// behind them is not white.
const QRgb kWhite = qRgb(255, 255, 255);

// 中文AB1 and then the full-width letters C..P: 20 cells, 960 dots in the big font.
QByteArray longText() {
  QByteArray codes = bytesOf({0xD6, 0xD0, 0xCE, 0xC4, 0xA3, 0xC1, 0xA3, 0xC2, 0xA3, 0xB1});
  // A full-width letter is 0xA3 followed by its ASCII code plus 0x80: 'C' is 0x43 and becomes
  // 0xC3. Each pair fills one cell.
  for (int c = 'C'; c <= 'P'; ++c) codes += bytesOf({0xA3, c + 0x80});
  return codes;
}

// White letters on the translucent grey bar. The bar cannot produce white itself, so white pixels
// can be taken as text. It reaches from y - 10 to 6 rows below the cells.
ScrollParams params(int y, int speed) {
  ScrollParams p;
  p.verticalPosition = static_cast<quint16>(y);
  p.brightness = 0;
  p.barEffect = 0;
  p.barAbove = 10;
  p.barBelow = 6;
  p.speed = static_cast<quint8>(speed);
  return p;
}

}  // namespace

// The text starts at x = 0, runs left and re-enters at 720 once it has left completely, so one
// round is width + 720 dots. For width 480 at 200 dots per second, 2400 ms is 480 dots and wraps
// to 720; 3000 ms gives -600 + 1200 = 600; 6000 ms is a full round, back at 0. A negative time
// counts as 0, and speed 99 acts like 15.
TEST(ScreenScroll, PositionAndSpeed) {
  const struct {
    int width, speed;
    qint64 atMs;
    int x;
  } rows[] = {
      {480, 8, 0, 0},         {480, 8, 1000, -200},  {480, 0, 1000, -400}, {480, 15, 1000, -25},
      {480, 8, 2400, 720},    {480, 8, 3000, 600},   {480, 8, 6000, 0},    {480, 8, -50, 0},
      {960, 11, 1000, -125},  {960, 99, 1000, -25},  {0, 8, 1000, 520},
  };
  for (const auto& row : rows)
    EXPECT_EQ(scrollX(row.width, row.speed, row.atMs), row.x) << row.width << " " << row.speed << " " << row.atMs;
  // A higher index must be strictly slower at every step, from 400 dots per second at 0 down to 25
  // at 15.
  for (int index = 1; index <= 15; ++index) EXPECT_LT(scrollPixelsPerSecond(index), scrollPixelsPerSecond(index - 1));
  EXPECT_EQ(scrollPixelsPerSecond(0), 400);
  EXPECT_EQ(scrollPixelsPerSecond(15), 25);
}

TEST(ScreenScroll, TheTextIsInItsBandAndMovesLeftWithTime) {
  ensureGui();
  for (const quint8 font : {quint8{0}, quint8{1}}) {
    const int cell = font == 0 ? 48 : 32;
    SimLine line({1});
    // The parameters go first and must survive the message that follows, since the message carries
    // a font but no position or speed.
    line.receive(scrollParamsStream(params(300, 8)));
    const DeviceState state = stateAfter(line, scrollStream(longText(), font));
    const QRect band(0, 300, 720, cell);
    // The bar is taller than the text band by 10 rows above and 6 below; pixels may change there,
    // but ink must stay inside the band.
    const QRect bar(0, 290, 720, 10 + cell + 6);

    const QImage at0 = renderScreen(state, 0);
    const QRect ink0 = inkBounds(at0, kWhite, at0.rect());
    ASSERT_FALSE(ink0.isEmpty()) << font;
    EXPECT_TRUE(band.contains(ink0)) << font;  // no ink outside the cells' rows
    EXPECT_LT(ink0.left(), cell);              // the text starts at the left edge at 0 ms
    EXPECT_EQ(changedOutside(at0, bar), 0) << font;

    // One second later at 200 dots per second: everything 200 dots further left.
    const QImage at1000 = renderScreen(state, 1000);
    EXPECT_NE(at1000, at0);
    int inkPixels = 0;
    // Stops 200 columns short of the right edge: what stands there after one second was still
    // outside the frame at 0 ms and has nothing to be compared with.
    for (int y = band.top(); y <= band.bottom(); ++y)
      for (int x = 0; x + 200 < 720; ++x) {
        const bool was = at0.pixel(x + 200, y) == kWhite;
        ASSERT_EQ(at1000.pixel(x, y) == kWhite, was) << font << " " << x << "," << y;
        inkPixels += was ? 1 : 0;
      }
    // Without this count, two frames with no white text in the compared columns would pass the
    // comparison.
    EXPECT_GT(inkPixels, 100) << font;
  }
}

TEST(ScreenScroll, BarColourBrightnessAndSwitchingOff) {
  ensureGui();
  ScrollParams p = params(100, 8);
  p.brightness = 4;  // black letters
  p.barEffect = 7;   // on a white bar
  SimLine line({1});
  line.receive(scrollParamsStream(p));
  const DeviceState state = stateAfter(line, scrollStream(longText(), 0));
  const QImage frame = renderScreen(state, 0);
  const QRect bar(0, 90, 720, 10 + 48 + 6);
  int black = 0;
  for (int y = bar.top(); y <= bar.bottom(); ++y)
    for (int x = 0; x < 720; ++x) {
      const QRgb px = frame.pixel(x, y);
      // The bar is opaque and the letters have hard edges, so no shade between black and white may
      // occur in the bar.
      ASSERT_TRUE(px == kWhite || px == qRgb(0, 0, 0)) << x << "," << y;
      black += px == qRgb(0, 0, 0) ? 1 : 0;
    }
  EXPECT_GT(black, 100);
  // The search covers the entire frame, which is possible because the video has no black pixel of
  // its own.
  EXPECT_TRUE(QRect(0, 100, 720, 48).contains(inkBounds(frame, qRgb(0, 0, 0), frame.rect())));

  const DeviceState off = stateAfter(line, DisplayFunctionFrame(to(1), 9));
  // Function 9 takes away the bar together with the letters, so the bare video must come back in
  // full.
  EXPECT_EQ(renderScreen(off, 0), videoPicture());
  EXPECT_EQ(renderScreen(off, 1000), videoPicture());
}

TEST(ScreenScroll, WithoutParametersTheDefaultsAndWithoutAMessageThePowerOnMessage) {
  ensureGui();
  SimLine line({1});
  const QByteArray codes = bytesOf({0xA3, 0xC1, 0xA3, 0xC2});
  const QByteArray block = PowerOnScrollBlock(codes);
  // The size field is the 4 code bytes plus 4, so 8 here, and must match the block that follows.
  const DeviceState powerOn = stateAfter(line, PowerOnScrollFrame(to(1), 1, static_cast<quint16>(codes.size() + 4)) + block);
  ASSERT_TRUE(powerOn.lastContentOk);
  // Brightness 2 (grey 175) in the small font at the default position 85, bar 25 above, 12 below.
  const QImage frame = renderScreen(powerOn, 0);
  const QRect ink = inkBounds(frame, qRgb(175, 175, 175), frame.rect());
  ASSERT_FALSE(ink.isEmpty());
  // Two small cells are 2 * 32 = 64 dots wide and start at the left edge at 0 ms.
  EXPECT_TRUE(QRect(0, 85, 64, 32).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
  // The bar begins at 85 - 25 = 60 and covers 25 + 32 + 12 = 69 rows.
  EXPECT_EQ(changedOutside(frame, QRect(0, 60, 720, 25 + 32 + 12)), 0);
  EXPECT_EQ(screenSummary(powerOn), QStringLiteral("scroll small \"AB\" y 85"));

  // An ordinary message takes the place of the power-on message and brings its own font, while the
  // default position stays because no parameters were sent.
  const DeviceState replaced = stateAfter(line, scrollStream(bytesOf({0xD6, 0xD0}), 0));
  EXPECT_EQ(screenSummary(replaced), QStringLiteral("scroll big \"中\" y 85"));
}

TEST(ScreenStatic, BigAndSmallCellsLinesSpacingAndBackground) {
  ensureGui();
  // 中文 / 中: two lines, the second 48 or 32 dots plus the spacing further down.
  const QByteArray codes = bytesOf({0xD6, 0xD0, 0xCE, 0xC4, 0xFF, 0xD6, 0xD0});
  const struct {
    quint8 font;
    quint8 spacing;
    int cell;
  } rows[] = {{0, 0, 48}, {1, 0, 32}, {0, 10, 48}, {1, 16, 32}};
  // Indexed by font number; it keeps the tallest first line seen over the two spacings tried with
  // each font.
  int firstLineHeight[2] = {0, 0};
  for (const auto& row : rows) {
    SimLine line({1});
    const DeviceState state = stateAfter(line, staticStream(codes, row.font, 100, 200, row.spacing, StyleByte(0, 4)));
    ASSERT_TRUE(state.lastContentOk);
    const QImage frame = renderScreen(state, 0);
    // The spacing is added between the lines, not above the first. A big cell with spacing 10 puts
    // the second line at 200 + 58 = 258, and the whole block is 48 + 58 = 106 rows high.
    const int pitch = row.cell + row.spacing;
    const QRect block(100, 200, 2 * row.cell, row.cell + pitch);
    const QRect line1 = inkBounds(frame, kWhite, QRect(100, 200, 2 * row.cell, row.cell));
    // The second line has one character, so its ink is looked for in the first cell. The
    // background still spans both cells, as the loop below checks.
    const QRect line2 = inkBounds(frame, kWhite, QRect(100, 200 + pitch, row.cell, row.cell));
    ASSERT_FALSE(line1.isEmpty());
    ASSERT_FALSE(line2.isEmpty());
    EXPECT_TRUE(block.contains(inkBounds(frame, kWhite, frame.rect()))) << row.cell << " " << row.spacing;
    EXPECT_GT(line1.right(), 100 + row.cell);  // the second character is in the second cell
    EXPECT_GT(line1.height(), row.cell / 2);
    firstLineHeight[row.font] = std::max(firstLineHeight[row.font], line1.height());
    // The block behind the text is black (background 4) and nothing else changes.
    for (int y = block.top(); y <= block.bottom(); ++y)
      for (int x = block.left(); x <= block.right(); ++x)
        ASSERT_TRUE(frame.pixel(x, y) == kWhite || frame.pixel(x, y) == qRgb(0, 0, 0)) << x << "," << y;
    EXPECT_EQ(changedOutside(frame, block), 0);
  }
  EXPECT_GT(firstLineHeight[0], 32);  // big letters are taller than a small cell
  EXPECT_GT(firstLineHeight[0], firstLineHeight[1]);
}

TEST(ScreenStatic, SummaryOfEverythingShown) {
  ensureGui();
  SimLine line({1});
  line.receive(staticStream(bytesOf({0xD6, 0xD0, 0xFF, 0xCE, 0xC4}), 1, 5, 150, 0, StyleByte(1, 6)));
  // The byte counts follow from the sizes: 112 / 8 * 2 = 28 here and 96 / 8 * 2 = 24 for the next
  // picture.
  line.receive(pictureStream(false, 112, 2, 1, 470, StyleByte(1, 6), QByteArray(28, '\x0F')));
  const DeviceState state = stateAfter(line, pictureStream(true, 96, 2, 720, 470, kQrStyleByte, QByteArray(24, '\x0F')));
  // The summary gives the place where an item is drawn, not the one requested: the code sent to x
  // 720 is reported at 720 - 96 = 624.
  EXPECT_EQ(screenSummary(state), QStringLiteral("static text 2 lines at 5,150; picture 112x2 at 1,470; qr code 96x2 at 624,470"));
  EXPECT_EQ(screenSummary(DeviceState{}), QStringLiteral("video only"));
}

TEST(ScreenFilesTest, WritesEveryScreenFirstThenOnlyThoseThatChange) {
  ensureGui();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString sub = dir.filePath(QStringLiteral("screens"));
  SimLine line({1, 2});
  ScreenFiles files(sub);
  ASSERT_TRUE(files.ok());
  // The first update writes both files even though the devices show nothing but video, so a reader
  // finds a picture for every address.
  EXPECT_EQ(files.update(line), (QList<int>{1, 2}));
  EXPECT_EQ(QImage(sub + QStringLiteral("/1.png")).convertToFormat(QImage::Format_RGB32), videoPicture());
  EXPECT_EQ(files.update(line), QList<int>{});

  // Device 2 receives a frame as well, but its captions were already on. This separates "got a
  // frame" from "looks different".
  line.receive(pictureStream(false, 32, 6, 10, 20, StyleByte(0, 4), QByteArray(24, '\x5A')) + SubtitleSwitchFrame(to(2), 1));
  EXPECT_EQ(files.update(line), QList<int>{1});  // device 2's frame changed nothing it shows
  EXPECT_EQ(QImage(sub + QStringLiteral("/1.png")).convertToFormat(QImage::Format_RGB32), renderScreen(line.device(1)->state()));
  // The listing must hold exactly the two pictures, so no helper file from writing may be left
  // behind.
  EXPECT_EQ(QDir(sub).entryList(QDir::Files), (QStringList{QStringLiteral("1.png"), QStringLiteral("2.png")}));

  ScreenFiles bad(dir.filePath(QStringLiteral("screens/1.png/x")));  // under a file
  EXPECT_FALSE(bad.ok());
  // An object whose directory could not be made still accepts updates and reports that nothing was
  // written.
  EXPECT_EQ(bad.update(line), QList<int>{});
}

TEST(ScreenFilesTest, AFailedWriteIsTriedAgain) {
  ensureGui();
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("1.png")));  // a directory where the file goes
  SimLine line({1});
  ScreenFiles files(dir.path());
  EXPECT_EQ(files.update(line), QList<int>{});
  // The second failure matters: had the first attempt been remembered as written, the unchanged
  // state would be skipped even after the obstacle is gone.
  EXPECT_EQ(files.update(line), QList<int>{});
  ASSERT_TRUE(QDir(dir.path()).rmdir(QStringLiteral("1.png")));
  EXPECT_EQ(files.update(line), QList<int>{1});  // the same state, now written
  EXPECT_EQ(QImage(dir.filePath(QStringLiteral("1.png"))).convertToFormat(QImage::Format_RGB32), videoPicture());
}

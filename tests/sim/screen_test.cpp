// The screen of a virtual caption machine: the video alone, pictures, logos and QR codes dot for
// pixel at their place, the colours of the styles, and what the display items and functions
// and the captions switch let through.
#include <gtest/gtest.h>

#include "screen_test_support.h"

using namespace caption;
using namespace caption::sim;
using namespace caption::screen_testing;

namespace {

// A 32 x 6 pattern with ink and background dots in every byte and along every edge.
const QByteArray kRows = bitmapRows(32, 6, [](int r, int c) { return (r * 7 + c * 3) % 5 < 2 || c == 0 || r == 5; });

// Reads the layout that bitmapRows writes: rows follow each other without padding and the highest
// bit is the leftmost dot. The width must be a multiple of 8. With width 32, dot (1, 10) is in
// byte 4 + 1 = 5 at shift 7 - 2 = 5, mask 0x20.
bool inkAt(const QByteArray& rows, int width, int r, int c) {
  return (static_cast<quint8>(rows[r * width / 8 + c / 8]) >> (7 - c % 8) & 1) != 0;
}

// Grey translucent A: a quarter of grey 48 over the video.
QRgb greyA(QRgb v) { return qRgb((qRed(v) * 75 + 48 * 25) / 100, (qGreen(v) * 75 + 48 * 25) / 100, (qBlue(v) * 75 + 48 * 25) / 100); }

// One picture to send and the colours to expect. `logo` selects the download frame and `style` is
// the byte sent; `ink` and `under` state the expected result separately, so the test does not
// depend on the colour functions of the screen. `colour` is read when `under` is Colour and is a
// mere filler in the other rows.
struct PictureCase {
  const char* name;
  bool logo;
  int x, y;
  quint8 style;
  QRgb ink;
  enum { Video, GreyA, Colour } under;  // what a 0 dot shows: the video, grey A over it, `colour`
  QRgb colour;
};

}  // namespace

TEST(Screen, TheVideoIsAFixedGreyPictureWithoutBlackOrWhite) {
  ensureGui();
  const QImage video = videoPicture();
  ASSERT_EQ(video.size(), QSize(720, 576));
  EXPECT_EQ(video.format(), QImage::Format_RGB32);
  // Collects the distinct greys. A linear search is enough, because the checks in the loop leave
  // at most 254 possible values.
  QList<QRgb> levels;
  for (int y = 0; y < 576; ++y)
    for (int x = 0; x < 720; ++x) {
      const QRgb p = video.pixel(x, y);
      ASSERT_TRUE(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p)) << x << "," << y;
      // Other tests rely on this range: since the video holds neither 0 nor 255, a pure white or
      // black pixel in a frame must come from a drawn item, and changedOutside notices it wherever
      // it lands.
      ASSERT_TRUE(qRed(p) > 0 && qRed(p) < 255) << x << "," << y;
      if (!levels.contains(p)) levels.append(p);
    }
  EXPECT_GE(levels.size(), 8);  // bars and grid, not one flat colour
  // A second call must give the same pixels, because the helpers build a new video picture for
  // every comparison.
  EXPECT_EQ(videoPicture(), video);
  EXPECT_EQ(renderScreen(DeviceState{}, 0), video);  // a device with nothing shows the video
  // With nothing to scroll, a later time must not alter the frame either.
  EXPECT_EQ(renderScreen(DeviceState{}, 5000), video);
}

// Checks the colour tables directly, without rendering. Ink indexes 4 and 7 both give black, and
// background effects 8 and 15 share one tint.
TEST(Screen, StyleColours) {
  EXPECT_EQ(inkColour(0), qRgb(255, 255, 255));
  EXPECT_EQ(inkColour(1), qRgb(215, 215, 215));
  EXPECT_EQ(inkColour(2), qRgb(175, 175, 175));
  EXPECT_EQ(inkColour(3), qRgb(135, 135, 135));
  EXPECT_EQ(inkColour(4), qRgb(0, 0, 0));
  EXPECT_EQ(inkColour(7), qRgb(0, 0, 0));
  // A mid grey lets the blends be told from the plain colours. Effect 0 mixes in a quarter of grey
  // 48: (100 * 75 + 48 * 25) / 100 = 87. Effects 4, 5 and 7 come out as black, grey 128 and white,
  // while 6, 24 and 31 leave the value as it was.
  const QRgb under = qRgb(100, 100, 100);
  const struct {
    int effect;
    QRgb expected;
  } rows[] = {
      {0, qRgb(87, 87, 87)},   {1, qRgb(79, 79, 79)},    {2, qRgb(71, 71, 71)},     {3, qRgb(63, 63, 63)},
      {4, qRgb(0, 0, 0)},      {5, qRgb(128, 128, 128)}, {6, under},                {7, qRgb(255, 255, 255)},
      {8, qRgb(50, 50, 130)},  {15, qRgb(50, 50, 130)},  {16, qRgb(50, 114, 50)},   {24, under},
      {31, under},
  };
  for (const auto& row : rows) EXPECT_EQ(backgroundOver(under, row.effect), row.expected) << row.effect;
}

TEST(Screen, PicturesLogosAndQrCodesAppearDotForPixelAtTheirPlace) {
  ensureGui();
  const PictureCase cases[] = {
      {"picture white on black", false, 10, 20, StyleByte(0, 4), qRgb(255, 255, 255), PictureCase::Colour, qRgb(0, 0, 0)},
      {"picture grey on nothing", false, 301, 470, StyleByte(1, 6), qRgb(215, 215, 215), PictureCase::Video, 0},
      {"picture dark grey on grey A", false, 47, 95, StyleByte(3, 0), qRgb(135, 135, 135), PictureCase::GreyA, 0},
      {"qr code black on white", true, 500, 300, kQrStyleByte, qRgb(0, 0, 0), PictureCase::Colour, qRgb(255, 255, 255)},
      {"logo white on grey", true, 0, 0, StyleByte(0, 5), qRgb(255, 255, 255), PictureCase::Colour, qRgb(128, 128, 128)},
  };
  const QImage video = videoPicture();
  for (const PictureCase& c : cases) {
    // A fresh line for each case keeps the previous picture or logo from showing in this frame.
    SimLine line({1});
    const DeviceState state = stateAfter(line, pictureStream(c.logo, 32, 6, c.x, c.y, c.style, kRows));
    // Stops here if the device did not accept the stream, rather than failing later on a pixel
    // that was not drawn.
    ASSERT_TRUE(state.lastContentOk) << c.name;
    const QImage frame = renderScreen(state);
    for (int r = 0; r < 6; ++r)
      for (int col = 0; col < 32; ++col) {
        // The video differs from pixel to pixel, so the expected background is worked out from the
        // pixel at the same place and not from one fixed grey.
        const QRgb under = video.pixel(c.x + col, c.y + r);
        const QRgb background = c.under == PictureCase::Video ? under : c.under == PictureCase::GreyA ? greyA(under) : c.colour;
        // Ink hides whatever is below it; the background rule applies to the 0 dots alone.
        const QRgb expected = inkAt(kRows, 32, r, col) ? c.ink : background;
        ASSERT_EQ(frame.pixel(c.x + col, c.y + r), expected) << c.name << " dot " << r << "," << col;
      }
    // The whole rest of the frame must still be bare video, which catches a picture drawn too
    // large or drawn twice.
    EXPECT_EQ(changedOutside(frame, QRect(c.x, c.y, 32, 6)), 0) << c.name;
  }
}

TEST(Screen, APictureAtTheEdgeIsMovedInsideTheFrame) {
  ensureGui();
  // Only the top-left dot is ink and there is no background: one pixel shows where it went.
  const struct {
    bool logo;
    int width, height, x, y;
    // The expected corner is the smaller of the requested place and the last one that fits in 720
    // x 576. For the second row, x = min(720, 720 - 96) = 624 and y = min(470, 576 - 128) = 448.
    // Both axes are limited independently, and the size stays as sent.
    QPoint shownAt;
  } rows[] = {
      {true, 96, 96, 720, 470, {624, 470}},   // the logo's usual place
      {true, 96, 128, 720, 470, {624, 448}},  // a QR code with its caption
      {false, 112, 96, 1, 470, {1, 470}},     // fits: stays
      {false, 16, 8, 704, 568, {704, 568}},   // exactly at the corner: stays
      {false, 16, 8, 705, 569, {704, 568}},
  };
  for (const auto& row : rows) {
    const QByteArray rows1 = bitmapRows(row.width, row.height, [](int r, int c) { return r == 0 && c == 0; });
    SimLine line({1});
    const QImage frame = renderScreen(stateAfter(line, pictureStream(row.logo, row.width, row.height, row.x, row.y, StyleByte(0, 6), rows1)));
    EXPECT_EQ(frame.pixel(row.shownAt), qRgb(255, 255, 255)) << row.x << "," << row.y;
    // The exception is a single pixel, so a second ink dot or a visible background anywhere would
    // fail the test.
    EXPECT_EQ(changedOutside(frame, QRect(row.shownAt, QSize(1, 1))), 0) << row.x << "," << row.y;
  }
}

TEST(Screen, CaptionsOffShowsTheBareVideoAndOnBringsEverythingBack) {
  ensureGui();
  SimLine line({1});
  // The items are sent to one line one after another and have to add up: each new kind of content
  // leaves the earlier kinds on the screen.
  line.receive(pictureStream(false, 32, 6, 10, 300, StyleByte(0, 4), kRows));
  line.receive(pictureStream(true, 32, 6, 400, 300, kQrStyleByte, kRows));
  line.receive(staticStream(bytesOf({0xD6, 0xD0}), 0, 100, 400, 0, StyleByte(0, 4)));
  // Rendered at 0 ms, as is the last frame of this test. The scrolling text moves with time, so
  // the two frames can be equal only when both use the same moment.
  const QImage shown = renderScreen(stateAfter(line, scrollStream(bytesOf({0xD6, 0xD0, 0xA3, 0xC1}), 0)), 0);
  // An empty QRect contains no point, so this counts changes over the whole frame. It shows that
  // there was something to hide before the switch is tried.
  EXPECT_GT(changedOutside(shown, QRect()), 0);

  const DeviceState off = stateAfter(line, SubtitleSwitchFrame(to(1), 0));
  EXPECT_EQ(renderScreen(off, 0), videoPicture());
  // A later moment is checked too, since a scrolling text that was still running would have moved
  // by then.
  EXPECT_EQ(renderScreen(off, 1000), videoPicture());
  EXPECT_EQ(screenSummary(off), QStringLiteral("captions off"));
  // Nothing is sent again between off and on, so equality shows that the device kept its contents
  // while they were hidden.
  EXPECT_EQ(renderScreen(stateAfter(line, SubtitleSwitchFrame(to(1), 1)), 0), shown);
}

// Which items show after display item masks and display functions. The scroll band (rows 35..92
// with the parameters below), the static picture and text (rows 200..300) and the logo (rows
// 450..455) lie apart, so each can be seen on its own.
TEST(Screen, DisplayItemsAndFunctionsHideAndShowTheirItems) {
  ensureGui();
  // The bar begins at 40 - 5 = 35 and covers 5 + 48 + 5 = 58 rows with the big font, which gives
  // the scroll band below.
  ScrollParams params;
  params.verticalPosition = 40;
  params.barEffect = 4;
  params.barAbove = 5;
  params.barBelow = 5;
  params.speed = 8;
  const QByteArray content = scrollParamsStream(params) + scrollStream(bytesOf({0xD6, 0xD0}), 0) +
                             pictureStream(false, 32, 6, 10, 200, StyleByte(0, 4), kRows) +
                             staticStream(bytesOf({0xD6, 0xD0}), 1, 300, 260, 0, StyleByte(0, 4)) +
                             pictureStream(true, 32, 6, 400, 450, kQrStyleByte, kRows);
  // The static text starts at row 260 and a small cell is 32 high, so it ends at row 291, inside
  // the static band. The picture in rows 200..205 shares that band because both belong to the
  // static items.
  const QRect scrollBand(0, 35, 720, 58), staticBand(0, 200, 720, 100), logoBand(0, 450, 720, 6);
  // The flags tell which groups must remain. In the item mask, 1 is the scrolling text, 2 the
  // static items and 4 the logo, so 6 shows static items and logo. Functions add up in the order
  // sent: 12 then 14 hides both groups, and 8 does not bring back what 9 and 12 have hidden.
  const struct {
    const char* name;
    QByteArray frames;
    bool scroll, statics, logo;
  } rows[] = {
      {"all", {}, true, true, true},
      {"9 scroll off", DisplayFunctionFrame(to(1), 9), false, true, true},
      {"9 then 16 scroll on", DisplayFunctionFrame(to(1), 9) + DisplayFunctionFrame(to(1), 16), true, true, true},
      {"9 then 10", DisplayFunctionFrame(to(1), 9) + DisplayFunctionFrame(to(1), 10), true, true, true},
      {"8 pause cancelled", DisplayFunctionFrame(to(1), 8), true, true, true},
      {"17 non-stop", DisplayFunctionFrame(to(1), 17), true, true, true},
      {"12 static off", DisplayFunctionFrame(to(1), 12), true, false, true},
      {"12 then 13", DisplayFunctionFrame(to(1), 12) + DisplayFunctionFrame(to(1), 13), true, true, true},
      {"14 logo off", DisplayFunctionFrame(to(1), 14), true, true, false},
      {"14 then 15", DisplayFunctionFrame(to(1), 14) + DisplayFunctionFrame(to(1), 15), true, true, true},
      {"12 then 14: both off", DisplayFunctionFrame(to(1), 12) + DisplayFunctionFrame(to(1), 14), true, false, false},
      {"9 then 12 then 8", DisplayFunctionFrame(to(1), 9) + DisplayFunctionFrame(to(1), 12) + DisplayFunctionFrame(to(1), 8),
       false, false, true},
      {"mask 0", DisplayItemsFrame(to(1), false, 0), false, false, false},
      {"mask 1", DisplayItemsFrame(to(1), true, 1), true, false, false},
      {"mask 2", DisplayItemsFrame(to(1), false, 2), false, true, false},
      {"mask 4", DisplayItemsFrame(to(1), false, 4), false, false, true},
      {"mask 6", DisplayItemsFrame(to(1), false, 6), false, true, true},
      {"mask 3", DisplayItemsFrame(to(1), false, 3), true, true, false},
  };
  for (const auto& row : rows) {
    // Hiding lasts from one frame to the next, so each row needs a device that has not seen the
    // functions of the row before.
    SimLine line({1});
    line.receive(content);
    const DeviceState state = stateAfter(line, row.frames);
    // The decision and the drawing are checked separately: visibleItems says what should show, and
    // the bands below prove that renderScreen follows it.
    const VisibleItems v = visibleItems(state);
    EXPECT_EQ(v.scroll, row.scroll) << row.name;
    EXPECT_EQ(v.staticItems, row.statics) << row.name;
    EXPECT_EQ(v.logo, row.logo) << row.name;
    const QImage frame = renderScreen(state, 0);
    const QImage video = videoPicture();
    // Compares a band with the same band of the video; any difference counts as the item being
    // shown. This works because the bands do not overlap.
    EXPECT_EQ(frame.copy(scrollBand) != video.copy(scrollBand), row.scroll) << row.name;
    EXPECT_EQ(frame.copy(staticBand) != video.copy(staticBand), row.statics) << row.name;
    EXPECT_EQ(frame.copy(logoBand) != video.copy(logoBand), row.logo) << row.name;
    EXPECT_EQ(changedOutside(frame, scrollBand.united(staticBand).united(logoBand)), 0) << row.name;
  }
}

TEST(Screen, TheFingerprintFollowsEverythingDrawnAndNothingElse) {
  ensureGui();
  SimLine line({1});
  line.receive(pictureStream(false, 32, 6, 10, 300, StyleByte(0, 4), kRows));
  line.receive(pictureStream(true, 32, 6, 400, 300, kQrStyleByte, kRows));
  line.receive(staticStream(bytesOf({0xD6, 0xD0}), 0, 100, 400, 0, StyleByte(0, 4)));
  const DeviceState base = stateAfter(line, scrollStream(bytesOf({0xD6, 0xD0, 0xA3, 0xC1}), 0));
  // Each change edits one field of the state directly, without a frame. The lambdas capture
  // nothing, which lets them convert to the plain function pointer. Mask 5 is 1 + 4 and so drops
  // the static items; flipping the low bit of picture byte 3 changes the dot in column 31 of the
  // first row.
  const struct {
    const char* name;
    void (*change)(DeviceState&);
    bool drawn;
  } rows[] = {
      {"captions", [](DeviceState& s) { s.captionsOn = false; }, true},
      {"mask", [](DeviceState& s) { s.displayItemsMask = 5; }, true},
      {"logo switched off", [](DeviceState& s) { s.logoShown = false; }, true},
      {"last function code", [](DeviceState& s) { s.displayFunction = 8; }, false},
      {"scroll codes", [](DeviceState& s) { s.scrollCodes = bytesOf({0xCE, 0xC4}); }, true},
      {"scroll font", [](DeviceState& s) { s.scrollFont = 1; }, true},
      {"scroll position", [](DeviceState& s) { s.scrollParamsSet = true; s.scrollParams.verticalPosition = 200; }, true},
      {"static codes", [](DeviceState& s) { s.staticCodes = bytesOf({0xCE, 0xC4}); }, true},
      {"static x", [](DeviceState& s) { s.staticText.horizontalOffset = 7; }, true},
      {"static style", [](DeviceState& s) { s.staticText.style = 0x26; }, true},
      {"picture y", [](DeviceState& s) { s.picture.y = 301; }, true},
      {"picture rows", [](DeviceState& s) { s.picture.rows[3] = static_cast<char>(s.picture.rows[3] ^ 1); }, true},
      {"logo style", [](DeviceState& s) { s.logo.picture.style = 0x06; }, true},
      {"restarts", [](DeviceState& s) { ++s.restarts; }, false},
      {"content count", [](DeviceState& s) { ++s.contentCount; }, false},
      {"auto-close", [](DeviceState& s) { s.autoCloseSeconds = 30; }, false},
      {"picture seconds", [](DeviceState& s) { s.picture.seconds = 10; }, false},
      {"logo pause", [](DeviceState& s) { s.logo.pauseSeconds = 30; }, false},
  };
  // A fixed moment keeps the scrolling text in place, so a difference can come only from the
  // changed field.
  const QImage baseFrame = renderScreen(base, 0);
  for (const auto& row : rows) {
    // The change is made on a copy, so the changes do not pile up and each row is compared with
    // the same base.
    DeviceState changed = base;
    row.change(changed);
    // The same flag governs this check and the next. A fingerprint that missed a drawn field would
    // hide a needed redraw, and one that followed an undrawn field would report a change where the
    // pixels are equal.
    EXPECT_EQ(screenFingerprint(changed) != screenFingerprint(base), row.drawn) << row.name;
    EXPECT_EQ(renderScreen(changed, 0) != baseFrame, row.drawn) << row.name;
  }
}

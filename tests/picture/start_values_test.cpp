// A request whose caller says nothing starts where a new window starts: the requests the window
// builds from its initial settings equal the requests' own starting values, field by field, for
// every send the schedule and captionctl also make. (The schedule's static text once went out
// with spacing 0 and background 0 while the window started at 5 and 6.)
#include <gtest/gtest.h>

#include <QFont>

#include "window_sends/requests.h"
#include "window_sends/text_sends.h"

using namespace caption;

TEST(StartValues, AStaticTextStartsWithTheWindowsLayoutRow) {
  const StaticTextLayout fromWindow = staticTextRequestOf(Station{}).layout;
  const StaticTextLayout fromNothing;
  EXPECT_EQ(fromWindow.spacing, fromNothing.spacing);
  EXPECT_EQ(fromWindow.x, fromNothing.x);
  EXPECT_EQ(fromWindow.y, fromNothing.y);
  EXPECT_EQ(fromWindow.style, fromNothing.style);
  EXPECT_EQ(fromNothing.spacing, 5);
  EXPECT_EQ(fromNothing.style, StyleByte(0, 6));
}

TEST(StartValues, PicturesAndTextPicturesStartWhereThePanelDoes) {
  const PictureFileRequest file = pictureFileRequestOf(Station{}, QStringLiteral("a.png"));
  const PictureFileRequest fileFromNothing;
  EXPECT_EQ(file.show, fileFromNothing.show);
  EXPECT_EQ(file.height, fileFromNothing.height);
  EXPECT_EQ(file.gray, fileFromNothing.gray);
  EXPECT_EQ(fileFromNothing.show, (PictureShow{1, 470, StyleByte(1, 6), 0}));

  const TextPictureRequest text = textPictureRequestOf(Station{});
  const TextPictureRequest textFromNothing;
  EXPECT_EQ(text.show, textFromNothing.show);
  EXPECT_EQ(text.text.size, textFromNothing.text.size);
  EXPECT_EQ(text.text.lineSpacing, textFromNothing.text.lineSpacing);
  EXPECT_EQ(text.text.verticalOffset, textFromNothing.text.verticalOffset);
  EXPECT_EQ(text.text.extraRows, textFromNothing.text.extraRows);
  EXPECT_EQ(text.text.bold, textFromNothing.text.bold);
}

TEST(StartValues, QrCodesAndLogosStartWhereThePanelDoes) {
  const QrCodeRequest qr = qrCodeRequestOf(Station{}, QFont());
  const QrCodeRequest qrFromNothing;
  EXPECT_EQ(qr.show, qrFromNothing.show);
  EXPECT_EQ(qr.height, qrFromNothing.height);
  EXPECT_EQ(qr.gray, qrFromNothing.gray);
  EXPECT_EQ(qr.timing.pause, qrFromNothing.timing.pause);
  EXPECT_EQ(qr.timing.showTime, qrFromNothing.timing.showTime);
  EXPECT_EQ(qr.caption.size, qrFromNothing.caption.size);
  EXPECT_EQ(qrFromNothing.show, (PictureShow{720, 470, kQrStyleByte, 0}));

  const LogoRequest logo = logoRequestOf(Station{}, QStringLiteral("logo.png"));
  const LogoRequest logoFromNothing;
  EXPECT_EQ(logo.show, logoFromNothing.show);
  EXPECT_EQ(logo.height, logoFromNothing.height);
  EXPECT_EQ(logo.gray, logoFromNothing.gray);
  EXPECT_EQ(logo.timing.showTime, logoFromNothing.timing.showTime);
}

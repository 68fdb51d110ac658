#pragma once
// The values the picture requests take when their caller says nothing: those a new window's
// picture and QR code panels start with. The requests (picture_requests.h, text_render.h,
// qr_code.h), the window's panels, captionctl and the schedule's sends all start from these.
// Plain numbers: the window's settings model reads them without the picture code.

#include <QtGlobal>

namespace caption::start {

// The static picture store (a picture file or a text as a picture): where it shows.
inline constexpr quint16 kPictureX = 1;
inline constexpr quint16 kPictureY = 470;
inline constexpr quint8 kPictureBrightness = 1;
inline constexpr quint8 kPictureBackground = 6;
inline constexpr int kPictureHeight = 96;
inline constexpr double kPictureGray = 50;

// A text drawn as a picture.
inline constexpr int kTextSize = 32;
inline constexpr int kTextLineSpacing = 5;
inline constexpr int kTextExtraRows = 0;
inline constexpr int kTextVerticalOffset = 0;
inline constexpr bool kTextBold = true;

// The logo store (a QR code or a logo picture).
inline constexpr quint16 kLogoX = 720;
inline constexpr quint16 kLogoY = 470;
inline constexpr quint8 kLogoBrightness = 4;  // a logo's black characters
inline constexpr quint8 kLogoBackground = 7;  // on white
inline constexpr int kLogoHeight = 96;
inline constexpr double kLogoGray = 650;
inline constexpr quint16 kLogoPause = 0;
inline constexpr quint16 kLogoShowTime = 20;
inline constexpr int kCaptionSize = 16;

}  // namespace caption::start

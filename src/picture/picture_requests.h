#pragma once
// The requests of the picture sends: a picture file, a text rendered in a font, a QR code with
// its caption, and a station logo. Each holds everything its send needs; the file is chosen and
// the font named before the send runs.

#include <QString>

#include "picture/qr_code.h"
#include "picture/start_values.h"
#include "protocol/frames.h"
#include "picture/text_render.h"
#include "send/request.h"

namespace caption {

// Where and how a picture shows on the screen.
struct PictureShow {
  quint16 x = 0;               // horizontal offset 0..860
  quint16 y = 0;               // vertical offset 0..620
  quint8 style = 0;            // `StyleByte` of brightness and background, or kQrStyleByte
  quint16 displaySeconds = 0;  // auto-close time 0..60000; 0 keeps it shown
  bool operator==(const PictureShow&) const = default;
};

// A request whose caller says nothing starts from start_values.h, as a new window does.
inline constexpr PictureShow kStaticPictureStartShow{
    start::kPictureX, start::kPictureY, StyleByte(start::kPictureBrightness, start::kPictureBackground), 0};
inline constexpr PictureShow kQrStartShow{start::kLogoX, start::kLogoY, kQrStyleByte, 0};
inline constexpr PictureShow kLogoStartShow{start::kLogoX, start::kLogoY,
                                            StyleByte(start::kLogoBrightness, start::kLogoBackground), 0};

// A picture file to the static picture store (send modes 4 and 5).
struct PictureFileRequest {
  Delivery delivery;
  QString path;          // the picture file; empty: nothing was chosen (Stopped, no message)
  int height = start::kPictureHeight;  // the requested height 1..310; pictures are only reduced
  double gray = start::kPictureGray;   // the gray setting -650..650
  PictureShow show = kStaticPictureStartShow;
  bool powerOn = false;  // the power-on picture (mode 5) instead of the temporary one
};

// A text rendered in a font, sent as a picture to the static picture store.
struct TextPictureRequest {
  Delivery delivery;
  TextPicture text;      // a size below 1 is refused
  PictureShow show = kStaticPictureStartShow;
  bool powerOn = false;
};

// The station logo store's own timing, beside its placement.
struct LogoTiming {
  quint16 pause = start::kLogoPause;        // seconds between showings
  quint16 showTime = start::kLogoShowTime;  // seconds each showing lasts
};

// A QR code made from a text, with a caption under it, to the logo store. The symbol is written
// to EWM.bmp in the program directory on the way.
struct QrCodeRequest {
  Delivery delivery;
  QString text;          // the symbol's content
  QrCaption caption;     // a caption size below 1 is refused
  int height = start::kLogoHeight;  // the requested height of the symbol 1..310
  double gray = start::kLogoGray;   // the gray setting -650..650
  PictureShow show = kQrStartShow;   // its style is the QR code's own (kQrStyleByte)
  LogoTiming timing;
};

// A station logo picture file to the logo store.
struct LogoRequest {
  Delivery delivery;
  QString path;          // empty: nothing was chosen (Stopped, no message)
  int height = start::kLogoHeight;
  double gray = start::kLogoGray;
  PictureShow show = kLogoStartShow;
  LogoTiming timing;
};

}  // namespace caption

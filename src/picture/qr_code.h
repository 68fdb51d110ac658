#pragma once
// QR Code symbols (ISO/IEC 18004) of a text's UTF-8 bytes: the encoder (8-bit mode, error
// correction level M, the smallest version that holds the bytes), the symbol square saved as
// `EWM.bmp`, and the composition of the symbol with its caption on the work surface.

#include <QByteArray>
#include <QImage>
#include <QString>

#include "picture/picture_file.h"
#include "picture/start_values.h"
#include "picture/work_surface.h"

namespace caption {

// `TextToUtf8`: the UTF-8 bytes of `text`; no byte-order mark, no terminating zero.
QByteArray TextToUtf8(const QString& text);

// The most bytes one symbol holds at level M (version 40, 8-bit mode).
inline constexpr int kMaxQrBytes = 2331;
// Light modules around the symbol, on every side.
inline constexpr int kQrQuietZone = 4;

enum class QrProblem {
  None,
  Empty,          // no bytes to encode
  TooLong,        // more bytes than any version holds
  EncoderFailed,  // the encoder refused for another reason (errorNumber, errorText)
  TooSmall,       // the picture height cannot give every module a whole pixel
  NotSaved,       // the picture file could not be written
};

// A symbol as the encoder gives it: `image` has one pixel per module, the quiet zone included
// (modules + 8 pixels square), dark modules black on white. Null image on a problem.
struct QrSymbol {
  QrProblem problem = QrProblem::None;
  int modules = 0;  // side of the symbol without the quiet zone (21 for version 1 .. 177)
  int errorNumber = 0;
  QString errorText;
  QImage image;
};
QrSymbol encodeQrSymbol(const QByteArray& bytes);

// The symbol in a white square of `height` × `height` pixels: every module a square of
// floor(height / (modules + 8)) pixels, centred, so the light margin is at least the quiet zone.
// A null image when that is less than one pixel (or the symbol is null).
QImage qrSquare(const QrSymbol& symbol, int height);
// The least picture height that gives a symbol of `modules` modules one pixel per module.
inline int minimumQrHeight(int modules) { return modules + 2 * kQrQuietZone; }

struct QrPictureResult {
  QrProblem problem = QrProblem::None;
  QString message;  // the operator's message (empty when the picture was saved)
};

// `MakeQrPicture`: encodes TextToUtf8(text) and saves qrSquare(…, height) as a BMP file at `path`,
// replacing it (written whole, never half). On any problem the file at `path` is removed, so
// no older symbol can be sent in its place, and the message says why. Precondition: height ≥ 1.
QrPictureResult MakeQrPicture(const QString& text, const QString& path, int height);

// The caption of a QR picture.
struct QrCaption {
  QString text;      // lines end in CR LF; empty: no caption
  int lineCount = 0; // `DisplayLineCount` of the caption box (used only when text is not empty)
  QString fontName;  // empty: the default family
  int size = start::kCaptionSize;  // S, pixels (at least 1)
};

// The caption's line count c: 0 for an empty caption, else the display lines, at most 2.
int qrCaptionLines(const QrCaption& caption);
// The top row of the symbol: c × (c + 15) + 8, that is 8, 24 or 42.
inline int qrSymbolTop(int c) { return c * (c + 15) + 8; }
// The height of the composed picture for a symbol H rows high: H + 16, H + 32 or H + 50.
inline int qrPictureHeight(int symbolHeight, int c) { return symbolHeight + (c == 0 ? 16 : c == 1 ? 32 : 50); }

// `LoadScaledPicture` with the QR caption: loads `path` at `requestedHeight` (only reduced),
// then sizes the surface W × qrPictureHeight(H, c), draws the caption from row 2 (line spacing
// 2, not bold, cut at W) and the symbol after it at (0, qrSymbolTop(c)). On any status but
// Loaded the surface is left as it was.
LoadResult LoadQrPicture(WorkSurface& surface, int requestedHeight, const QString& path, const QrCaption& caption);

}  // namespace caption

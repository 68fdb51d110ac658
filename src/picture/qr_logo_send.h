#pragma once
// The two sends to the logo store (send mode 6): a station logo picture file and a QR code made
// from a text with its caption. Both travel in a `LogoDownloadFrame` (0x89) and end with the
// delivery check and the restart `Reset` of the target devices.

#include "picture/picture_send.h"
#include "picture/qr_code.h"

namespace caption {

// The QR threshold for the gray setting g (-650..650): 0xD75FFF + 4096 × g, rounded (halves to
// even). g = 650 gives 0xFFFFFF: every pixel that is not pure white is ink.
qint64 qrThreshold(double gray);

// The path of the last QR symbol: `EWM.bmp` in the program directory.
QString qrPicturePath(const QString& programDir);

// The QR code send: a requested height below 1 ("图片高度必须在1到310之间") or a caption size
// below 1 ("文字大小必须在1到650之间") is refused. `MakeQrPicture` with the text into `EWM.bmp`: an
// empty text, a text too long for any symbol, an encoder error, a height too small for the
// symbol or a file that cannot be written is refused with its message and nothing is sent (and
// no older `EWM.bmp` is left behind). Then the symbol is loaded onto `surface` with its caption,
// the busy notice shown, the limits checked, packed with qrThreshold(gray) and sent with the
// style 0x87 (open, 10 ms, header, 10 ms, block); `FinishPictureSend` with `Reset` after the
// delivery check, emptying the work surface.
Result SendQrCode(const SendContext& ctx, WorkSurface& surface, const QrCodeRequest& request);

// The logo send: as the QR code send, with the picture file of the request (empty: Stopped,
// nothing shown) loaded at the requested height without caption or margins, packed with the
// picture threshold of the gray setting and sent with the request's style.
Result SendLogo(const SendContext& ctx, WorkSurface& surface, const LogoRequest& request);

}  // namespace caption

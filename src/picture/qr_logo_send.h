#pragma once
// The two sends of the QR code and logo panel `Frame8` (send mode 6): a station logo picture
// ("台标图片下载", `Command1(0)`) and a QR code made from `Text27` with its caption
// ("生成二维码并下载", `Command1(1)`). Both travel in a `LogoDownloadFrame` (0x89) and end with the
// delivery check and the restart `Reset` of the target devices.

#include "picture/picture_send.h"
#include "picture/qr_code.h"

namespace caption {

// The QR threshold for the gray setting g (-650..650): 0xD75FFF + 4096 × g, rounded (halves to
// even). g = 650 gives 0xFFFFFF: every pixel that is not pure white is ink.
qint64 qrThreshold(double gray);

// The path of the last QR symbol: `EWM.bmp` in the program directory.
QString qrPicturePath(const Context& ctx);

// The caption of the panel: `Text26` with its display lines (wrapped at `Text26Width` in
// `boxFont`), the font of `Combo12` and the size `Text7` (a size below 1 counts as 1).
QrCaption qrCaptionOf(const QrPanel& panel, const QFont& boxFont);

// The `LogoDownloadFrame` of the panel for `bitmap`: size, the offsets `Text14(0)` and
// `Text14(1)`, `style`, the display time `Text15` of the static picture panel, the pause
// `Text24(2)` and the show time `Text24(3)` (each 0..65535; empty or unreadable: 0).
QByteArray logoHeader(const Station& station, const AddressTarget& target, const DeviceBitmap& bitmap, quint8 style);

// The QR code send (`Command1(1)`): an empty `Text24(1)` becomes "0"; a picture height
// `Text24(0)` that is empty or 0, or a caption size `Text7` below 1, is refused. `MakeQrPicture`
// with `Text27` into `EWM.bmp`: an empty text, a text too long for any symbol, an encoder error,
// a height too small for the symbol or a file that cannot be written is refused with its message
// and nothing is sent (and no older `EWM.bmp` is left behind). Then the symbol is loaded with its
// caption, the busy notice shown, the limits checked, packed with qrThreshold(`Text24(1)`) and
// sent with the style 0x87 (open, 10 ms, header, 10 ms, block); `FinishPictureSend` with `Reset`
// after the delivery check, emptying the work surface.
Outcome QrCodeDownload(PictureContext& pctx);

// The logo send (`Command1(0)`): as the QR code send, with a picture file from the dialog
// (cancel: Stopped, nothing shown) loaded at `Text24(0)` without caption or margins, packed with
// the picture threshold of `Text24(1)` and sent with the `StyleByte` of `Combo10` and `Combo11`.
Outcome LogoDownload(PictureContext& pctx);

}  // namespace caption

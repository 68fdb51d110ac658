#pragma once
// The window's side of the requests: each builder reads the settings model the way the panels
// show it and returns the request that the matching send takes. Nothing here talks to a device.

#include "picture/picture_requests.h"
#include "window_model/context.h"
#include "window_model/station.h"

namespace caption {

// The address-mode options, the device list's checked rows or `Text1`, and `Check1`.
Delivery deliveryOf(const Station& station);

// `TestOK` for the window's settings: the delivery check of `deliveryOf` (`Check1`, the
// address mode, the checked rows or `Text1`). Returns the failure list; `linkFailed` (optional)
// tells whether the port failed meanwhile.
Task<QString> TestOK(Context& ctx, bool* linkFailed = nullptr);

// The static picture panel's placement: `Text22`, `Text9`, the style of `Combo27` and `Combo13`,
// the display time `Text15`.
PictureShow staticPictureShowOf(const Station& station);

// "图片下载": the file `path`, the height `Text5`, the gray setting `Text23`, the placement and
// the store of the send mode (5: power-on).
PictureFileRequest pictureFileRequestOf(const Station& station, const QString& path);

// "<< 字符下载": `Text13` in the panel's font settings, the placement and the store.
TextPictureRequest textPictureRequestOf(const Station& station);

// The caption of the QR panel: `Text26` with its display lines (wrapped at `Text26Width` in
// `boxFont`), the font of `Combo12` and the size `Text7` (a size below 1 counts as 1).
QrCaption qrCaptionOf(const QrPanel& panel, const QFont& boxFont);

// "生成二维码并下载": `Text27`, the caption of `Text26` (its lines counted in `captionFont`), the
// caption size `Text7`, the height `Text24(0)`, the gray setting `Text24(1)`, the offsets
// `Text14`, the display time `Text15` and the logo timing `Text24(2)`, `Text24(3)`.
QrCodeRequest qrCodeRequestOf(const Station& station, const QFont& captionFont);

// "台标图片下载": the file `path`, as the QR code request for height, gray, offsets and timing,
// with the style of `Combo10` and `Combo11`.
LogoRequest logoRequestOf(const Station& station, const QString& path);

}  // namespace caption

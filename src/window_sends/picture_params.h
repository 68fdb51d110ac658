#pragma once
// The window's side of moving and restyling a stored picture: the requests of "修改参数"
// (static picture panel) and "单独修改以上参数" (QR code and logo panel) built from their boxes,
// and the shared target kept after the send.

#include "picture/picture_params_send.h"
#include "window_model/context.h"

namespace caption {

// "修改参数": `Text22` (0..860), `Text9` (0..620), the style of `Combo27` and `Combo13`, the
// window's target and the store of its send mode.
PictureParamsRequest staticPictureParamsRequestOf(const Station& station);
// "单独修改以上参数": `Text14(0)`, `Text14(1)`, the style of `Combo10` and `Combo11`.
PictureParamsRequest qrPictureParamsRequestOf(const Station& station);

// `MovePicture` with `request`; the resolved target becomes the shared one.
Task<Outcome> SendPictureParams(Context& ctx, PictureParamsRequest request);

// The clicks of "修改参数" and "单独修改以上参数".
Task<Outcome> ChangeStaticPictureParams(Context& ctx);
Task<Outcome> ChangeQrPictureParams(Context& ctx);

}  // namespace caption

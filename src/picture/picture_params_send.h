#pragma once
// Moving and restyling a picture the devices already hold, without its bitmap: "修改参数"
// (`Command14`, static picture panel) and "单独修改以上参数" (`Command2(0)`, QR code and logo
// panel). One `PictureParamFrame` (0x8B); no reply and no delivery check follow.

#include "protocol/frames.h"
#include "send/send_steps.h"

namespace caption {

// The store a parameter change addresses in the current send mode: 4 the temporary picture,
// 5 the power-on picture, any other mode the logo or QR code.
StoreKind storeOfSendMode(int sendMode);

// Moves and restyles a picture a store already holds.
struct PictureParamsRequest {
  TargetChoice target;
  quint16 x = 0;      // horizontal offset 0..860
  quint16 y = 0;      // vertical offset 0..620
  quint8 style = 0;   // `StyleByte` of brightness and background
  StoreKind store = StoreKind::LogoOrQr;
};

// Resolves the target (an empty queue: its message, Stopped), opens the link (failure:
// LinkFailed), writes the `PictureParamFrame` for the request's store, waits until it is sent,
// writes the queued addresses as a second write and waits again, closes the link and shows
// "操作完成" for 1000 ms. A port that broke is reported (LinkFailed, no notice).
Result MovePicture(const SendContext& ctx, const PictureParamsRequest& request);

}  // namespace caption

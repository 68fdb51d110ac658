#pragma once
// Sending the devices' scroll parameters: how often and how fast they scroll, where and how
// bright, the background bar, the video source and the pause between scroll cycles (command
// 0x20 and its 14-byte block).

#include "protocol/frames.h"
#include "send/send_steps.h"

namespace caption {

// Everything the 0x20 send needs: who gets it, whether delivery is checked afterwards, and the
// block's values as numbers (their ranges are those of `ScrollParams`).
struct ScrollParamsRequest {
  Delivery delivery;
  ScrollParams params;
};

// `SendScrollParams`: resolves the target (refused: its message, Stopped, nothing written),
// opens the link (failure: LinkFailed), sends the 0x20 frame and, 5 ms later, the block, shows
// "设置完成！" for 1000 ms and runs the delivery check (its findings in the result). A port that
// broke during the writes is reported (LinkFailed, no notice, no check). The resolved target is
// in the result whenever it resolved, also when the link failed.
Result SendScrollParams(const SendContext& ctx, const ScrollParamsRequest& request);

}  // namespace caption

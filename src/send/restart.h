#pragma once
// The restart of the devices that ends a logo or QR code send.

#include "send/send_steps.h"

namespace caption {

// `Reset`: resolves `choice` (its messages when it cannot be), opens the link, the
// `RestartFrame`, `WaitSent`, then the queue; no notice.
void Reset(const SendContext& ctx, const TargetChoice& choice);

}  // namespace caption

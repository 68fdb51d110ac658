#pragma once
// The restart of the devices that ends a logo or QR code send, and the other-functions item.

#include "send/send_steps.h"

namespace caption {

// `Reset`: the `RestartFrame`, `WaitSent`, then the queue; no notice.
void Reset(Context& ctx);

}  // namespace caption

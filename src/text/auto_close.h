#pragma once
// The auto-close step that ends a text send (the countdown itself: send/countdown.h).

#include "send/countdown.h"

namespace caption {

// `FinishTextSend`: when `Text18` is above 0, pauses 100 ms, resolves the target, sends the
// `AutoCloseFrame` and (for send modes below 4) starts the countdown in `Text18`.
void FinishTextSend(Context& ctx);

}  // namespace caption

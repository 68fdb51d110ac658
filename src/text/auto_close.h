#pragma once
// The auto-close step that ends a text send (the countdown itself: send/countdown.h).

#include "send/countdown.h"

namespace caption {

// The auto-close step: when `seconds` is above 0, pauses 100 ms, resolves the target (its
// message and the busy notice hidden when it cannot be) and sends the `AutoCloseFrame`
// (`scrollText`: the content is a scrolling text). Returns whether the frame was due, so that
// the window counts the seconds down.
bool autoCloseText(const SendContext& ctx, const TargetChoice& choice, quint16 seconds, bool scrollText);

}  // namespace caption

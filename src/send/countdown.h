#pragma once
// The devices' auto-close time, shared by the text and picture sends. The window keeps its own
// one-second countdown of it.

#include "send/send_steps.h"

namespace caption {

// `SendAutoClose`: 20 ms, open, one `AutoCloseFrame` with `seconds` (`scrollText`: the content
// is a scrolling text, send modes 0 and 1), wait until sent, close.
void SendAutoClose(const SendContext& ctx, const AddressTarget& target, quint16 seconds, bool scrollText);

}  // namespace caption

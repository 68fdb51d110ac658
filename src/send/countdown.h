#pragma once
// The devices' auto-close time and the one-second countdown the window shows for it, shared by
// the text and picture sends.

#include "send/send_steps.h"

namespace caption {

// `SendAutoClose`: 20 ms, open, one `AutoCloseFrame` with `seconds` (`scrollText`: the content
// is a scrolling text, send modes 0 and 1), wait until sent, close.
void SendAutoClose(const SendContext& ctx, const AddressTarget& target, quint16 seconds, bool scrollText);

// Starts the countdown in `Text18` (onPicture false) or `Text15` (true) from that field's value.
void startCountdown(Station& station, bool onPicture);

// The tick of `Timer4`: counts one second; the field shows the seconds left, and at the end
// the number entered again. Returns whether the timer keeps running.
bool CountdownTick(Station& station);

// The seconds in the auto-close or display-time field, 0..60000 (empty or unreadable: 0).
quint16 secondsIn(const QString& field);

}  // namespace caption

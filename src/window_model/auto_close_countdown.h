#pragma once
// The one-second countdown the window shows in `Text18` (a text) or `Text15` (a picture) while
// the devices count down an auto-close time.

#include <QString>

#include "window_model/station.h"

namespace caption {

// Starts the countdown in `Text18` (onPicture false) or `Text15` (true) from that field's value.
void startCountdown(Station& station, bool onPicture);

// The tick of `Timer4`: counts one second; the field shows the seconds left, and at the end
// the number entered again. Returns whether the timer keeps running.
bool CountdownTick(Station& station);

// The seconds in the auto-close or display-time field, 0..60000 (empty or unreadable: 0).
quint16 secondsIn(const QString& field);

}  // namespace caption

#pragma once
// What a virtual caption machine answers to the read-back queries, built from its state.

#include <QByteArray>

#include "sim/virtual_device.h"

namespace caption::sim {

// The version byte every virtual machine reports (0x10).
inline constexpr quint8 kVirtualVersion = 54;

// The 39-byte `StatusBlock` of the state: scroll parameters of the last correct 0x20 block,
// display items, power-on static time, logo and static picture geometry, the pause flag.
// Background indexes are given in the report's 17-entry table (see the .cpp).
QByteArray statusBlockOf(const DeviceState& state);
// The scroll parameters a device works with: those of the last correct 0x20 block, or before
// any, the station's own panel defaults.
ScrollParams scrollParamsInForce(const DeviceState& state);

// The whole answer to 0x84: L (2 bytes), the scroll font, then the L scroll text bytes and the
// status block; 3 + L + 39 bytes.
QByteArray statusReplyOf(const DeviceState& state);

// The whole answer to 0x90: the 4-byte header, then for a static text its n code bytes (FF a
// line break). 00 00 00 00 when nothing is stored.
QByteArray storedSubtitleReplyOf(const DeviceState& state);

// The report's background index of a panel background index 0..7 ("⒈灰透明背景A" ..
// "⒏背景白色"); 17 (no name in the report) for the white background and any index above 7.
quint8 reportBackgroundOf(quint8 panelIndex);

}  // namespace caption::sim

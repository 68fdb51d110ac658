#pragma once
// What a virtual caption machine does with a static text (command 0x23) and with scroll
// parameters (command 0x20), the line log shows them through the protocol's decoder.

#include <QByteArray>
#include <QString>

#include "sim/virtual_device.h"

namespace caption::sim {

// Keeps a static text when the frame's and the block's check bytes are right; the delivery
// query then answers 0x00, otherwise 0x01 and the former text stays.
void takeStaticText(DeviceState& state, const Message& m);
// Keeps the scroll parameters when the block's check byte is right (the frame has none); the
// delivery query answers as for a content.
void takeScrollParams(DeviceState& state, const Message& m);

// The text of static-text codes (the protocol's decoder, named here for the simulator's users).
using caption::decodeStaticText;

}  // namespace caption::sim

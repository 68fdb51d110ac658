#pragma once
// What a virtual caption machine does with a static text (command 0x23) and with scroll
// parameters (command 0x20), and how the line log shows them.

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

// The log line after the target: "small spacing 2 x 5 y 150 brightness 1 background 6 power-on
// close 30 s: 中/文" for 0x23; "count 24 y 85 ... pause 30 s" for 0x20.
QString staticTextDetails(const Message& m);
QString scrollParamsDetails(const Message& m);

// The text of static-text codes: the byte FF (a line break) shown as "/", the rest as
// decodeDeviceText shows it.
QString decodeStaticText(const QByteArray& codes);

}  // namespace caption::sim

#pragma once
// The read-back and administration frames as a virtual caption machine reads them: their
// layouts in the byte stream and their log lines. Commands 0x10, 0x11, 0x12, 0x16, 0x17, 0x84,
// 0x90, 0x91 and the 5-byte service read 0x89.

#include <QByteArray>
#include <QString>
#include <optional>

#include "sim/frame_reader.h"

namespace caption::sim {

// Sizes of the part(s) of a 0x10, 0x11, 0x12, 0x16, 0x17, 0x84, 0x90 or 0x91 message at the
// start of `bytes` (which begins 0x5A 0x5B); Layout::known is false while bytes are missing.
Layout adminLayoutOf(const QByteArray& bytes);

// The service read 5A 5B FF 89 k (k 0..4) shares its code with the 22-byte logo header. The
// logo's bytes per row are even and at least 2, and its height high byte (byte 5) at most 2, so:
// k 0, 1 or 3 is a service read at once; k 2 or 4 is one when byte 5 is above 2 (the next frame
// head); when nothing follows yet, the layout is not known (see isQuietServiceRead).
// std::nullopt: the bytes are a logo header.
std::optional<Layout> serviceReadLayout(const QByteArray& bytes);

// True when `pending` is exactly a 5-byte service read of kind 2 or 4 with nothing after it.
// The station writes the logo header in one piece, and after a service read it waits for the
// answer: a delivery that ends there is taken as the service read.
bool isQuietServiceRead(const QByteArray& pending);

// The baud rate of index 0..7 (1200 .. 115200); 0 for any other index.
using caption::baudOfIndex;

// The size of the first counted part of a command's reply: 3 for 0x84 (the status header), 4 for
// 0x90 (the stored subtitle header); 0 when the reply is read in one part.
qsizetype firstPartSize(quint8 command);

// Reply lengths of the service read kinds 0..4; -1 for another kind.
int serviceReadLength(int kind);

}  // namespace caption::sim

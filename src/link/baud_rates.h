#pragma once
// The line rates the devices know, by the index the devices and the rate selector use (0..7).

#include <QStringList>

namespace caption {

// The rates as text, by index: "1200".."115200".
QStringList baudEntries();
// The rate of an index 0..7; 115200 for an index outside the list.
qint32 baudRateOf(int index);
// The index of a rate, or -1.
int baudIndexOf(qint32 rate);

}  // namespace caption

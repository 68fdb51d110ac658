/*
 * Translates between positions in a fixed list of baud rates and the rates themselves.
 */
#include "link/baud_rates.h"

namespace caption {

QStringList baudEntries() {
  return {QStringLiteral("1200"),  QStringLiteral("2400"),  QStringLiteral("4800"),
          QStringLiteral("9600"),  QStringLiteral("19200"), QStringLiteral("38400"),
          QStringLiteral("57600"), QStringLiteral("115200")};
}

qint32 baudRateOf(int index) {
  const QStringList entries = baudEntries();
  if (index < 0 || index >= entries.size()) return 115200;
  return entries[index].toInt();
}

// A rate outside the list, such as 14400, gives -1, which baudRateOf turns into 115200.
int baudIndexOf(qint32 rate) { return static_cast<int>(baudEntries().indexOf(QString::number(rate))); }

}  // namespace caption

/*
 * Builds the four bytes a frame starts with and supplies the address queue as a block without a
 * prefix.
 */
#include "protocol/frames.h"

namespace caption {

QByteArray frameHead(quint8 address, Command command) {
  QByteArray head;
  head.append('\x5A');
  head.append('\x5B');
  head.append(static_cast<char>(address));
  head.append(static_cast<char>(command));
  return head;
}

QByteArray QueueBlock(const AddressTarget& target) { return target.AddressQueue; }


}  // namespace caption

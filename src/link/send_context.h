#pragma once
// What an operation that talks to the devices works with besides its request: the link, the
// person at the station and the program directory (where files such as the last QR symbol go).
// It holds references only; a copy refers to the same link and operator.

#include <QString>

#include "link/device_link.h"
#include "link/operator.h"

namespace caption {

struct SendContext {
  DeviceLink& link;
  Operator& op;
  QString programDir;

  Clock& clock() const { return link.clock(); }
};

}  // namespace caption

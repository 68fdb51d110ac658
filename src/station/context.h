#pragma once
// What the window's side of an operation works on: the settings model, the link, the
// operator, the files. The operations themselves take a SendContext and a request.

#include <functional>

#include "link/device_link.h"
#include "link/operator.h"
#include "link/send_context.h"
#include "station/save_files.h"
#include "station/station.h"

namespace caption {

struct Context {
  Station& station;
  DeviceLink& link;
  Operator& op;
  SaveFiles& files;
  // The device name behind a port selector index 1..12 (the port map); unset: "COMn".
  std::function<QString(int index)> portDevice;

  Clock& clock() { return link.clock(); }
  // The part an operation working from a request needs.
  operator SendContext() const { return SendContext{link, op, files.programDir()}; }
};

}  // namespace caption

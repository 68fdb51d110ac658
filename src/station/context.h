#pragma once
// What an operation works on: the settings model, the link, the operator, the files. The
// send steps the operations share are in send/send_steps.h.

#include <functional>

#include "link/device_link.h"
#include "link/operator.h"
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
};

}  // namespace caption

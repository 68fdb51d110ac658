#pragma once
// The requests of the device commands that a schedule can run on its own: captions off or on
// again, and the scan of which devices answer.

#include <QByteArray>
#include <QString>

#include "send/request.h"

namespace caption {

// Captions off (the devices keep their content) or on again.
struct CaptionSwitchRequest {
  TargetChoice target;
  bool on = false;
};

// The devices asked whether they are there, in this order (0..254 each, at most 255).
struct ScanRequest {
  QByteArray addresses;
};

// What a scan found, beside its result.
struct ScanReport {
  Result result;
  QByteArray answered;  // the addresses that answered, in scan order
  QByteArray silent;    // those that did not
  QString text;         // the report the window shows; empty unless the scan ran to its end
};

}  // namespace caption

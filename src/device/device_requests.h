#pragma once
// The requests of the device commands that a schedule can run on its own: captions off or on
// again, and the scan of which devices answer.

#include <QByteArray>
#include <QString>
#include <optional>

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

// The status of one device.
struct StatusRequest {
  std::optional<quint8> address;  // unset: what was entered is not a number 0..255 (refused)
  QString shownAs;                 // the address as the report names it; empty: its number
};

// What a status read returns: the report text for the window once the read ran to its end.
struct StatusReport {
  Result result;
  QString text;
};

// What a scan found, beside its result.
struct ScanReport {
  Result result;
  QByteArray answered;  // the addresses that answered, in scan order
  QByteArray silent;    // those that did not
  QString text;         // the report the window shows; empty unless the scan ran to its end
};

}  // namespace caption

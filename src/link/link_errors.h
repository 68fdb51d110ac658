#pragma once
// The link's error numbers and their one number-to-text function.

#include <QString>

namespace caption {

enum LinkError : int {
  kLinkOk = 0,
  kInvalidWhileOpen = 8000,
  kNoSuchPort = 8002,
  kPortInUse = 8005,
  kBaudUnsupported = 8007,
  kPortNotOpened = 8012,
  kWriteToClosedPort = 8018,
  kReadError = 8020,
  // Numbers of this station beyond the port control's own table.
  kPermissionDenied = 8100,  // the user may not open the device (Linux: not in dialout)
  kPortLost = 8101,          // the device vanished while open (adapter pulled, line cut)
};

// The message for an error number; `portEntry` is the selector's entry text ("COM3"), used by
// 8005. Returns the empty text for 0; a number without a text of its own gives its decimal form.
QString linkErrorText(int number, const QString& portEntry);

}  // namespace caption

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
  // Lines through an Ethernet-to-serial server (tcp://, rfc2217://).
  kConnectionRefused = 8102,  // nothing listens at the server's port
  kHostNotFound = 8103,       // the server's name does not resolve
  kConnectTimeout = 8104,     // no answer within the connect timeout (or no route to the server)
  kConnectionClosed = 8105,   // the server closed the connection while the line was open
  // A device that was opened before under this name is gone (unplugged); it is used again as
  // soon as it is back, without choosing the port anew.
  kPortUnplugged = 8106,
  // The operation was cancelled (the window closed, the service stopped, the caller gave up):
  // nothing more goes to the line. Never shown in a box.
  kCancelled = 8107,
  // An rfc2217:// line whose server did not answer the telnet opening within a second: it is
  // most likely a raw server (tcp://).
  kNotRfc2217 = 8108,
};

// The message for an error number; `portEntry` is the selector's entry text ("COM3"), used by
// 8005. Returns the empty text for 0; a number without a text of its own gives its decimal form.
QString linkErrorText(int number, const QString& portEntry);
// The same, with advice that fits the kind of port `portName` is: a malformed network name or a
// symbolic link to a missing device is named with 8002; a stable name (/dev/serial/by-id/...,
// /dev/serial/by-path/..., a network line) needs no new choice of port after 8101.
QString linkErrorText(int number, const QString& portEntry, const QString& portName);

}  // namespace caption

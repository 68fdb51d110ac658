#pragma once
// The network lines' backends live in a module of their own, loaded on first use: a program
// that never opens a network line never loads Qt Network and what it pulls in (Kerberos, the
// proxy library, ...).
//
// The module, libcaption-network.so (network_module_api.h), is looked for in this order:
//   beside the program                         (a program that carries its own)
//   <program's folder>/../lib/caption-station  (installed: /usr/bin -> /usr/lib/caption-station)
//   <program's folder>/../../lib/caption-station
//                                              (the build tree: every program and test sits two
//                                               levels below the build folder, whose
//                                               lib/caption-station holds the module)
// It is loaded once, by the first call that needs it, and stays loaded. Thread-safe.

#include <QString>
#include <QStringList>
#include <memory>

#include "link/serial_port.h"

namespace caption {

struct NetworkModuleApi;

namespace network_module {

// The module's file name on this platform.
QString fileName();
// The folders searched, in order, for a program in `programDir`.
QStringList searchDirs(const QString& programDir);

struct Loaded {
  const NetworkModuleApi* api = nullptr;  // nullptr: not found or not usable
  QString failure;                        // then why, naming the files tried
};
// Loads the module from the first of `dirs` that holds it (not cached; the loaded file stays).
Loaded loadFrom(const QStringList& dirs);
// The module for this program, loaded by the first call (searchDirs of the program's folder).
const Loaded& module();

// A port that stands for a network line when the module cannot be loaded: every open() fails
// with 8002 and faultDetail() gives `failure`; nothing else it does fails or waits.
std::unique_ptr<SerialPort> makeUnavailablePort(const QString& failure);

}  // namespace network_module

// A new, closed network port (tcp_port.h) from the module, or the unavailable port above.
std::unique_ptr<SerialPort> makeNetworkPort();

// The address of `host` as text, through the module's lookUpHost (host_lookup.h): 0 and
// `*address` set, 8103 the name does not resolve, 8104 no answer within `timeoutMs`, or 8002
// when the module cannot be loaded.
int lookUpHostAddress(const QString& host, int timeoutMs, QString* address);

}  // namespace caption

#pragma once
// What the network module (libcaption-network.so, built from tcp_port.cpp and host_lookup.cpp
// with Qt Network) hands to the program that loads it (network_module.h): one C entry point,
// caption_network_module(version), which returns this table of functions, or nullptr when the
// module was built for another version of it.
//
// Only plain pointers, QString and SerialPort's virtual functions cross between the two: the
// module keeps its symbols and its type information to itself, so nothing may cast a port it
// made to a type of its own.

#include <QString>

#include "link/serial_port.h"

namespace caption {

inline constexpr int kNetworkModuleVersion = 1;

struct NetworkModuleApi {
  int version;
  // A new, closed network port (tcp_port.h) without a name; the caller owns it and deletes it
  // through SerialPort's virtual destructor while the module stays loaded (it always does).
  SerialPort* (*makePort)();
  // lookUpHost (host_lookup.h) with the address as text: 0 and `*address` set, or 8103 the name
  // does not resolve, 8104 no answer within `timeoutMs`.
  int (*lookUpHost)(const QString& host, int timeoutMs, QString* address);
};

}  // namespace caption

// The name the loader asks the module for.
#define CAPTION_NETWORK_MODULE_ENTRY "caption_network_module"

extern "C" {
using CaptionNetworkModuleEntry = const caption::NetworkModuleApi* (*)(int version);
}

// The network module's one exported function (network_module_api.h). Everything else in the
// module, the backends and the static libraries under them, stays hidden.

#include <QtGlobal>

#include "link/host_lookup.h"
#include "link/network_module_api.h"
#include "link/tcp_port.h"

namespace {

caption::SerialPort* makeTcpPort() { return new caption::TcpPort(); }

int lookUpHostText(const QString& host, int timeoutMs, QString* address) {
  const caption::HostLookupResult found = caption::lookUpHost(host, timeoutMs);
  if (found.error == 0 && address != nullptr) *address = found.address.toString();
  return found.error;
}

constexpr caption::NetworkModuleApi kApi{caption::kNetworkModuleVersion, &makeTcpPort, &lookUpHostText};

}  // namespace

extern "C" Q_DECL_EXPORT const caption::NetworkModuleApi* caption_network_module(int version) {
  return version == caption::kNetworkModuleVersion ? &kApi : nullptr;
}

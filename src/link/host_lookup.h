#pragma once
// A name lookup that gives up after a time limit (Qt's blocking lookup has none).

#include <QHostAddress>
#include <QString>
#include <functional>

namespace caption {

struct HostLookupResult {
  QHostAddress address;
  int error = 0;  // 0, 8103 the name does not resolve, 8104 no answer within the time
};

// The address of `host`: an address literal at once, otherwise the system's lookup, waited for
// at most `timeoutMs` milliseconds (a lookup still running then is left to finish on its own).
// IPv4 addresses are preferred when the name has both kinds.
HostLookupResult lookUpHost(const QString& host, int timeoutMs);

// Replaces the system's lookup (empty: the system's again), for tests of slow or failing name
// services. The hook runs on the lookup's own thread and may block; it must stay callable for as
// long as a lookup that was given up may still run it.
using HostLookupHook = std::function<HostLookupResult(const QString& host)>;
void setHostLookupHook(HostLookupHook hook);

}  // namespace caption

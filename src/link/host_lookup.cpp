/*
 * Puts a time limit on a blocking lookup by running it on a detached thread while the caller waits
 * on a condition variable. Text that already is an address skips the thread.
 */
#include "link/host_lookup.h"

#include <QHostInfo>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "link/link_errors.h"

namespace caption {

namespace {

// Shared by the waiting caller and the lookup thread, which may outlive the wait.
struct Pending {
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  HostLookupResult result;
};

HostLookupResult fromInfo(const QHostInfo& info) {
  HostLookupResult r;
  const QList<QHostAddress> addresses = info.addresses();
  if (info.error() != QHostInfo::NoError || addresses.isEmpty()) {
    r.error = kHostNotFound;
    return r;
  }
  r.address = addresses.first();
  for (const QHostAddress& a : addresses)
    if (a.protocol() == QAbstractSocket::IPv4Protocol) {
      r.address = a;
      break;
    }
  return r;
}

std::mutex hookMutex;
std::shared_ptr<const HostLookupHook>& currentHook() {
  static std::shared_ptr<const HostLookupHook> hook;
  return hook;
}

}  // namespace

void setHostLookupHook(HostLookupHook hook) {
  const std::lock_guard<std::mutex> lock(hookMutex);
  currentHook() = hook ? std::make_shared<const HostLookupHook>(std::move(hook)) : nullptr;
}

HostLookupResult lookUpHost(const QString& host, int timeoutMs) {
  HostLookupResult r;
  if (r.address.setAddress(host)) return r;
  std::shared_ptr<const HostLookupHook> hook;
  {
    const std::lock_guard<std::mutex> lock(hookMutex);
    // The copied pointer keeps this hook alive for the lookup even if setHostLookupHook replaces
    // it meanwhile.
    hook = currentHook();
  }
  auto pending = std::make_shared<Pending>();
  // Captures by value, since the caller may have returned. The lookup runs before the mutex is
  // taken; otherwise the caller could not wake from its wait on time.
  std::thread([pending, host, hook] {
    const HostLookupResult found = hook ? (*hook)(host) : fromInfo(QHostInfo::fromName(host));
    const std::lock_guard<std::mutex> lock(pending->mutex);
    pending->result = found;
    pending->finished = true;
    pending->done.notify_all();
  }).detach();
  std::unique_lock<std::mutex> lock(pending->mutex);
  // The predicate also catches a result that was stored before the wait began.
  if (!pending->done.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return pending->finished; })) {
    r.error = kConnectTimeout;
    return r;
  }
  return pending->result;
}

}  // namespace caption

// The HTTP API's request bodies with any bytes: the first byte picks the route, the rest is the
// body. A body is accepted or refused with an error, never anything else, and the same body gets
// the same answer twice.

#include "fuzz_support.h"
#include "service/api_input.h"

CAPTION_FUZZ_CORE_APP()

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const char* const routes[] = {"scroll", "static", "text-picture", "qr", "captions", "display-function",
                                       "scroll-params", "picture", "logo", "scan", "identity", "notify"};
  if (size == 0) return 0;
  const QString route = QString::fromLatin1(routes[data[0] % (sizeof routes / sizeof *routes)]);
  const QByteArray body(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));
  const bool accepted = caption::service::acceptsBody(route, body);
  if (caption::service::acceptsBody(route, body) != accepted) std::abort();
  return 0;
}

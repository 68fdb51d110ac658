// The multipart/form-data reader of the HTTP service, fed with any bytes: the input's first line
// is the Content-Type header and the rest the body; the whole input is also read as a body under
// a fixed boundary. A body that reads must give parts that write back, under the same boundary,
// to a body that reads the same; a smaller part limit gives the same parts or a refusal.

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdlib>

#include "service/multipart.h"

namespace {

using caption::service::FormPart;
using caption::service::multipartBoundary;
using caption::service::parseMultipart;

QByteArray quoted(QByteArray v) {
  v.replace('\\', "\\\\").replace('"', "\\\"");
  return '"' + v + '"';
}

QByteArray written(const QList<FormPart>& parts, const QByteArray& boundary) {
  QByteArray out = "preamble\r\n";
  for (const FormPart& p : parts) {
    out += "--" + boundary + "\r\nContent-Disposition: form-data; name=" + quoted(p.name);
    if (!p.fileName.isEmpty()) out += "; filename=" + quoted(p.fileName);
    out += "\r\n";
    if (!p.contentType.isEmpty()) out += "Content-Type: " + p.contentType + "\r\n";
    out += "\r\n" + p.body + "\r\n";
  }
  return out + "--" + boundary + "--\r\nepilogue";
}

bool same(const FormPart& a, const FormPart& b) {
  return a.name == b.name && a.fileName == b.fileName && a.contentType == b.contentType && a.body == b.body;
}

void check(const QByteArray& header, const QByteArray& body) {
  const auto parts = parseMultipart(header, body);
  if (!parts) return;
  const auto boundary = multipartBoundary(header);
  if (!boundary || parts->size() > 16) std::abort();
  qsizetype total = 0;
  for (const FormPart& p : *parts) {
    if (p.name.isEmpty() || p.name.contains('\r') || p.name.contains('\n') || p.fileName.contains('\n') ||
        p.contentType.contains('\n') || !body.contains(p.body))
      std::abort();
    total += p.body.size();
  }
  if (total > body.size()) std::abort();

  const auto again = parseMultipart(header, written(*parts, *boundary));
  if (!again || again->size() != parts->size()) std::abort();
  for (qsizetype i = 0; i < parts->size(); ++i)
    if (!same((*again)[i], (*parts)[i])) std::abort();

  const auto fewer = parseMultipart(header, body, 2);
  if (fewer && (parts->size() > 2 || fewer->size() != parts->size())) std::abort();
  if (!fewer && parts->size() <= 2) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const qsizetype lineEnd = input.indexOf('\n');
  if (lineEnd >= 0) check(input.left(lineEnd), input.mid(lineEnd + 1));
  check("multipart/form-data; boundary=b", input);
  return 0;
}

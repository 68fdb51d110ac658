#pragma once
// The body of an HTML form posted as multipart/form-data (RFC 7578 on RFC 2046): what the
// service's upload requests carry, e.g. curl -F file=@x.png -F 'options={...};type=application/json'.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <optional>

namespace caption::service {

struct FormPart {
  // The field's name and file name from Content-Disposition, quotes removed; \" and \\ in a
  // quoted value stand for " and \, any other backslash for itself (a Windows path). Percent
  // signs are left as sent (browsers and curl write a quote as %22).
  QByteArray name;
  QByteArray fileName;     // empty when there is none
  QByteArray contentType;  // the part's Content-Type as sent, trimmed; empty when there is none
  QByteArray body;         // the bytes between the part's blank line and the next boundary
};

// The boundary of a Content-Type header "multipart/form-data; boundary=..." (quoted or not,
// 1..70 characters of those RFC 2046 allows), or nullopt.
std::optional<QByteArray> multipartBoundary(QByteArrayView contentTypeHeader);

// The parts of `body`, in their order, or nullopt when anything is malformed: no usable boundary
// in the header, no opening or closing boundary, a line that is not ended by CR LF, a header
// line without a colon or with control characters, a part without Content-Disposition form-data
// and a name, parameters given twice, an unfinished quoted value, more than `maxParts` parts.
// The preamble before the first boundary and the epilogue after the closing one are ignored.
// A closing boundary right after the opening one (an empty form) gives an empty list.
// Reads nothing outside `body`; runs in time linear in its size.
std::optional<QList<FormPart>> parseMultipart(QByteArrayView contentTypeHeader, QByteArrayView body, int maxParts = 16);

}  // namespace caption::service

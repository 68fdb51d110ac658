#include "service/multipart.h"

namespace caption::service {

namespace {

constexpr qsizetype kMaxBoundary = 70;

bool isControl(char c) { return (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f; }

bool isOws(char c) { return c == ' ' || c == '\t'; }

// A token character of HTTP (RFC 9110): names of headers, parameters and disposition types.
bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+': case '-': case '.':
    case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool isToken(QByteArrayView s) {
  if (s.isEmpty()) return false;
  for (const char c : s)
    if (!isTokenChar(c)) return false;
  return true;
}

// A character a boundary may hold (RFC 2046 bchars); a space only before its last character.
bool isBoundaryChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '\'': case '(': case ')': case '+': case '_': case ',': case '-': case '.': case '/': case ':':
    case '=': case '?': case ' ':
      return true;
    default:
      return false;
  }
}

// The first delimiter ("\r\n--" and the boundary) in `text` at or after `from`, or -1. The
// delimiter's only CR is its first byte, so a comparison that starts at one CR of the text ends
// at the next one at the latest: every byte is looked at a bounded number of times, whatever
// the text holds (a general matcher can take the delimiter's length per byte on long runs of
// one of its characters).
qsizetype findDelimiter(QByteArrayView text, QByteArrayView delimiter, qsizetype from) {
  for (;;) {
    const qsizetype cr = text.indexOf('\r', from);
    if (cr < 0) return -1;
    if (text.sliced(cr).startsWith(delimiter)) return cr;
    from = cr + 1;
  }
}

bool sameText(QByteArrayView a, QByteArrayView b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QByteArrayView skipOws(QByteArrayView s) {
  qsizetype i = 0;
  while (i < s.size() && isOws(s[i])) ++i;
  return s.sliced(i);
}

// The parameters after a media or disposition type: *( OWS ";" OWS name OWS "=" OWS value ),
// each value a run without spaces, quotes or semicolons, or a quoted string (in which a
// backslash escapes a quote or a backslash). Hands each parameter to `take(name, value)`, which
// returns false to refuse it. False when anything is malformed.
template <typename Take>
bool readParameters(QByteArrayView s, Take take) {
  for (;;) {
    s = skipOws(s);
    if (s.isEmpty()) return true;
    if (s[0] != ';') return false;
    s = skipOws(s.sliced(1));
    qsizetype n = 0;
    while (n < s.size() && isTokenChar(s[n])) ++n;
    if (n == 0) return false;
    const QByteArrayView name = s.first(n);
    s = skipOws(s.sliced(n));
    if (s.isEmpty() || s[0] != '=') return false;
    s = skipOws(s.sliced(1));
    QByteArray value;
    if (!s.isEmpty() && s[0] == '"') {
      qsizetype i = 1;
      bool closed = false;
      while (i < s.size()) {
        const char c = s[i];
        if (c == '"') {
          closed = true;
          ++i;
          break;
        }
        // An escaped quote or backslash. Browsers and curl write a quote as %22 and leave a
        // backslash as it is (a Windows path), so any other backslash stands for itself.
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '"' || s[i + 1] == '\\')) {
          value += s[i + 1];
          i += 2;
          continue;
        }
        value += c;
        ++i;
      }
      if (!closed) return false;
      s = s.sliced(i);
    } else {
      qsizetype i = 0;
      while (i < s.size() && !isOws(s[i]) && s[i] != ';' && s[i] != '"') ++i;
      if (i == 0) return false;
      value = s.first(i).toByteArray();
      s = s.sliced(i);
    }
    if (!take(name, value)) return false;
  }
}

// One part's header lines (CR LF between them, none after the last) into `part`.
bool readPartHeaders(QByteArrayView block, FormPart& part) {
  bool disposition = false;
  bool type = false;
  while (!block.isEmpty()) {
    const qsizetype end = block.indexOf("\r\n");
    const QByteArrayView line = end < 0 ? block : block.first(end);
    block = end < 0 ? QByteArrayView() : block.sliced(end + 2);
    for (const char c : line)
      if (isControl(c)) return false;  // also a CR or LF that ends no line
    const qsizetype colon = line.indexOf(':');
    if (colon < 0 || !isToken(line.first(colon))) return false;  // a folded line starts with a space
    const QByteArrayView name = line.first(colon);
    const QByteArrayView value = line.sliced(colon + 1).trimmed();
    if (sameText(name, "Content-Type")) {
      if (type) return false;
      type = true;
      part.contentType = value.toByteArray();
    } else if (sameText(name, "Content-Disposition")) {
      if (disposition) return false;
      disposition = true;
      qsizetype n = 0;
      while (n < value.size() && isTokenChar(value[n])) ++n;
      if (!sameText(value.first(n), "form-data")) return false;
      bool hasName = false;
      bool hasFile = false;
      const bool ok = readParameters(value.sliced(n), [&](QByteArrayView key, const QByteArray& v) {
        if (sameText(key, "name")) {
          if (hasName) return false;
          hasName = true;
          part.name = v;
        } else if (sameText(key, "filename")) {
          if (hasFile) return false;
          hasFile = true;
          part.fileName = v;
        }
        return true;  // others (filename*, RFC 7578 says not to send it) are ignored
      });
      if (!ok || !hasName || part.name.isEmpty()) return false;
    }
    // Any other header (Content-Transfer-Encoding, ...) means nothing to a form.
  }
  return disposition;
}

}  // namespace

std::optional<QByteArray> multipartBoundary(QByteArrayView header) {
  for (const char c : header)
    if (isControl(c)) return std::nullopt;
  header = header.trimmed();
  qsizetype n = header.indexOf(';');
  if (n < 0) n = header.size();
  if (!sameText(header.first(n).trimmed(), "multipart/form-data")) return std::nullopt;
  std::optional<QByteArray> boundary;
  const bool ok = readParameters(header.sliced(n), [&](QByteArrayView key, const QByteArray& v) {
    if (!sameText(key, "boundary")) return true;
    if (boundary) return false;
    boundary = v;
    return true;
  });
  if (!ok || !boundary || boundary->isEmpty() || boundary->size() > kMaxBoundary || boundary->endsWith(' '))
    return std::nullopt;
  for (const char c : *boundary)
    if (!isBoundaryChar(c)) return std::nullopt;
  return boundary;
}

std::optional<QList<FormPart>> parseMultipart(QByteArrayView contentTypeHeader, QByteArrayView body, int maxParts) {
  const auto boundary = multipartBoundary(contentTypeHeader);
  if (!boundary) return std::nullopt;
  const QByteArray delimiter = "\r\n--" + *boundary;
  const QByteArrayView dashBoundary = QByteArrayView(delimiter).sliced(2);

  // The first boundary: at the very start, or after the preamble and its CR LF.
  qsizetype pos = 0;
  if (body.startsWith(dashBoundary)) {
    pos = dashBoundary.size();
  } else {
    const qsizetype first = findDelimiter(body, delimiter, 0);
    if (first < 0) return std::nullopt;
    pos = first + delimiter.size();
  }

  QList<FormPart> parts;
  for (;;) {
    // After a boundary: "--" closes the body (whatever follows is the epilogue), otherwise
    // optional white space and CR LF open a part.
    QByteArrayView rest = body.sliced(pos);
    if (rest.startsWith("--")) return parts;
    const QByteArrayView padded = skipOws(rest);
    if (!padded.startsWith("\r\n")) return std::nullopt;
    pos += rest.size() - padded.size() + 2;
    if (parts.size() >= maxParts) return std::nullopt;

    const qsizetype next = findDelimiter(body, delimiter, pos);
    if (next < 0) return std::nullopt;  // no boundary after this part, so no closing one
    const QByteArrayView content = body.sliced(pos, next - pos);
    pos = next + delimiter.size();

    // The header lines, a blank line, the body. Without header lines the part has no name.
    const qsizetype blank = content.indexOf("\r\n\r\n");
    if (blank < 0) return std::nullopt;
    FormPart part;
    if (!readPartHeaders(content.first(blank), part)) return std::nullopt;
    part.body = content.sliced(blank + 4).toByteArray();
    parts << std::move(part);
  }
}

}  // namespace caption::service

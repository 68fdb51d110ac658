/*
 * Recognises and parses the names of network serial lines. The parser strips the name from the
 * outside in: scheme, query, one trailing slash, then host and port. Anything that does not fit
 * ends in nullopt, so a caller never sees a half-filled address.
 */
#include "link/network_address.h"

#include <QStringList>

namespace caption {

namespace {

const QString kRawScheme = QStringLiteral("tcp://");
const QString kTelnetScheme = QStringLiteral("rfc2217://");

// "connect-timeout=MS" items of the query; false on anything else.
bool applyQuery(const QString& query, NetworkAddress& address) {
  // Empty items are skipped, so a bare "?" passes; of repeated items the last counts.
  for (const QString& item : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
    const qsizetype eq = item.indexOf(QLatin1Char('='));
    if (eq < 0 || item.left(eq) != QLatin1String("connect-timeout")) return false;
    bool ok = false;
    const int ms = item.mid(eq + 1).toInt(&ok);
    if (!ok || ms < kMinConnectTimeoutMs || ms > kMaxConnectTimeoutMs) return false;
    address.connectTimeoutMs = ms;
  }
  return true;
}

}  // namespace

bool isNetworkPortName(const QString& name) {
  const QString n = name.trimmed();
  return n.startsWith(kRawScheme, Qt::CaseInsensitive) || n.startsWith(kTelnetScheme, Qt::CaseInsensitive);
}

std::optional<NetworkAddress> parseNetworkAddress(const QString& name) {
  const QString n = name.trimmed();
  NetworkAddress address;
  QString rest;
  if (n.startsWith(kRawScheme, Qt::CaseInsensitive)) {
    rest = n.mid(kRawScheme.size());
  } else if (n.startsWith(kTelnetScheme, Qt::CaseInsensitive)) {
    address.mode = NetworkMode::Rfc2217;
    rest = n.mid(kTelnetScheme.size());
  } else {
    return std::nullopt;
  }
  // Cut off before the slash and the port are looked at: "h:4001/?connect-timeout=500" becomes
  // "h:4001/", then "h:4001".
  if (const qsizetype q = rest.indexOf(QLatin1Char('?')); q >= 0) {
    if (!applyQuery(rest.mid(q + 1), address)) return std::nullopt;
    rest.truncate(q);
  }
  if (rest.endsWith(QLatin1Char('/'))) rest.chop(1);
  qsizetype colon = -1;
  if (rest.startsWith(QLatin1Char('['))) {
    const qsizetype close = rest.indexOf(QLatin1Char(']'));
    // In "[::1]:4001" the bracket closes at index 4, which gives the host "::1" and the colon at
    // 5. "[::1]" without a port fails here.
    if (close < 0 || close + 1 >= rest.size() || rest[close + 1] != QLatin1Char(':')) return std::nullopt;
    address.host = rest.mid(1, close - 1);
    colon = close + 1;
  } else {
    colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon < 0) return std::nullopt;
    address.host = rest.left(colon);
    // An IPv6 address must be bracketed: its colons would make the port ambiguous.
    if (address.host.contains(QLatin1Char(':'))) return std::nullopt;
  }
  if (address.host.isEmpty() || address.host.contains(QLatin1Char('/'))) return std::nullopt;
  const QString digits = rest.mid(colon + 1);
  bool ok = false;
  const uint port = digits.toUInt(&ok);
  // toUInt() accepts a leading plus, so that is refused separately. The range is checked before
  // the cast, which would turn 65537 into port 1.
  if (!ok || digits.startsWith(QLatin1Char('+')) || port == 0 || port > 65535) return std::nullopt;
  address.port = static_cast<quint16>(port);
  return address;
}

}  // namespace caption

#pragma once
// Port names of lines reached through an Ethernet-to-serial server:
//
//   tcp://HOST:PORT        raw mode: the bytes go to the server's serial line as they are
//   rfc2217://HOST:PORT    telnet with the COM-PORT option: the line settings travel too
//
// HOST is a name, an IPv4 address or an IPv6 address in brackets ("tcp://[::1]:4001"); PORT is
// 1..65535. An optional "?connect-timeout=MS" (100..60000) sets how long opening waits for the
// server. The scheme is matched without regard to letter case.

#include <QString>
#include <optional>

namespace caption {

enum class NetworkMode { Raw, Rfc2217 };

struct NetworkAddress {
  NetworkMode mode = NetworkMode::Raw;
  QString host;  // without brackets
  quint16 port = 0;
  int connectTimeoutMs = 0;  // 0: the port's default
};

inline constexpr int kDefaultConnectTimeoutMs = 3000;
inline constexpr int kMinConnectTimeoutMs = 100;
inline constexpr int kMaxConnectTimeoutMs = 60000;

// Whether `name` starts with tcp:// or rfc2217:// (well formed or not).
bool isNetworkPortName(const QString& name);
// The parts of a network port name, or std::nullopt when it is not one or is malformed (no
// host, no port or a port out of range, an unclosed bracket, an unknown or out-of-range query).
std::optional<NetworkAddress> parseNetworkAddress(const QString& name);

}  // namespace caption

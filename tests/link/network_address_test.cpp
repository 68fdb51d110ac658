// Port names of network lines: what each form means, and which are refused.
#include <gtest/gtest.h>

#include "link/network_address.h"

using namespace caption;

namespace {

struct AddressRow {
  const char* name;
  bool valid;
  NetworkMode mode;
  const char* host;
  quint16 port;
  // Zero stands for a name without connect-timeout; with the option, 500 is accepted while 99 and
  // 60001 are refused.
  int timeoutMs;
};

}  // namespace

TEST(NetworkAddress, ParsesTheForms) {
  const AddressRow rows[] = {
      {"tcp://192.168.1.20:4001", true, NetworkMode::Raw, "192.168.1.20", 4001, 0},
      {"TCP://server.local:23", true, NetworkMode::Raw, "server.local", 23, 0},
      {"rfc2217://10.0.0.5:2217", true, NetworkMode::Rfc2217, "10.0.0.5", 2217, 0},
      {" RFC2217://host:1/ ", true, NetworkMode::Rfc2217, "host", 1, 0},
      {"tcp://[::1]:4001", true, NetworkMode::Raw, "::1", 4001, 0},
      {"rfc2217://[fe80::1%eth0]:65535", true, NetworkMode::Rfc2217, "fe80::1%eth0", 65535, 0},
      {"tcp://host:4001?connect-timeout=500", true, NetworkMode::Raw, "host", 4001, 500},
      {"tcp://host:4001?connect-timeout=99", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://host:4001?connect-timeout=60001", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://host:4001?speed=9600", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://host", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://:4001", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://host:0", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://host:65536", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://host:+80", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://host:port", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://::1:4001", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://[::1:4001", false, NetworkMode::Raw, "", 0, 0},
      {"tcp://[::1]4001", false, NetworkMode::Raw, "", 0, 0},
      {"/dev/ttyUSB0", false, NetworkMode::Raw, "", 0, 0},
      {"udp://host:4001", false, NetworkMode::Raw, "", 0, 0},
  };
  for (const AddressRow& row : rows) {
    const auto a = parseNetworkAddress(QString::fromUtf8(row.name));
    // Fatal, so the first mismatch ends the test and later rows go unchecked. Without it, a valid
    // name that failed to parse would slip through the continue below.
    ASSERT_EQ(a.has_value(), row.valid) << row.name;
    if (!a) continue;
    EXPECT_EQ(a->mode, row.mode) << row.name;
    EXPECT_EQ(a->host, QString::fromUtf8(row.host)) << row.name;
    EXPECT_EQ(a->port, row.port) << row.name;
    EXPECT_EQ(a->connectTimeoutMs, row.timeoutMs) << row.name;
  }
}

TEST(NetworkAddress, TellsNetworkNamesEvenWhenMalformed) {
  EXPECT_TRUE(isNetworkPortName(QStringLiteral("tcp://host")));
  EXPECT_TRUE(isNetworkPortName(QStringLiteral("Rfc2217://x:1")));
  EXPECT_FALSE(isNetworkPortName(QStringLiteral("/dev/tcp://x")));
  EXPECT_FALSE(isNetworkPortName(QStringLiteral("COM3")));
  EXPECT_FALSE(isNetworkPortName(QStringLiteral("sim:1")));
}

// The network line backend against servers on 127.0.0.1 (real sockets, real time): raw and
// telnet COM-PORT modes, and every way a connection can fail, each within its time.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <QElapsedTimer>
#include <chrono>
#include <thread>
#include <QTcpServer>

#include "support/recording_operator.h"
#include "link/device_link.h"
#include "link/host_lookup.h"
#include "link/link_errors.h"
#include "link/tcp_port.h"
#include "pty_test_support.h"
#include "scripted_server.h"

using namespace caption;
using caption::testing::ScriptedServer;

namespace {

QString rawName(quint16 port, const char* query = "") {
  return QStringLiteral("tcp://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(query));
}

struct TcpPortTest : ::testing::Test {
  void SetUp() override { caption::testing::ensureCoreApp(); }
};

}  // namespace

TEST_F(TcpPortTest, RawLineSendsPiecesAtOnceAndReadsCountedReplies) {
  // The constructor already binds and listens, so port() is valid before start(). Declared first,
  // the server is destroyed last, after the link and the port that use its connection.
  ScriptedServer server;
  // Answers the two-byte reply once the whole frame (150 bytes) is in, the first byte alone.
  server.start([](const QByteArray& seen) { return seen.size() == 150 ? QByteArray::fromHex("5A") : QByteArray(); });
  TcpPort port;
  port.setPortName(rawName(server.port()));
  RealClock clock;
  caption::testing::RecordingOperator op;
  DeviceLink link(port, clock, op);
  ASSERT_TRUE(link.OpenLink());
  // The option is read back from the real socket: without TCP_NODELAY the system may hold small
  // pieces back to join them.
  int nodelay = 0;
  socklen_t len = sizeof nodelay;
  ASSERT_EQ(::getsockopt(static_cast<int>(port.socketDescriptor()), IPPROTO_TCP, TCP_NODELAY, &nodelay, &len), 0);
  EXPECT_NE(nodelay, 0);

  QByteArray frame(150, '\0');
  // Multiples of 7 cut to one byte do not repeat within 150 bytes, so a lost or swapped byte
  // shows. Byte 37 is 259, stored as 3; byte 73 is 511, stored as FF, which a raw line must pass
  // on without doubling it.
  for (int i = 0; i < frame.size(); ++i) frame[i] = char(i * 7);
  link.SendBytes(frame);
  link.WaitSent();
  EXPECT_EQ(link.ReadReply(2, 100), QStringLiteral("Err"));  // one byte of two: silence ends it
  EXPECT_EQ(server.data(), frame);
  // A reply that is too short is no line fault; only the caller sees "Err".
  EXPECT_EQ(link.fault(), 0);
  link.CloseLink();
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(TcpPortTest, RepliesInBurstsAreCounted) {
  ScriptedServer server;
  // The script sees all data of the connection, so the second send makes it "a?b?", which ends in
  // "?" again and gets the same three bytes.
  server.start([](const QByteArray& seen) { return seen.endsWith("?") ? QByteArray::fromHex("0102FF") : QByteArray(); });
  TcpPort port;
  port.setPortName(rawName(server.port()));
  ASSERT_EQ(port.open(), 0);
  RealClock clock;
  caption::testing::RecordingOperator op;
  DeviceLink link(port, clock, op);
  link.SendBytes("a?");
  EXPECT_EQ(link.ReadReply(3, 500), QStringLiteral("0102FF"));
  link.SendBytes("b?");
  // The first reply must be used up by the first read. If its three bytes were still there, they
  // and the new three would make six and the read would succeed.
  EXPECT_EQ(link.ReadReply(6, 200), QStringLiteral("Err"));  // three of six
  port.close();
}

TEST_F(TcpPortTest, ConnectFailuresHaveTheirNumbersWithinTheTimeout) {
  ScriptedServer closed;
  const quint16 refusedPort = closed.port();
  closed.stop();  // nothing listens there any more

  // A listener whose queue is full drops new connection requests: no answer at all.
  ScriptedServer full(false, 0);
  QList<int> fillers;
  // This server is never started, so nothing takes connections out of its queue and the four
  // attempts fill it.
  for (int i = 0; i < 4; ++i) {
    // The sockets do not block, because a blocking connect would itself hang once the queue is
    // full. The result of connect is of no interest here.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(full.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.append(fd);
  }

  // `maxMs` limits the time of open() alone. It lies above the row's own timeout to leave room for
  // a slow machine, for example 900 for a timeout of 300.
  struct Row {
    QString name;
    int error;
    qint64 maxMs;
  };
  // Expected numbers: 8102 for a refused connection with either scheme, 8103 for a host name that
  // does not resolve, 8104 for no answer in time, and 8002 for a name without a port number.
  const Row rows[] = {
      {rawName(refusedPort), 8102, 1000},
      {QStringLiteral("rfc2217://127.0.0.1:%1").arg(refusedPort), 8102, 1000},
      {QStringLiteral("tcp://caption-no-such-host.invalid:4001?connect-timeout=2000"), 8103, 2600},
      {rawName(full.port(), "?connect-timeout=300"), 8104, 900},
      {QStringLiteral("tcp://127.0.0.1"), 8002, 100},
  };
  for (const Row& row : rows) {
    // A new port for each row keeps the fault of one row out of the next.
    TcpPort port;
    port.setPortName(row.name);
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(port.open(), row.error) << row.name.toStdString();
    EXPECT_LE(t.elapsed(), row.maxMs) << row.name.toStdString();
    EXPECT_FALSE(port.isOpen());
    // After a failed open the port counts as not open, so a write gives 8018 and not the connect
    // error again.
    EXPECT_EQ(port.write("x"), 8018);
  }
  // The fillers are closed only after the last row, so the queue is still full when the 8104 row
  // runs.
  for (const int fd : fillers) ::close(fd);
}

TEST_F(TcpPortTest, TheDefaultConnectTimeoutCanBeSet) {
  ScriptedServer full(false, 0);
  QList<int> fillers;
  for (int i = 0; i < 4; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(full.port());
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    fillers.append(fd);
  }
  TcpPort port;
  // The name below carries no connect-timeout, so this value is the one that counts.
  port.setConnectTimeoutMs(200);
  port.setPortName(rawName(full.port()));
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(port.open(), 8104);
  // The lower limit shows that the port really waited; an error at once would also be quick enough
  // for the upper limit. The 10 ms below 200 allow for coarse timers.
  EXPECT_GE(t.elapsed(), 190);
  EXPECT_LE(t.elapsed(), 700);
  for (const int fd : fillers) ::close(fd);
}

TEST_F(TcpPortTest, AServerThatHangsUpFailsTheOperationAndTheNextOneReconnects) {
  ScriptedServer server;
  // Without a script the server only stores what it receives and sends nothing back.
  server.start();
  TcpPort port;
  port.setPortName(rawName(server.port()));
  RealClock clock;
  caption::testing::RecordingOperator op;
  DeviceLink link(port, clock, op);
  ASSERT_TRUE(link.OpenLink());
  server.hangUp();
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(link.ReadReply(1, 300), QStringLiteral("Err"));
  EXPECT_LE(t.elapsed(), 600);
  EXPECT_EQ(link.fault(), 8105);
  // The port remembers why it failed: until it is closed, a write gives 8105 again, not the 8018
  // of a port that never opened.
  EXPECT_EQ(port.write("x"), 8105);
  link.CloseLink();

  ASSERT_TRUE(link.OpenLink());  // the next operation: a new connection
  // Opening again must clear the old fault, or the new operation would fail because of the last
  // one.
  EXPECT_EQ(link.fault(), 0);
  link.SendBytes("again");
  link.WaitSent();
  link.CloseLink();
  // The server stores data on its own thread, so the bytes may turn up after CloseLink() has
  // returned; hence the wait of up to a second.
  EXPECT_TRUE(caption::testing::pollUntil([&] { return server.data().endsWith("again"); }, 1000));
  // The server counts a connection when it accepts it, before it reads any data, so the count is
  // final once "again" has arrived.
  EXPECT_EQ(server.connections(), 2);
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(TcpPortTest, TelnetLineSetsTheLineAndEscapesDataBothWays) {
  ScriptedServer server(true);
  // `seen` is already unescaped by the server, but the reply is sent as it stands, so the script
  // has to double FF itself.
  server.start([](const QByteArray& seen) {
    return seen.endsWith("?") ? QByteArray::fromHex("41FFFF42") : QByteArray();  // data 41 FF 42
  });
  TcpPort port;
  port.setBaudRate(9600);
  port.setPortName(QStringLiteral("rfc2217://127.0.0.1:%1").arg(server.port()));
  ASSERT_EQ(port.open(), 0);
  // The server answers each command with the same value, so the rate read back is the one that was
  // asked for.
  EXPECT_EQ(port.serverBaudRate(), std::optional<quint32>(9600));
  RealClock clock;
  caption::testing::RecordingOperator op;
  DeviceLink link(port, clock, op);
  // On the wire this is 5A FF FF 01 3F, five bytes; the server must store four.
  link.SendBytes(QByteArray::fromHex("5AFF01") + "?");
  // The count is of data bytes after unescaping: four bytes arrive, three are counted.
  EXPECT_EQ(link.ReadReply(3, 500), QStringLiteral("41FF42"));
  EXPECT_EQ(server.data(), QByteArray::fromHex("5AFF01") + "?");

  port.setBaudRate(19200);  // a rate change mid-operation reaches the server at once
  EXPECT_EQ(port.serverBaudRate(), std::optional<quint32>(19200));
  port.discardInput();
  port.close();

  QList<QPair<int, QByteArray>> seen;
  for (const auto& c : server.commands()) seen.append({c.command, c.value.toHex().toUpper()});
  // Rates are four bytes, high byte first: 9600 is 00002580 and 19200 is 00004B00. A rate change
  // sends all four settings again, while a discard sends only the purge. The whole list is
  // compared, so an extra, missing or reordered command fails, and close() must add none.
  const QList<QPair<int, QByteArray>> expected{
      {1, "00002580"}, {2, "08"}, {3, "01"}, {4, "01"}, {12, "01"},  // open: settings, then purge
      {1, "00004B00"}, {2, "08"}, {3, "01"}, {4, "01"}, {12, "01"},  // the rate change, the discard
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(TcpPortTest, AnIpv6HostInBracketsIsReached) {
  // ScriptedServer binds to an IPv4 address only, so a Qt server takes its place.
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHostIPv6, 0)) GTEST_SKIP() << "no IPv6 loopback on this machine";
  TcpPort port;
  port.setPortName(QStringLiteral("tcp://[::1]:%1").arg(server.serverPort()));
  ASSERT_EQ(port.open(), 0);
  ASSERT_EQ(port.write("v6"), 0);
  // open() can succeed before this call, because the system completes the connection while it
  // waits in the listen queue.
  ASSERT_TRUE(server.waitForNewConnection(1000));
  QTcpSocket* peer = server.nextPendingConnection();
  ASSERT_NE(peer, nullptr);
  EXPECT_TRUE(caption::testing::pollUntil(
      [&] {
        // Takes in what has arrived without blocking, so bytesAvailable() can grow without an
        // event loop.
        peer->waitForReadyRead(0);
        return peer->bytesAvailable() >= 2;
      },
      1000));
  EXPECT_EQ(peer->readAll(), QByteArray("v6"));
  port.close();
}

// The connect timeout covers the name lookup: a name service that hangs gives 8104 within the
// timeout, not after the lookup returns.
TEST_F(TcpPortTest, ASlowNameLookupEndsWithinTheConnectTimeout) {
  // The lookup does succeed, but after 1500 ms, five times the timeout, so only the time limit can
  // give 8104.
  setHostLookupHook([](const QString&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return HostLookupResult{QHostAddress(QHostAddress::LocalHost), 0};
  });
  TcpPort port;
  port.setPortName(QStringLiteral("tcp://slow.example:4001?connect-timeout=300"));
  QElapsedTimer t;
  t.start();
  EXPECT_EQ(port.open(), 8104);
  EXPECT_GE(t.elapsed(), 290);
  // 800 ms is well below the 1500 ms of the lookup, so a port that waited for it would fail here.
  EXPECT_LE(t.elapsed(), 800);
  setHostLookupHook({});
  // 300 ms have passed in open(), so this makes 1600 ms, longer than the 1500 ms of the lookup.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));  // the abandoned lookup ends before the next test
}

// A server that writes its reason and hangs up: the reason is kept and shown with 8105.
TEST_F(TcpPortTest, AServersRefusalTextIsShownWithTheClose) {
  ScriptedServer server;
  // The server runs its script only when data arrives, so the test has to send something to get
  // this text.
  server.start([](const QByteArray&) { return QByteArray("Port already in use\r\n"); });
  TcpPort port;
  port.setPortName(rawName(server.port()));
  caption::testing::RecordingOperator op;
  RealClock clock;
  DeviceLink link(port, clock, op);
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes("hello");
  server.hangUp();
  // The loop below keeps calling bytesAvailable() so that the port notices the close, and gives up
  // after two seconds.
  QElapsedTimer t;
  t.start();
  while (port.fault() == 0 && t.elapsed() < 2000) port.bytesAvailable();
  EXPECT_EQ(port.fault(), 8105);
  // The line end sent by the server is not part of the detail.
  EXPECT_EQ(port.faultDetail(), QStringLiteral("Port already in use"));
  link.ReportLinkError(port.fault());
  // This must stop the test on failure, because the next check reads the first message.
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_TRUE(op.messages[0].message.text.endsWith(QStringLiteral("\r\n服务器的回应：Port already in use")))
      << op.messages[0].message.text.toStdString();
  port.close();
}

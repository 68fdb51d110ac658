// captionctl against network servers that misbehave, on loopback: each case must give up within
// its bound, with a message that says what happened and a failing exit code. The server runs
// on a thread of this test; every loop it runs is bounded by its stop flag.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

#include "e2e_support.h"
#include "link/telnet_codec.h"

using caption::testing::CtlResult;
using caption::testing::runCaptionctl;
namespace telnet = caption::telnet;

namespace {

// Runs the real captionctl against a loopback server, once per row of a table, and checks its exit
// status, its messages and how long it took. The server accepts on its own thread and hands one
// connection at a time to the row's behaviour, which first plays a cooperative telnet side where
// the row needs one and then misbehaves. Bytes a behaviour keeps for the test cross threads under
// a mutex. A behaviour has to return soon after the stop flag is set, because the server's
// destructor waits for it.
class HostileServer;
// What the server does with one client: `fd` is the connection; the function returns when the
// server stops (or the client went).
using Behaviour = std::function<void(int fd, const std::atomic<bool>& stop, HostileServer& server)>;

class HostileServer {
 public:
  explicit HostileServer(Behaviour behaviour) : behaviour_(std::move(behaviour)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    // The zeroed address leaves the port at 0, so the kernel picks a free one and getsockname
    // reads it back. Listening starts before the constructor returns, so a client may connect as
    // soon as port() is known.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Started last, when the listener is ready and the members declared after the thread, such as
    // the mutex, are already constructed.
    thread_ = std::thread([this] { run(); });
  }
  ~HostileServer() {
    // The order matters: the flag ends the loops, the join waits for the thread, and then the
    // listener is closed. Closing it earlier would leave the thread polling a dead descriptor.
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }
  quint16 port() const { return port_; }
  // Every byte the clients sent, as received.
  QByteArray received() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  void keep(const QByteArray& bytes) {
    const std::lock_guard<std::mutex> lock(mutex_);
    received_ += bytes;
  }

 private:
  void run() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // The 10 ms limit lets the loop see the stop flag when no client comes; a bare accept would
      // block and the join with it.
      if (::poll(&p, 1, 10) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      // Runs on the accepting thread, so another client waits in the backlog until this returns.
      // The connection is closed right afterwards, which is how a behaviour hangs up: it returns.
      behaviour_(client, stop_, *this);
      ::close(client);
    }
  }

  Behaviour behaviour_;
  int listener_ = -1;
  quint16 port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  QByteArray received_;
};

// Reads what the client sent within `waitMs` (nothing: empty); false when the client went.
bool receive(int fd, int waitMs, QByteArray& into) {
  pollfd p{fd, POLLIN, 0};
  // Silence is not a lost client: the caller gets true with nothing appended and can check its
  // stop flag or deadline.
  if (::poll(&p, 1, waitMs) <= 0) return true;
  char buffer[4096];
  const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return false;
  into.append(buffer, static_cast<int>(n));
  return true;
}

// MSG_NOSIGNAL keeps a vanished client from killing the test process with SIGPIPE. MSG_DONTWAIT
// keeps a client that has stopped reading from blocking the thread, so a flood still gets back to
// its stop flag.
void sendAll(int fd, const QByteArray& bytes) {
  ::send(fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
}

QByteArray verb(quint8 v, quint8 option) {
  QByteArray b;
  b.append(char(telnet::kIac)).append(char(v)).append(char(option));
  return b;
}

// The server side of the telnet opening and the COM-PORT commands: agrees to BINARY and
// SUPPRESS-GO-AHEAD, agrees to (or refuses) COM-PORT, and answers each COM-PORT command, the
// rate with `confirmedRate` when not 0. Returns the answers due for what arrived in `in`
// (consumed up to its last whole command).
struct TelnetServerSide {
  bool refuseComPort = false;
  quint32 confirmedRate = 0;

  QByteArray answer(QByteArray& in) {
    QByteArray out;
    qsizetype i = 0;
    // A command needs three bytes here. A shorter tail, such as IAC WILL without its option, stays
    // in the buffer for the next call.
    while (i + 2 < in.size() + 0) {
      if (quint8(in[i]) != telnet::kIac) {
        ++i;
        continue;
      }
      const quint8 v = quint8(in[i + 1]);
      // The four option verbs have the highest codes, just above SB. WONT and DONT are consumed
      // without a reply, so the exchange comes to an end.
      if (v >= telnet::kWill) {
        const quint8 option = quint8(in[i + 2]);
        if (v == telnet::kWill && option == telnet::kOptComPort)
          out += verb(refuseComPort ? telnet::kDont : telnet::kDo, option);
        else if (v == telnet::kWill)
          out += verb(telnet::kDo, option);
        else if (v == telnet::kDo)
          out += verb(telnet::kWill, option);
        i += 3;
        continue;
      }
      if (v == telnet::kSb) {
        const qsizetype end = in.indexOf(QByteArray("\xFF\xF0", 2), i);
        if (end < 0) break;  // the rest comes later
        // Skips IAC, SB and the option. For a rate command starting at 0, IAC SE is found at 8,
        // and 8 - 0 - 3 gives 5 bytes: the command and a four-byte rate.
        const QByteArray sub = in.mid(i + 3, end - i - 3);  // command and value
        if (!refuseComPort && !sub.isEmpty()) {
          const quint8 command = quint8(sub[0]);
          QByteArray value = sub.mid(1);
          // setBaudRate builds a whole command, and its value is the four bytes after IAC, SB,
          // option and command code. With confirmedRate 0 the client's own value is echoed, which
          // confirms the rate it asked for.
          if (command == telnet::kSetBaudRate && confirmedRate != 0) value = telnet::setBaudRate(confirmedRate).mid(4, 4);
          out += telnet::comPortCommand(quint8(command + telnet::kServerOffset), value);
        }
        i = end + 2;
        continue;
      }
      // Other commands, such as NOP, are two bytes long and have no option.
      i += 2;
    }
    in.remove(0, i);
    return out;
  }
};

// Answers the telnet side for `ms`, then returns (false: the client went).
bool negotiate(int fd, TelnetServerSide& side, int ms, HostileServer* keep = nullptr) {
  // Holds an unfinished command between reads, since one read may end in the middle of it.
  QByteArray pending;
  QElapsedTimer t;
  t.start();
  // Lasts the full time even when the options are settled early, so a fault that follows a 150 ms
  // negotiation starts after the opening is answered.
  while (t.elapsed() < ms) {
    QByteArray fresh;
    if (!receive(fd, 5, fresh)) return false;
    if (keep) keep->keep(fresh);
    pending += fresh;
    const QByteArray out = side.answer(pending);
    if (!out.isEmpty()) sendAll(fd, out);
  }
  return true;
}

// Floods `chunk` while draining what the client sends, until the stop or the client goes.
void flood(int fd, const std::atomic<bool>& stop, const QByteArray& chunk, int pauseMs) {
  while (!stop) {
    QByteArray drained;
    // The pause is a wait for client data, so it also sets the pace: with a silent client, 256
    // bytes every 20 ms. Draining keeps the client's own writes from stalling.
    if (!receive(fd, pauseMs, drained)) return;
    sendAll(fd, chunk);
  }
}

struct Case {
  const char* name;
  QString scheme;  // "tcp" or "rfc2217"
  QStringList args;
  Behaviour behaviour;
  int exitCode;
  QStringList said;  // each must be in the output
  // A lower bound shows that the client really waited before giving up; 0 asks for none.
  qint64 minMs;
  qint64 maxMs;
};

QList<Case> cases() {
  QList<Case> out;
  const QStringList status{QStringLiteral("status"), QStringLiteral("1")};
  const QString noDevice = QStringLiteral("指定的设备不存在或没连接，请检查指定地址码是否有误或通信异常，请重试！1");
  const Behaviour garbage = [](int fd, const std::atomic<bool>& stop, HostileServer&) {
      // The fixed seed makes every run send the same bytes.
      std::mt19937 random(7);
      QByteArray chunk(256, '\0');
      while (!stop) {
        for (char& c : chunk) c = static_cast<char>(random() & 0xFF);
        chunk.replace(char(0xFF), char(0x20));  // data, not telnet commands
        QByteArray drained;
        if (!receive(fd, 20, drained)) return;
        sendAll(fd, chunk);
      }
  };
  out.append({"endless garbage", QStringLiteral("tcp"), status, garbage, 1,
              {QStringLiteral("数据过多或不停"), noDevice}, 1500, 6000});
  out.append({"endless garbage over rfc2217", QStringLiteral("rfc2217"), status,
              [](int fd, const std::atomic<bool>& stop, HostileServer&) {
                  TelnetServerSide side;
                  if (!negotiate(fd, side, 150)) return;
                  flood(fd, stop, QByteArray(256, 'G'), 20);
              },
              1, {QStringLiteral("数据过多或不停"), noDevice}, 1500, 6000});
  out.append({"an IAC flood", QStringLiteral("rfc2217"), status,
              [](int fd, const std::atomic<bool>& stop, HostileServer&) {
                  TelnetServerSide side;
                  if (!negotiate(fd, side, 150)) return;
                  QByteArray chunk;
                  // Each round is 3 + 2 bytes, so a chunk is 5000 bytes of commands without one
                  // byte of data. The status read must therefore end as it does with a silent
                  // device, without the "too much data" message.
                  for (int i = 0; i < 1000; ++i) chunk += verb(telnet::kDo, 99) + QByteArray("\xFF\xF1", 2);  // DO 99, NOP
                  flood(fd, stop, chunk, 1);
              },
              1, {noDevice}, 400, 5000});
  out.append({"an oversized subnegotiation", QStringLiteral("rfc2217"), status,
              [](int fd, const std::atomic<bool>& stop, HostileServer&) {
                  TelnetServerSide side;
                  if (!negotiate(fd, side, 150)) return;
                  // The filler holds no IAC, so the subnegotiation never ends and all of it
                  // belongs there rather than to the device's answer.
                  sendAll(fd, QByteArray("\xFF\xFA\x2C\x65", 4));  // IAC SB COM-PORT 101, never ended
                  flood(fd, stop, QByteArray(4096, 'S'), 1);
              },
              1, {noDevice}, 400, 5000});
  out.append({"wrong rate confirmations", QStringLiteral("rfc2217"), {QStringLiteral("--yes"), QStringLiteral("baud"), QStringLiteral("5")},
              [](int fd, const std::atomic<bool>& stop, HostileServer&) {
                  TelnetServerSide side;
                  // Every rate request is answered with 9600, while the command wants 115200, so
                  // the client has to notice the mismatch and refuse.
                  side.confirmedRate = 9600;
                  // Short slices let the stop flag be checked every 50 ms; the loop also ends when
                  // the client goes.
                  while (!stop && negotiate(fd, side, 50)) {
                  }
              },
              1, {QStringLiteral("确认的波特率是9600BPS，而要求的是115200BPS"), QStringLiteral("不能改变波特率"), QStringLiteral("rfc2217://主机:端口")},
              0, 4000});
  out.append({"COM-PORT refused", QStringLiteral("rfc2217"), {QStringLiteral("--yes"), QStringLiteral("baud"), QStringLiteral("5")},
              [](int fd, const std::atomic<bool>& stop, HostileServer&) {
                  TelnetServerSide side;
                  side.refuseComPort = true;
                  while (!stop && negotiate(fd, side, 50)) {
                  }
              },
              1, {QStringLiteral("不接受 COM-PORT 选项"), QStringLiteral("不能改变波特率")}, 0, 4000});
  out.append({"COM-PORT refused: the identity read asks at the line's rate only", QStringLiteral("rfc2217"),
              {QStringLiteral("--yes"), QStringLiteral("identity")},
              [](int fd, const std::atomic<bool>& stop, HostileServer&) {
                  TelnetServerSide side;
                  // The line's rate cannot be switched here, and the server never answers as a
                  // device, so the read has to fail through to the fourth channel within the
                  // bound.
                  side.refuseComPort = true;
                  while (!stop && negotiate(fd, side, 50)) {
                  }
              },
              1, {QStringLiteral("不接受 COM-PORT 选项"), QStringLiteral("第4路：通信错误")}, 0, 6000});
  out.append({"a server that speaks no telnet", QStringLiteral("rfc2217"), status,
              [](int fd, const std::atomic<bool>& stop, HostileServer& self) {
                while (!stop) {
                  QByteArray got;
                  if (!receive(fd, 10, got)) return;
                  // Nothing is ever answered. The kept bytes let the test check below that no
                  // device command followed the telnet opening.
                  self.keep(got);
                }
              },
              1, {QStringLiteral("没有回应 RFC 2217 (telnet) 协商"), QStringLiteral("tcp://")}, 900, 4000});
  const Behaviour refusing = [](int fd, const std::atomic<bool>&, HostileServer&) {
    // The text is sent and the return closes the connection, so the client has to report both the
    // closing and the words that came before it.
    sendAll(fd, QByteArray("Port already in use\r\n"));
  };
  out.append({"a refusal text", QStringLiteral("tcp"), status, refusing, 1,
              {QStringLiteral("的连接被服务器关闭"), QStringLiteral("服务器的回应：Port already in use")}, 0, 3000});
  out.append({"a refusal text over rfc2217", QStringLiteral("rfc2217"), status, refusing, 1,
              {QStringLiteral("的连接被服务器关闭"), QStringLiteral("服务器的回应：Port already in use")}, 0, 3000});
  out.append({"silence", QStringLiteral("tcp"), status,
              [](int fd, const std::atomic<bool>& stop, HostileServer&) {
                  while (!stop) {
                    QByteArray got;
                    if (!receive(fd, 10, got)) return;
                  }
              },
              1, {noDevice}, 500, 3000});
  out.append({"a close right after accept", QStringLiteral("tcp"), status,
              [](int, const std::atomic<bool>&, HostileServer&) {}, 1,
              {QStringLiteral("的连接被服务器关闭")}, 0, 3000});
  return out;
}

}  // namespace

TEST(HostileServers, EachGivesUpInTimeWithItsMessage) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    QTemporaryDir programDir;
    // One server per row, destroyed at the end of the pass, after the client has exited, so rows
    // cannot disturb each other.
    HostileServer server(c.behaviour);
    const QString url = QStringLiteral("%1://127.0.0.1:%2").arg(c.scheme).arg(server.port());
    QElapsedTimer took;
    took.start();
    const CtlResult r = runCaptionctl(QStringList{QStringLiteral("--port"), url, QStringLiteral("--program-dir"),
                                                  programDir.path()} +
                                      c.args);
    const qint64 ms = took.elapsed();
    // Printed for passing rows too, so the distance to the time bounds can be seen.
    std::printf("  %s: exit %d after %lld ms\n", c.name, r.exitCode, static_cast<long long>(ms));
    const QString out = r.lines.join(QLatin1Char('\n'));
    EXPECT_EQ(r.exitCode, c.exitCode) << out.toStdString() << r.err.toStdString();
    for (const QString& text : c.said) EXPECT_TRUE(out.contains(text)) << text.toStdString() << "\n" << out.toStdString();
    EXPECT_GE(ms, c.minMs);
    EXPECT_LE(ms, c.maxMs) << out.toStdString();
    // A rate change that could not happen is not stored.
    if (c.args.contains(QStringLiteral("baud")) || c.args.contains(QStringLiteral("identity"))) {
      // The temporary directory starts empty, so the rate file could exist here only if the run
      // had written it.
      EXPECT_FALSE(QFile::exists(QDir(programDir.path()).filePath(QStringLiteral("savefiles/BTL.TXT"))));
    }
    if (QString::fromLatin1(c.name) == QLatin1String("a server that speaks no telnet")) {
      // The opening went out (it is how a telnet server is told apart); nothing after it did.
      telnet::Session session;
      EXPECT_EQ(server.received(), session.opening());
    }
  }
}

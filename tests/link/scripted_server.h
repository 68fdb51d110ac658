#pragma once
// A TCP server on 127.0.0.1 for the network line tests, run on a thread of its own: it accepts
// one client at a time, keeps what it receives and answers through a script. In telnet mode it
// plays an Ethernet-to-serial server with the COM-PORT option: it agrees to the option, answers
// every COM-PORT command with its server number and keeps the commands apart from the data.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>
#include <QList>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "link/telnet_codec.h"

namespace caption::testing {

class ScriptedServer {
 public:
  struct Command {
    quint8 command;
    QByteArray value;
  };

  explicit ScriptedServer(bool telnetMode = false, int backlog = 4) : telnet_(telnetMode) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, backlog);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~ScriptedServer() { stop(); }

  quint16 port() const { return port_; }
  int listener() const { return listener_; }

  // Starts accepting; `script` sees all data received on the connection so far and returns
  // bytes to send back (sent as they are: in telnet mode the script escapes its own data).
  void start(std::function<QByteArray(const QByteArray&)> script = {}) {
    script_ = std::move(script);
    thread_ = std::thread([this] { run(); });
  }
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }
  // Closes the current client's connection (the server hangs up).
  void hangUp() { hangUp_ = true; }

  QByteArray data() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return data_;
  }
  QList<Command> commands() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
  }
  int connections() const { return connections_; }

 private:
  void run() {
    while (!stopping_) {
      pollfd p{listener_, POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      ++connections_;
      serve(client);
      ::close(client);
    }
  }

  void serve(int client) {
    QByteArray seen;  // this connection's data
    hangUp_ = false;
    while (!stopping_ && !hangUp_) {
      pollfd p{client, POLLIN, 0};
      if (::poll(&p, 1, 5) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      QByteArray reply;
      const QByteArray fresh = telnet_ ? parse(QByteArray(buffer, n), reply) : QByteArray(buffer, n);
      seen += fresh;
      {
        const std::lock_guard<std::mutex> lock(mutex_);
        data_ += fresh;
      }
      if (script_ && !fresh.isEmpty()) reply += script_(seen);
      if (!reply.isEmpty()) ::send(client, reply.constData(), static_cast<size_t>(reply.size()), MSG_NOSIGNAL);
    }
  }

  // The server side of the telnet stream: data unescaped, WILL COM-PORT agreed, each COM-PORT
  // command kept and answered.
  QByteArray parse(const QByteArray& in, QByteArray& reply) {
    QByteArray out;
    for (const char ch : in) {
      const quint8 c = quint8(ch);
      pending_.append(ch);
      if (pending_.size() == 1) {
        if (c != telnet::kIac) {
          out.append(ch);
          pending_.clear();
        }
        continue;
      }
      const quint8 second = quint8(pending_[1]);
      if (second == telnet::kIac && pending_.size() == 2) {
        out.append(ch);
        pending_.clear();
      } else if (second >= telnet::kWill && pending_.size() == 3) {
        if (second == telnet::kWill && c == telnet::kOptComPort)
          reply += QByteArray::fromHex("FFFD2C");
        pending_.clear();
      } else if (second == telnet::kSb && pending_.endsWith(QByteArray::fromHex("FFF0"))) {
        QByteArray body = pending_.mid(3, pending_.size() - 5);
        body.replace(QByteArray::fromHex("FFFF"), QByteArray::fromHex("FF"));
        {
          const std::lock_guard<std::mutex> lock(mutex_);
          commands_.append(Command{quint8(body[0]), body.mid(1)});
        }
        reply += telnet::comPortCommand(quint8(quint8(body[0]) + telnet::kServerOffset), body.mid(1));
        pending_.clear();
      } else if (second != telnet::kSb && second < telnet::kWill) {
        pending_.clear();
      }
    }
    return out;
  }

  bool telnet_;
  int listener_ = -1;
  quint16 port_ = 0;
  std::thread thread_;
  std::function<QByteArray(const QByteArray&)> script_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> hangUp_{false};
  std::atomic<int> connections_{0};
  std::mutex mutex_;
  QByteArray data_;
  QList<Command> commands_;
  QByteArray pending_;
};

}  // namespace caption::testing

#pragma once
// Where caption-sim meets the station: the master side of a pseudo-terminal, or a loopback TCP
// port that a station opens as tcp://127.0.0.1:PORT (raw mode, as an Ethernet-to-serial server
// in raw mode would offer it).

#include <QByteArray>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "link/pseudo_terminal.h"

namespace caption::sim {

class SimEndpoint {
 public:
  virtual ~SimEndpoint() = default;
  // What the station opens: the terminal's path or the tcp:// name.
  virtual QString address() const = 0;
  // Waits up to `timeoutMs` for bytes from the station; true as soon as some wait.
  virtual bool waitReadable(int timeoutMs) = 0;
  virtual QByteArray readAvailable() = 0;
  // Sends to the station: how many bytes were taken, -1 when closed.
  virtual qint64 write(const QByteArray& bytes) = 0;
  // The rate the line runs at, bits per second.
  virtual qint32 baudRate() const = 0;
  // Cuts the line: the station's port fails.
  virtual void close() = 0;
  // Counts the stations that took the line one after another (a network endpoint: each
  // connection); when it changes, what the one before left half sent must be forgotten.
  virtual int session() const { return 0; }
};

class PtyEndpoint final : public SimEndpoint {
 public:
  // False with `error` set when the system gives no pseudo-terminal.
  bool open(QString& error);
  QString address() const override { return pty_.slavePath(); }
  bool waitReadable(int timeoutMs) override { return pty_.waitReadable(timeoutMs); }
  QByteArray readAvailable() override { return pty_.readAvailable(); }
  qint64 write(const QByteArray& bytes) override { return pty_.write(bytes); }
  qint32 baudRate() const override { return pty_.baudRate(); }  // as the station set it
  void close() override { pty_.close(); }

 private:
  PseudoTerminal pty_;
};

// One station at a time on 127.0.0.1, one after another. A second station that connects while
// one is on the line is told that the line is busy (kBusyText) and closed, as an
// Ethernet-to-serial server refuses a second client; once the first one goes, the next is
// served. The line rate is fixed: a raw server cannot be told another one.
class TcpEndpoint final : public SimEndpoint {
 public:
  explicit TcpEndpoint(qint32 lineRate) : rate_(lineRate) {}
  // Listens on 127.0.0.1:`port` (0: any free port); false with `error` set on failure.
  bool listen(quint16 port, QString& error);
  QString address() const override;
  bool waitReadable(int timeoutMs) override;
  QByteArray readAvailable() override;
  qint64 write(const QByteArray& bytes) override;
  qint32 baudRate() const override { return rate_; }
  void close() override;
  int session() const override { return session_; }

  static constexpr const char* kBusyText = "caption-sim: line busy, another station is connected\r\n";

 private:
  void takePending();
  void dropGoneClient();

  QTcpServer server_;
  std::unique_ptr<QTcpSocket> client_;
  qint32 rate_;
  int session_ = 0;
};

}  // namespace caption::sim

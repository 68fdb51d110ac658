#pragma once
// What the HTTP server's own parser does not limit: the size of a request. Each connection's
// bytes are looked at before the server reads them; a request whose declared body is larger than
// the limit, whose header block is over 16 KiB, or which sends a chunked body, is answered at
// once (413, 431 or 411) and the connection closed, before the body is buffered. A client that
// asks "Expect: 100-continue" gets its "100 Continue" here once its size is known to fit.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslServer>
#include <QTcpServer>
#include <functional>

class QTcpSocket;

namespace caption::service {

class ConnectionGuard final : public QObject {
  Q_OBJECT
 public:
  explicit ConnectionGuard(qint64 maxBody, QObject* parent = nullptr) : QObject(parent), maxBody_(maxBody) {}
  // Watches `socket` from now on; call before the server connects its own reader.
  void attach(QTcpSocket* socket);
  // The header block ended and its request is being handled: the next bytes start a new one.
  static constexpr qsizetype kMaxHeaderBytes = 16 * 1024;

  // Called with the status when a request is refused here (for the log).
  std::function<void(int status, const QString& peer)> onRefused;

 private:
  struct State {
    QByteArray head;        // the header block so far
    qint64 bodyLeft = 0;    // bytes of the current body still to come
  };
  void look(QTcpSocket* socket);
  void refuse(QTcpSocket* socket, int status, const QByteArray& reason);

  qint64 maxBody_;
  QHash<QTcpSocket*, State> states_;
};

// A listening server whose connections the guard watches.
class GuardedTcpServer final : public QTcpServer {
 public:
  GuardedTcpServer(ConnectionGuard& guard, QObject* parent = nullptr) : QTcpServer(parent), guard_(guard) {}
  QTcpSocket* nextPendingConnection() override;

 private:
  ConnectionGuard& guard_;
};

class GuardedSslServer final : public QSslServer {
 public:
  GuardedSslServer(ConnectionGuard& guard, QObject* parent = nullptr) : QSslServer(parent), guard_(guard) {}
  QTcpSocket* nextPendingConnection() override;

 private:
  ConnectionGuard& guard_;
};

}  // namespace caption::service

/*
 * Watches the bytes of each incoming connection ahead of the HTTP server and refuses requests
 * whose headers or declared body are too large or cannot be measured. The two server classes
 * attach every socket as they hand it out, which puts this guard's readyRead handler before the
 * server's. look only peeks, so the server still reads the same bytes, and a per-socket state
 * carries the position in the stream from one arrival to the next.
 */
#include "service/connection_guard.h"

#include <QTcpSocket>

namespace caption::service {

void ConnectionGuard::attach(QTcpSocket* socket) {
  states_.insert(socket, State{});
  connect(socket, &QTcpSocket::readyRead, this, [this, socket] { look(socket); });
  // Drops the state with the socket, so a later socket at the same address does not inherit it.
  connect(socket, &QObject::destroyed, this, [this, socket] { states_.remove(socket); });
}

namespace {

// The value of header `name` (lower case) in a header block, or empty.
QByteArray headerValue(const QByteArray& head, const QByteArray& name) {
  // The first line with the name wins; the lines still end in CR, which trimmed removes.
  for (const QByteArray& line : head.split('\n')) {
    const qsizetype colon = line.indexOf(':');
    if (colon <= 0) continue;
    if (line.left(colon).trimmed().toLower() == name) return line.mid(colon + 1).trimmed();
  }
  return {};
}

}  // namespace

void ConnectionGuard::look(QTcpSocket* socket) {
  auto it = states_.find(socket);
  if (it == states_.end()) return;
  // What arrived since the last look (the server reads everything on each readyRead, after us).
  QByteArray fresh = socket->peek(socket->bytesAvailable());
  qsizetype at = 0;
  while (at < fresh.size()) {
    State& s = *it;
    // Body bytes are only counted. Once none are left, the next byte starts a new header block, so
    // several requests on one connection are followed.
    if (s.bodyLeft > 0) {
      const qint64 take = qMin<qint64>(s.bodyLeft, fresh.size() - at);
      s.bodyLeft -= take;
      at += take;
      continue;
    }
    // Inside a header block: up to its blank line.
    const qsizetype before = s.head.size();
    s.head.append(fresh.constData() + at, fresh.size() - at);
    const qsizetype end = s.head.indexOf("\r\n\r\n");
    if (end < 0) {
      if (s.head.size() > kMaxHeaderBytes) return refuse(socket, 431, "Request Header Fields Too Large");
      return;
    }
    if (end + 4 > kMaxHeaderBytes) return refuse(socket, 431, "Request Header Fields Too Large");
    const QByteArray head = s.head.left(end);
    // Advances only by the part of the block that came in this time: with 10 bytes kept from
    // before and the blank line at 30, 34 - 10 = 24.
    at += end + 4 - before;
    s.head.clear();
    // Bodies are followed by Content-Length alone, so another transfer coding is refused.
    if (!headerValue(head, "transfer-encoding").isEmpty()) return refuse(socket, 411, "Length Required");
    const QByteArray length = headerValue(head, "content-length");
    qint64 body = 0;
    if (!length.isEmpty()) {
      bool ok = false;
      body = length.toLongLong(&ok);
      if (!ok || body < 0) return refuse(socket, 400, "Bad Request");
    }
    if (body > maxBody_) return refuse(socket, 413, "Payload Too Large");
    // Sent after the size check, so a client is not invited to send a body that is too large.
    if (headerValue(head, "expect").toLower() == "100-continue") socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    s.bodyLeft = body;
  }
}

// The state goes first, which ends the caller's reference to it; look therefore returns straight
// after this call. Disconnecting stops further looks at the socket.
void ConnectionGuard::refuse(QTcpSocket* socket, int status, const QByteArray& reason) {
  states_.remove(socket);
  disconnect(socket, nullptr, this, nullptr);
  // What waits is dropped unread, so that the server never parses it.
  socket->readAll();
  const QByteArray body = "{\"code\":\"" +
                          QByteArray(status == 413 ? "too_large" : status == 431 ? "headers_too_large"
                                                     : status == 411 ? "length_required" : "bad_request") +
                          "\",\"message\":\"" +
                          QString(status == 413 ? QStringLiteral("请求内容过大") : QStringLiteral("请求格式有误")).toUtf8() +
                          "\"}";
  socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                "\r\nContent-Type: application/json; charset=utf-8\r\nConnection: close\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\n\r\n" + body);
  // Closes once the written answer has gone out.
  socket->disconnectFromHost();
  if (onRefused) onRefused(status, socket->peerAddress().toString());
}

QTcpSocket* GuardedTcpServer::nextPendingConnection() {
  QTcpSocket* socket = QTcpServer::nextPendingConnection();
  if (socket != nullptr) guard_.attach(socket);
  return socket;
}

QTcpSocket* GuardedSslServer::nextPendingConnection() {
  QTcpSocket* socket = QSslServer::nextPendingConnection();
  if (socket != nullptr) guard_.attach(socket);
  return socket;
}

}  // namespace caption::service

#include "tools/sim_endpoint.h"

#include <QElapsedTimer>
#include <QHostAddress>

namespace caption::sim {

bool PtyEndpoint::open(QString& error) {
  if (pty_.open()) return true;
  error = pty_.errorString();
  return false;
}

bool TcpEndpoint::listen(quint16 port, QString& error) {
  if (server_.listen(QHostAddress::LocalHost, port)) return true;
  error = server_.errorString();
  return false;
}

QString TcpEndpoint::address() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(server_.serverPort()); }

void TcpEndpoint::dropGoneClient() {
  if (client_ && client_->state() != QAbstractSocket::ConnectedState && client_->bytesAvailable() == 0) client_.reset();
}

void TcpEndpoint::takePending() {
  dropGoneClient();
  server_.waitForNewConnection(0);  // without an event loop the server accepts only when asked
  while (server_.hasPendingConnections()) {
    std::unique_ptr<QTcpSocket> next(server_.nextPendingConnection());
    if (!next) return;
    next->setParent(nullptr);
    // A station that went without a word may still look connected: a look at its socket
    // tells (a hang-up is read as the end of its stream).
    if (client_) {
      client_->waitForReadyRead(0);
      dropGoneClient();
    }
    if (client_) {
      next->write(kBusyText);
      next->waitForBytesWritten(200);
      next->disconnectFromHost();
      if (next->state() != QAbstractSocket::UnconnectedState) next->waitForDisconnected(200);
      continue;
    }
    client_ = std::move(next);
    client_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    ++session_;
  }
}

bool TcpEndpoint::waitReadable(int timeoutMs) {
  if (!server_.isListening() && !client_) return false;
  takePending();
  if (!client_) {
    if (server_.waitForNewConnection(timeoutMs)) takePending();
    return client_ && client_->bytesAvailable() > 0;
  }
  if (client_->bytesAvailable() > 0) return true;
  if (client_->waitForReadyRead(timeoutMs)) return true;
  dropGoneClient();  // the station hung up
  return false;
}

QByteArray TcpEndpoint::readAvailable() { return client_ ? client_->readAll() : QByteArray(); }

qint64 TcpEndpoint::write(const QByteArray& bytes) {
  if (!server_.isListening() && !client_) return -1;
  if (!client_) return bytes.size();  // nobody on the line: the bytes go nowhere
  const qint64 n = client_->write(bytes);
  QElapsedTimer since;
  since.start();
  while (client_->bytesToWrite() > 0 && since.elapsed() < 2000) client_->waitForBytesWritten(20);
  return n;
}

void TcpEndpoint::close() {
  if (client_) client_->abort();
  client_.reset();
  server_.close();
}

}  // namespace caption::sim

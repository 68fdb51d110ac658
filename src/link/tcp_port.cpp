#include "link/tcp_port.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QHostAddress>

#include "link/host_lookup.h"
#include "link/link_errors.h"
#include "link/port_os.h"

namespace caption {

namespace {

int connectErrorNumber(QAbstractSocket::SocketError error) {
  switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
      return kConnectionRefused;
    case QAbstractSocket::HostNotFoundError:
      return kHostNotFound;
    default:  // timeout, no route, anything else: the server did not answer
      return kConnectTimeout;
  }
}


// Text a server sends before it hangs up ("Port already in use"): printable ASCII only, on one
// line, at most 200 characters; anything else is not a message.
QString refusalText(const QByteArray& bytes) {
  QByteArray text = bytes.trimmed();
  if (text.isEmpty()) return {};
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    else if (u < 0x20 || u > 0x7E) return {};
  }
  return QString::fromLatin1(text.simplified().right(200));
}

}  // namespace

TcpPort::TcpPort() = default;

TcpPort::~TcpPort() { close(); }

void TcpPort::setPortName(const QString& name) {
  if (name != name_) {
    rateRefused_ = false;
    remarked_ = false;
  }
  name_ = name;
  address_ = parseNetworkAddress(name);
}

void TcpPort::setBaudRate(qint32 rate) {
  baud_ = rate;
  if (!open_ || fault_ != kLinkOk || rate <= 0 || !telnetMode()) return;
  sendSettings();
}

QString TcpPort::entry() const { return name_; }

void TcpPort::addRemark(const QString& text) {
  rateRefused_ = true;
  if (remarked_) return;
  remarked_ = true;
  remark_ = text;
}

QString TcpPort::takeRemark() {
  QString out;
  out.swap(remark_);
  return out;
}

void TcpPort::checkConfirmedRate() {
  const std::optional<quint32> confirmed = telnet_.serverBaudRate();
  if (!confirmed || *confirmed == static_cast<quint32>(baud_)) return;
  addRemark(QStringLiteral("网络串口%1的服务器确认的波特率是%2BPS，而要求的是%3BPS。本站不再通过它修改波特率，"
                           "线路按服务器自己的设置通信。")
                .arg(entry())
                .arg(*confirmed)
                .arg(baud_));
}

int TcpPort::connectSocket(const NetworkAddress& address) {
  const int timeoutMs = address.connectTimeoutMs > 0 ? address.connectTimeoutMs : defaultConnectMs_;
  QElapsedTimer since;
  since.start();
  // Qt's own lookup inside waitForConnected is not bounded by its timeout; this one is.
  const HostLookupResult found = lookUpHost(address.host, timeoutMs);
  if (found.error != kLinkOk) return found.error;
  const int left = static_cast<int>(std::max<qint64>(1, timeoutMs - since.elapsed()));
  socket_.connectToHost(found.address, address.port);
  if (!socket_.waitForConnected(left)) {
    const int number = connectErrorNumber(socket_.error());
    socket_.abort();
    return number;
  }
  socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
  return kLinkOk;
}

int TcpPort::open() {
  if (open_) return kInvalidWhileOpen;
  serverText_.clear();  // before any refusal: a former server's words are not this open's
  if (!address_) return kNoSuchPort;
  if (baud_ <= 0) return kBaudUnsupported;
  socket_.abort();
  telnet_ = telnet::Session();
  input_.clear();
  recent_.clear();
  if (const int error = connectSocket(*address_); error != kLinkOk) return error;
  open_ = true;
  fault_ = kLinkOk;
  if (telnetMode()) {
    sendRaw(telnet_.opening());
    waitUntil([this] { return telnet_.comPortAgreed().has_value(); }, kReplyWaitMs);
    if (fault_ == kLinkOk && !telnet_.heardCommand()) {
      // Not a telnet server: its answers (if any) were data. Nothing more goes to it.
      socket_.abort();
      open_ = false;
      return kNotRfc2217;
    }
    if (fault_ == kLinkOk && telnet_.comPortAgreed() != true)
      addRemark(QStringLiteral("网络串口%1的服务器不接受 COM-PORT 选项 (RFC 2217)，本站无法修改它的波特率，"
                               "线路按服务器自己的设置通信。")
                    .arg(entry()));
    sendSettings();
  }
  discardInput();
  if (fault_ != kLinkOk) {  // the server hung up at once (a busy port, a refused client)
    const int number = fault_;
    close();
    return number;
  }
  return kLinkOk;
}

void TcpPort::sendSettings() {
  if (telnet_.comPortAgreed() != true) return;  // the server does not take line settings
  const int repliesBefore = telnet_.comPortReplies();
  sendRaw(telnet::lineSettings(static_cast<quint32>(baud_)));
  // The server answers each of the four commands; the data that follows must go at the new rate.
  waitUntil([&] { return telnet_.comPortReplies() >= repliesBefore + 4; }, kReplyWaitMs);
  if (telnet_.comPortReplies() > repliesBefore) checkConfirmedRate();
}

void TcpPort::close() {
  if (!open_) return;
  if (fault_ == kLinkOk) {
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (bytesToWrite() > 0 && fault_ == kLinkOk && sinceProgress.elapsed() < kDrainStallMs) {
      const qint64 before = bytesToWrite();
      socket_.waitForBytesWritten(10);
      if (bytesToWrite() < before) sinceProgress.restart();
    }
    socket_.disconnectFromHost();
    if (socket_.state() != QAbstractSocket::UnconnectedState) socket_.waitForDisconnected(100);
  }
  socket_.abort();
  input_.clear();
  open_ = false;
  fault_ = kLinkOk;
}

void TcpPort::sendRaw(const QByteArray& wire) {
  if (!open_ || fault_ != kLinkOk || wire.isEmpty()) return;
  if (socket_.write(wire) != wire.size()) {
    fault_ = kConnectionClosed;
    return;
  }
  socket_.flush();  // into the system at once: one segment per write
  noteState();
}

int TcpPort::write(const QByteArray& bytes) {
  if (!open_) return kWriteToClosedPort;
  if (fault_ != kLinkOk) return fault_;
  sendRaw(telnetMode() ? telnet::escapeData(bytes) : bytes);
  return fault_;
}

qint64 TcpPort::bytesToWrite() {
  if (!open_ || fault_ != kLinkOk) return 0;
  if (socket_.bytesToWrite() > 0) socket_.flush();
  noteState();
  if (fault_ != kLinkOk) return 0;
  return socket_.bytesToWrite() + port_os::osOutputQueued(socket_.socketDescriptor());
}

qint64 TcpPort::bytesAvailable() {
  if (!open_ || fault_ != kLinkOk) return 0;
  pull();
  return fault_ == kLinkOk ? input_.size() : 0;
}

QByteArray TcpPort::takeAll() {
  if (!open_ || fault_ != kLinkOk) return {};
  if (input_.isEmpty()) pull();
  QByteArray out;
  out.swap(input_);
  return fault_ == kLinkOk ? out : QByteArray();
}

void TcpPort::discardInput() {
  if (!open_ || fault_ != kLinkOk) return;
  if (telnetMode() && telnet_.comPortAgreed() != false) sendRaw(telnet::purgeData(telnet::kPurgeReceive));
  pull();
  input_.clear();
}

// Reads what the system holds (waiting up to `waitMs` for the first bytes); telnet commands are
// answered on the spot and only data is kept.
// At most kPullLimit bytes per call, so that a server that never stops cannot hold the caller.
void TcpPort::pull(int waitMs) {
  if (socket_.bytesAvailable() == 0) socket_.waitForReadyRead(waitMs);
  qint64 taken = 0;
  while (socket_.bytesAvailable() > 0 && taken < kPullLimit) {
    const QByteArray wire = socket_.read(kPullLimit - taken);
    taken += wire.size();
    const QByteArray data = telnetMode() ? telnet_.feed(wire) : wire;
    if (telnetMode()) sendRaw(telnet_.takeAnswers());
    input_ += data;
    recent_ = (recent_ + data).right(256);
    if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(0)) break;
  }
  noteState();
}

void TcpPort::waitUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer since;
  since.start();
  while (fault_ == kLinkOk && !done()) {
    const qint64 left = ms - since.elapsed();
    if (left <= 0) return;
    pull(static_cast<int>(std::min<qint64>(left, 20)));
  }
}

void TcpPort::noteState() {
  if (fault_ != kLinkOk || socket_.state() == QAbstractSocket::ConnectedState) return;
  fault_ = kConnectionClosed;
  // What the server said last, before it hung up, is its reason.
  QByteArray rest = socket_.read(kPullLimit);
  if (telnetMode()) rest = telnet_.feed(rest);
  serverText_ = refusalText(recent_ + rest);
}

}  // namespace caption

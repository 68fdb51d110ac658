#pragma once
// A line through an Ethernet-to-serial server (network_address.h): tcp:// in raw mode, or
// rfc2217:// where the line settings travel as telnet COM-PORT commands (telnet_codec.h).
//
// Writes go out at once, one TCP segment per write (no Nagle delay), so the link's paced pieces
// keep their sizes and pauses on the wire. Reads and counts behave as on a serial port.
// In raw mode a rate change cannot reach the server: the server's own setting decides. In
// rfc2217 mode open() sends rate, 8 data bits, no parity and 1 stop bit, every rate change
// sends them again, and discardInput() asks the server to purge its receive buffer.
//
// Needs a QCoreApplication; works without an event loop; one thread.
//
// Errors as link numbers:
//   open():  8002 a malformed name, 8007 a rate of 0 or less, 8000 already open,
//            8102 connection refused, 8103 host not found, 8104 no answer within the connect
//            timeout (a name lookup counts against it too).
//   write(): 8018 the port is not open.
//   The server closing the connection (or the connection breaking) sets fault() to 8105; from
//   then on write() returns 8105, the counts are 0, until close(). The next open() connects anew.
//   Text the server sent just before it closed (its refusal) is kept as faultDetail().
//   In rfc2217 mode open() fails with 8108 when the server answers nothing of the telnet
//   opening within kReplyWaitMs: nothing more is sent to it.
// The server's answers are checked: a server that refuses the COM-PORT option (or never answers
// it) or confirms a rate other than the one asked makes the line raw for rate changes
// (changesRate() false), said once through takeRemark().
// A flood from the server never holds a call: each reads at most kPullLimit bytes.
// No call blocks longer than its timeout: open() the connect timeout plus kReplyWaitMs for the
// server's answer to the settings, a rate change kReplyWaitMs, close() kDrainStallMs.

#include <QTcpSocket>
#include <functional>
#include <optional>

#include "link/network_address.h"
#include "link/serial_port.h"
#include "link/telnet_codec.h"

namespace caption {

class TcpPort final : public SerialPort {
 public:
  TcpPort();
  ~TcpPort() override;
  TcpPort(const TcpPort&) = delete;
  TcpPort& operator=(const TcpPort&) = delete;

  void setPortName(const QString& name) override;
  QString portName() const override { return name_; }
  void setBaudRate(qint32 rate) override;
  qint32 baudRate() const override { return baud_; }
  // The connect timeout of names without their own "?connect-timeout=", in milliseconds.
  void setConnectTimeoutMs(int ms) override { defaultConnectMs_ = ms; }

  int open() override;
  void close() override;
  bool isOpen() const override { return open_; }
  int write(const QByteArray& bytes) override;
  qint64 bytesToWrite() override;
  qint64 bytesAvailable() override;
  QByteArray takeAll() override;
  void discardInput() override;
  int fault() const override { return open_ ? fault_ : 0; }
  bool changesRate() const override { return telnetMode() && !rateRefused_; }
  bool changesRateWhileOpen() const override { return changesRate(); }
  QString takeRemark() override;
  QString faultDetail() const override { return serverText_; }

  // The connection's socket while open (-1 otherwise), for checks of its options.
  qintptr socketDescriptor() const { return socket_.socketDescriptor(); }
  // The rate the server last confirmed in rfc2217 mode (std::nullopt: raw, or no answer yet).
  std::optional<quint32> serverBaudRate() const { return telnet_.serverBaudRate(); }

  // Longest wait for the server's answer to a settings change, in milliseconds.
  static constexpr int kReplyWaitMs = 1000;
  // Longest time close() waits for queued bytes that make no progress, in milliseconds.
  static constexpr int kDrainStallMs = 1000;
  // Most bytes one call takes from the connection.
  static constexpr qint64 kPullLimit = 64 * 1024;

 private:
  int connectSocket(const NetworkAddress& address);
  bool telnetMode() const { return address_ && address_->mode == NetworkMode::Rfc2217; }
  void sendRaw(const QByteArray& wire);
  void sendSettings();
  void pull(int waitMs = 0);
  void waitUntil(const std::function<bool()>& done, int ms);
  void noteState();
  void checkConfirmedRate();
  void addRemark(const QString& text);
  QString entry() const;

  QTcpSocket socket_;
  QString name_;
  std::optional<NetworkAddress> address_;
  telnet::Session telnet_;
  QByteArray input_;
  qint32 baud_ = 115200;
  int defaultConnectMs_ = kDefaultConnectTimeoutMs;
  bool open_ = false;
  int fault_ = 0;
  bool rateRefused_ = false;  // for this name: rate changes do not reach the line
  bool remarked_ = false;     // the remark about it was made
  QString remark_;
  QByteArray recent_;         // the last data bytes received, for a refusal text
  QString serverText_;
};

}  // namespace caption

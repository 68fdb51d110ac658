#pragma once
// The telnet side of a line opened through an Ethernet-to-serial server with the COM-PORT
// option: pure byte handling, no socket. The port writes what this builds and feeds it what the
// server sends.
//
// Data: 0xFF travels doubled (IAC IAC) both ways. Negotiation: this side offers and accepts
// BINARY and SUPPRESS-GO-AHEAD both ways and offers COM-PORT-OPTION; every other option the
// server proposes is refused. An answer is sent only when an option's state changes, so two
// sides that both propose cannot loop.

#include <QByteArray>
#include <array>
#include <optional>

namespace caption::telnet {

inline constexpr quint8 kIac = 255;
inline constexpr quint8 kDont = 254;
inline constexpr quint8 kDo = 253;
inline constexpr quint8 kWont = 252;
inline constexpr quint8 kWill = 251;
inline constexpr quint8 kSb = 250;
inline constexpr quint8 kSe = 240;

inline constexpr quint8 kOptBinary = 0;
inline constexpr quint8 kOptSuppressGoAhead = 3;
inline constexpr quint8 kOptComPort = 44;

// COM-PORT-OPTION commands from the client; the server answers with the number plus 100.
inline constexpr quint8 kSetBaudRate = 1;
inline constexpr quint8 kSetDataSize = 2;
inline constexpr quint8 kSetParity = 3;
inline constexpr quint8 kSetStopSize = 4;
inline constexpr quint8 kPurgeData = 12;
inline constexpr quint8 kServerOffset = 100;

inline constexpr quint8 kParityNone = 1;
inline constexpr quint8 kStopOne = 1;
inline constexpr quint8 kPurgeReceive = 1;   // the server's buffer of bytes from the device
inline constexpr quint8 kPurgeTransmit = 2;  // the server's buffer of bytes for the device
inline constexpr quint8 kPurgeBoth = 3;

// Data for the wire: every 0xFF doubled.
QByteArray escapeData(const QByteArray& data);

// IAC SB COM-PORT-OPTION `command` `value` IAC SE, with 0xFF in the value doubled.
QByteArray comPortCommand(quint8 command, const QByteArray& value);
// SET-BAUDRATE with the rate as four bytes, high byte first.
QByteArray setBaudRate(quint32 rate);
QByteArray setDataSize(quint8 bits);
QByteArray setParity(quint8 parity);
QByteArray setStopSize(quint8 stopBits);
QByteArray purgeData(quint8 which);
// The settings this station always uses at `rate`: rate, 8 data bits, no parity, 1 stop bit.
QByteArray lineSettings(quint32 rate);

// The receive side and the option states of one connection.
class Session {
 public:
  // What this side sends first: WILL and DO BINARY, WILL and DO SUPPRESS-GO-AHEAD, WILL
  // COM-PORT-OPTION (each marked as asked, so the server's agreement is not answered again).
  QByteArray opening();

  // Takes bytes from the server (any split: a sequence may continue in the next call) and
  // returns the data among them, unescaped. Answers to the server's negotiation collect in
  // takeAnswers(); COM-PORT replies are remembered (serverBaudRate(), comPortReplies()).
  QByteArray feed(const QByteArray& bytes);
  // The negotiation answers due to the server since the last call.
  QByteArray takeAnswers();

  // Whether the server agreed to the COM-PORT option (DO COM-PORT-OPTION), refused it (DONT),
  // or has not answered yet (std::nullopt).
  std::optional<bool> comPortAgreed() const { return comPortAgreed_; }
  // The rate of the server's last SET-BAUDRATE reply, if any came.
  std::optional<quint32> serverBaudRate() const { return serverBaud_; }
  // How many COM-PORT replies (of any command) came so far.
  int comPortReplies() const { return comPortReplies_; }
  // Whether the server sent any telnet command (negotiation or subnegotiation) so far.
  bool heardCommand() const { return heardCommand_; }

  // The longest subnegotiation kept; the bytes of a longer one are dropped up to its end.
  static constexpr int kMaxSubnegotiation = 64;
  // The most answers that wait for takeAnswers(); a server that floods its proposals gets no
  // more until they were taken.
  static constexpr int kMaxPendingAnswers = 3 * 64;

 private:
  enum class State { Data, Iac, Verb, Sub, SubIac };
  void onVerb(quint8 verb, quint8 option);
  void onSubnegotiation();
  void keepSub(char ch);
  void answer(quint8 verb, quint8 option);

  State state_ = State::Data;
  quint8 verb_ = 0;
  QByteArray sub_;
  QByteArray answers_;
  std::array<bool, 256> himOn_{};     // the server performs the option
  std::array<bool, 256> usOn_{};      // this side performs the option
  std::array<bool, 256> askedDo_{};   // DO sent, answer pending
  std::array<bool, 256> askedWill_{}; // WILL sent, answer pending
  std::optional<bool> comPortAgreed_;
  std::optional<quint32> serverBaud_;
  int comPortReplies_ = 0;
  bool heardCommand_ = false;
  bool subTooLong_ = false;
};

}  // namespace caption::telnet

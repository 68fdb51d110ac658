/*
 * Builds telnet COM-PORT commands and separates a server's byte stream into plain data and telnet
 * commands. The parser state lives in the Session, so a command may be split across feed() calls.
 * feed() returns the data and queues replies, which the caller fetches with takeAnswers() and
 * sends. opening() records what it asked for, so that the server's agreement is not answered again
 * and the two sides cannot acknowledge each other forever.
 */
#include "link/telnet_codec.h"

namespace caption::telnet {

namespace {

// Options this side performs and lets the server perform.
bool weAccept(quint8 option) {
  return option == kOptBinary || option == kOptSuppressGoAhead || option == kOptComPort;
}
// COM-PORT is absent because this side performs it; a server that offers it with WILL gets DONT.
bool serverMay(quint8 option) { return option == kOptBinary || option == kOptSuppressGoAhead; }

QByteArray verb(quint8 v, quint8 option) {
  QByteArray b;
  b.append(char(kIac)).append(char(v)).append(char(option));
  return b;
}

}  // namespace

QByteArray escapeData(const QByteArray& data) {
  QByteArray out;
  out.reserve(data.size() + data.count(char(kIac)));
  for (const char c : data) {
    out.append(c);
    if (quint8(c) == kIac) out.append(c);
  }
  return out;
}

QByteArray comPortCommand(quint8 command, const QByteArray& value) {
  QByteArray out;
  out.append(char(kIac)).append(char(kSb)).append(char(kOptComPort)).append(char(command));
  // The value is escaped too, since a parameter byte may equal IAC: rate 255 goes out as 00 00 00
  // FF FF.
  out.append(escapeData(value));
  out.append(char(kIac)).append(char(kSe));
  return out;
}

QByteArray setBaudRate(quint32 rate) {
  QByteArray value;
  // Most significant byte first: 9600 becomes 00 00 25 80.
  for (int shift = 24; shift >= 0; shift -= 8) value.append(char((rate >> shift) & 0xFF));
  return comPortCommand(kSetBaudRate, value);
}

QByteArray setDataSize(quint8 bits) { return comPortCommand(kSetDataSize, QByteArray(1, char(bits))); }
QByteArray setParity(quint8 parity) { return comPortCommand(kSetParity, QByteArray(1, char(parity))); }
QByteArray setStopSize(quint8 stopBits) { return comPortCommand(kSetStopSize, QByteArray(1, char(stopBits))); }
QByteArray purgeData(quint8 which) { return comPortCommand(kPurgeData, QByteArray(1, char(which))); }

QByteArray lineSettings(quint32 rate) {
  // TcpPort::sendSettings() waits for four replies, one for each command here, so the two must
  // change together.
  return setBaudRate(rate) + setDataSize(8) + setParity(kParityNone) + setStopSize(kStopOne);
}

QByteArray Session::opening() {
  QByteArray out;
  for (const quint8 option : {kOptBinary, kOptSuppressGoAhead}) {
    out += verb(kWill, option) + verb(kDo, option);
    askedWill_[option] = true;
    askedDo_[option] = true;
  }
  out += verb(kWill, kOptComPort);
  askedWill_[kOptComPort] = true;
  return out;
}

QByteArray Session::takeAnswers() {
  QByteArray out;
  out.swap(answers_);
  return out;
}

void Session::answer(quint8 v, quint8 option) {
  // Bounds what a server can pile up between takeAnswers() calls; once the limit is reached,
  // further answers are dropped.
  if (answers_.size() < kMaxPendingAnswers) answers_ += verb(v, option);
}

QByteArray Session::feed(const QByteArray& bytes) {
  QByteArray data;
  for (const char ch : bytes) {
    const quint8 c = quint8(ch);
    switch (state_) {
      case State::Data:
        if (c == kIac)
          state_ = State::Iac;
        else
          data.append(ch);
        break;
      case State::Iac:
        // Must be tested before the range check below, because IAC (255) is also above WILL (251).
        if (c == kIac) {
          data.append(ch);
          state_ = State::Data;
        } else if (c >= kWill) {  // WILL, WONT, DO, DONT: the option follows
          verb_ = c;
          state_ = State::Verb;
        } else if (c == kSb) {
          sub_.clear();
          subTooLong_ = false;
          state_ = State::Sub;
        } else {
          state_ = State::Data;  // NOP, GA and the other one-byte commands carry nothing here
        }
        break;
      case State::Verb:
        heardCommand_ = true;
        onVerb(verb_, c);
        state_ = State::Data;
        break;
      case State::Sub:
        if (c == kIac)
          state_ = State::SubIac;
        else
          keepSub(ch);
        break;
      case State::SubIac:
        if (c == kIac) {
          keepSub(ch);
          state_ = State::Sub;
        } else if (c == kSe) {
          heardCommand_ = true;
          // An overlong subnegotiation is read to its end but not interpreted, since its stored
          // bytes are cut short.
          if (!subTooLong_) onSubnegotiation();
          state_ = State::Data;
        } else {
          // A broken subnegotiation: drop it and read on as data.
          state_ = State::Data;
        }
        break;
    }
  }
  return data;
}

void Session::keepSub(char ch) {
  if (sub_.size() < kMaxSubnegotiation) sub_.append(ch);
  else subTooLong_ = true;
}

void Session::onVerb(quint8 v, quint8 option) {
  switch (v) {
    case kWill:
      if (himOn_[option]) break;
      if (serverMay(option)) {
        himOn_[option] = true;
        // Without an earlier DO from us this WILL is a request and needs an answer; otherwise it
        // is the reply to ours.
        if (!askedDo_[option]) answer(kDo, option);
      } else if (!askedDo_[option]) {
        answer(kDont, option);
      }
      askedDo_[option] = false;
      break;
    case kWont:
      if (himOn_[option]) answer(kDont, option);  // a refusal of our DO needs no answer
      himOn_[option] = false;
      askedDo_[option] = false;
      break;
    case kDo:
      // Noted before the early exit below, so a repeated DO still counts; TcpPort::open() waits
      // for this value.
      if (option == kOptComPort) comPortAgreed_ = true;
      if (usOn_[option]) break;
      if (weAccept(option)) {
        usOn_[option] = true;
        if (!askedWill_[option]) answer(kWill, option);
      } else {
        answer(kWont, option);
      }
      askedWill_[option] = false;
      break;
    case kDont:
      if (option == kOptComPort) comPortAgreed_ = false;
      if (usOn_[option]) answer(kWont, option);
      usOn_[option] = false;
      askedWill_[option] = false;
      break;
    default:
      break;
  }
}

void Session::onSubnegotiation() {
  if (sub_.size() < 2 || quint8(sub_[0]) != kOptComPort) return;
  const quint8 command = quint8(sub_[1]);
  if (command < kServerOffset) return;  // only server replies come this way
  // Counts replies of every kind, even one too short to hold a rate, because sendSettings() waits
  // on the count.
  ++comPortReplies_;
  if (command == kServerOffset + kSetBaudRate && sub_.size() >= 6) {
    quint32 rate = 0;
    // Bytes 0 and 1 are option and command, 2 to 5 the rate: 00 01 C2 00 gives 115200.
    for (int i = 2; i < 6; ++i) rate = (rate << 8) | quint8(sub_[i]);
    serverBaud_ = rate;
  }
}

}  // namespace caption::telnet

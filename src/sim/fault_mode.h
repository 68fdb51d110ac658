#pragma once
// Faults a virtual caption machine can be given, to try the station against a line that
// misbehaves. A fault changes only what the device answers (or, for a cut, the whole line):
// the device still acts on every frame it hears.

#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <optional>

namespace caption::sim {

struct Fault {
  enum class Kind {
    None,
    Silent,         // never answers
    Slow,           // answers after `arg` milliseconds
    WrongByte,      // the first reply byte is inverted (XOR 0xFF)
    ExtraByte,      // one byte more (0xEE) after the reply
    Garbage,        // random bytes of the reply's length; the first never equals the true one
    CutAfterBytes,  // the line goes dead after `arg` bytes received in all (caption-sim closes it)
    ShortByOne,     // one byte too few (the last), the line kept open; a one-byte reply becomes none
  };
  Kind kind = Kind::None;
  int arg = 0;  // Slow: milliseconds 0..60000; CutAfterBytes: bytes 0..2^31-1; else unused
};

// What a device puts on the line for one message: the bytes after a pause.
struct Answer {
  int delayMs = 0;  // milliseconds between the end of the message and the first byte
  QByteArray bytes;
  // The second counted part of a two-part reply (0x84, 0x90), sent only after the station has
  // read `bytes`: the station takes a counted reply when exactly that many bytes wait.
  QByteArray rest;
};

// The answer of a device with `fault` whose true reply is `reply`. An empty reply stays
// empty (a fault never makes a device answer a frame that has no reply). `rest` is left
// empty: the line (SimLine) splits a two-part reply afterwards.
Answer applyFault(const Fault& fault, const QByteArray& reply, QRandomGenerator& random);

// A fault as the caption-sim option writes it: "silent", "slow:MS", "wrong", "extra",
// "garbage", "short" or "cut:N". std::nullopt for any other text or an argument out of range.
std::optional<Fault> parseFault(const QString& text);

// The option "ADDRESS:MODE[:ARG]" (address 0..254), e.g. "7:slow:300".
struct DeviceFault {
  quint8 address = 0;
  Fault fault;
};
std::optional<DeviceFault> parseDeviceFault(const QString& text);

}  // namespace caption::sim

/*
 * Turns a device's true reply into what a misbehaving one would send, and reads the option texts
 * that choose the fault. parseDeviceFault() splits off the address and leaves the rest to
 * parseFault(); the resulting Fault is then given to applyFault() along with a reply. Nothing is
 * kept between calls, and the random source belongs to the caller.
 */
#include "sim/fault_mode.h"

#include <QStringList>
#include <limits>

namespace caption::sim {

namespace {

constexpr char kExtraByte = '\xEE';
// Longest pause "slow" accepts, in milliseconds; 60001 is refused, not cut down to the limit.
constexpr int kMaxSlowMs = 60000;

// A whole decimal number in [low, high], or -1.
qint64 numberIn(const QString& text, qint64 low, qint64 high) {
  bool ok = false;
  const qint64 v = text.toLongLong(&ok);
  // -1 can stand for a refusal only while `low` is 0 or more, as it is for the callers here.
  return ok && v >= low && v <= high ? v : -1;
}

}  // namespace

Answer applyFault(const Fault& fault, const QByteArray& reply, QRandomGenerator& random) {
  Answer a{0, reply, {}};
  // Besides keeping a silent frame silent, this guards the cases below that touch the first byte.
  if (reply.isEmpty()) return a;
  switch (fault.kind) {
    case Fault::Kind::Silent:
      a.bytes.clear();
      break;
    case Fault::Kind::Slow:
      a.delayMs = fault.arg;
      break;
    case Fault::Kind::WrongByte:
      // Inverting flips all eight bits, so the byte is certain to differ: 0x41 becomes 0xBE.
      a.bytes[0] = static_cast<char>(a.bytes[0] ^ '\xFF');
      break;
    case Fault::Kind::ExtraByte:
      a.bytes.append(kExtraByte);
      break;
    case Fault::Kind::Garbage:
      for (qsizetype i = 0; i < a.bytes.size(); ++i) a.bytes[i] = static_cast<char>(random.bounded(256));
      // Never the right first byte by chance: a one-byte answer must always be wrong.
      if (a.bytes[0] == reply[0]) a.bytes[0] = static_cast<char>(reply[0] ^ '\x5A');
      break;
    case Fault::Kind::ShortByOne:
      // The whole reply: for a two-part reply the line splits it afterwards, so the byte lost
      // is the last of the second part.
      a.bytes.chop(1);
      break;
    case Fault::Kind::None:
    case Fault::Kind::CutAfterBytes:  // the line handles the cut
      break;
  }
  return a;
}

std::optional<Fault> parseFault(const QString& text) {
  const QStringList parts = text.trimmed().split(QLatin1Char(':'));
  const QString mode = parts.value(0).toLower();
  const bool withArg = parts.size() == 2;
  if (parts.size() > 2) return std::nullopt;
  // A mode given with an argument it does not take, as in "silent:5", skips this block and is
  // refused at the end; "slow" without one is refused inside it.
  if (!withArg) {
    if (mode == QStringLiteral("silent")) return Fault{Fault::Kind::Silent, 0};
    if (mode == QStringLiteral("wrong")) return Fault{Fault::Kind::WrongByte, 0};
    if (mode == QStringLiteral("extra")) return Fault{Fault::Kind::ExtraByte, 0};
    if (mode == QStringLiteral("garbage")) return Fault{Fault::Kind::Garbage, 0};
    if (mode == QStringLiteral("short")) return Fault{Fault::Kind::ShortByOne, 0};
    return std::nullopt;
  }
  if (mode == QStringLiteral("slow")) {
    const qint64 ms = numberIn(parts[1], 0, kMaxSlowMs);
    if (ms >= 0) return Fault{Fault::Kind::Slow, static_cast<int>(ms)};
  } else if (mode == QStringLiteral("cut")) {
    // The upper limit is that of int, so the cast below cannot overflow.
    const qint64 n = numberIn(parts[1], 0, std::numeric_limits<int>::max());
    if (n >= 0) return Fault{Fault::Kind::CutAfterBytes, static_cast<int>(n)};
  }
  return std::nullopt;
}

std::optional<DeviceFault> parseDeviceFault(const QString& text) {
  // Only the first colon separates the address: "7:slow:300" gives address 7 and leaves "slow:300"
  // for parseFault.
  const qsizetype colon = text.indexOf(QLatin1Char(':'));
  if (colon < 0) return std::nullopt;
  const qint64 address = numberIn(text.left(colon).trimmed(), 0, 254);
  const std::optional<Fault> fault = parseFault(text.mid(colon + 1));
  // A bad address shows up as -1 and must be refused before the cast, which would turn it into
  // 255.
  if (address < 0 || !fault) return std::nullopt;
  return DeviceFault{static_cast<quint8>(address), *fault};
}

}  // namespace caption::sim

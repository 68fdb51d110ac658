#include "sim/admin_frames.h"

#include <array>

#include "protocol/frames.h"

namespace caption::sim {

namespace {

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

Layout parts(QList<qsizetype> sizes) { return Layout{true, true, std::move(sizes)}; }
Layout needBytes(const QByteArray& b, qsizetype n) { return b.size() < n ? Layout{} : parts({n}); }

constexpr std::array<qint32, 8> kRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
constexpr std::array<int, 5> kServiceReadLengths = {11, 6, 4096, 4096, 1};
constexpr quint8 kMaxLogoHeightHigh = 2;  // heights up to 560 rows

bool ambiguousKind(quint8 kind) { return kind == 2 || kind == 4; }

}  // namespace

qint32 baudOfIndex(int index) {
  return index >= 0 && index < static_cast<int>(kRates.size()) ? kRates[static_cast<size_t>(index)] : 0;
}

qsizetype firstPartSize(quint8 command) {
  if (command == 0x84) return 3;
  if (command == 0x90) return 4;
  return 0;
}

int serviceReadLength(int kind) {
  return kind >= 0 && kind < static_cast<int>(kServiceReadLengths.size())
             ? kServiceReadLengths[static_cast<size_t>(kind)]
             : -1;
}

Layout adminLayoutOf(const QByteArray& b) {
  if (b.size() < 4) return Layout{};
  switch (at(b, 3)) {
    case 0x84:  // 5A 5B address 84 FE
      return needBytes(b, 5);
    case 0x91:  // 5A 5B FF 91 block, then the 4096 bytes of the block
      return b.size() < 5 ? Layout{} : parts({5, kFontBlockSize});
    case 0x10:  // 5A 5B FF 10 channel 02
    case 0x11:  // 5A 5B FF 11 00 value
    case 0x12:  // 5A 5B FF 12 channel 00
    case 0x16:  // 5A 5B address 16 01 02
    case 0x17:  // 5A 5B FF 17 77 index
    case 0x90:  // 5A 5B address 90 55 09
      return needBytes(b, 6);
    default:
      return Layout{true, false, {}};
  }
}

std::optional<Layout> serviceReadLayout(const QByteArray& b) {
  if (b.size() < 3 || at(b, 2) != kBroadcast) return std::nullopt;
  if (b.size() < 5) return Layout{};
  const quint8 kind = at(b, 4);
  if (serviceReadLength(kind) < 0) return std::nullopt;
  if (!ambiguousKind(kind)) return parts({5});
  if (b.size() == 5) return Layout{};
  if (at(b, 5) > kMaxLogoHeightHigh) return parts({5});
  return std::nullopt;
}

bool isQuietServiceRead(const QByteArray& pending) {
  return pending.size() == 5 && pending.startsWith("\x5A\x5B\xFF\x89") && ambiguousKind(at(pending, 4));
}

bool isServiceRead(const Message& m) { return m.command == 0x89 && m.frame.size() == 5; }

QString describeAdmin(const Message& m) {
  const QString head = QStringLiteral("0x%1").arg(m.command, 2, 16, QLatin1Char('0')).toUpper().replace(
      QStringLiteral("0X"), QStringLiteral("0x"));
  const QString to = QStringLiteral(" to %1").arg(m.address);
  switch (m.command) {
    case 0x84:
      return head + QStringLiteral(" status") + to;
    case 0x90:
      return head + QStringLiteral(" stored subtitle") + to;
    case 0x16:
      return head + QStringLiteral(" presence") + to;
    case 0x10:
      return head + QStringLiteral(" version of channel %1").arg(at(m.frame, 4)) + to;
    case 0x12:
      return head + QStringLiteral(" address of channel %1").arg(at(m.frame, 4)) + to;
    case 0x11:
      return head + QStringLiteral(" address write %1 (channels %2..%3)")
                        .arg(at(m.frame, 5))
                        .arg(at(m.frame, 5) * 4)
                        .arg(at(m.frame, 5) * 4 + 3) +
             to;
    case 0x17:
      return head + QStringLiteral(" baud -> %1 (index %2)").arg(baudOfIndex(at(m.frame, 5))).arg(at(m.frame, 5));
    case 0x91:
      return head + QStringLiteral(" font block %1 (%2 bytes)").arg(at(m.frame, 4)).arg(m.blocks.value(0).size());
    case 0x89:
      if (isServiceRead(m)) return head + QStringLiteral(" service read kind %1").arg(at(m.frame, 4)) + to;
      return {};
    default:
      return {};
  }
}

}  // namespace caption::sim

#include "sim/admin_frames.h"

#include <array>

#include "protocol/frames.h"

namespace caption::sim {

namespace {

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

Layout parts(QList<qsizetype> sizes) { return Layout{true, true, std::move(sizes)}; }
Layout needBytes(const QByteArray& b, qsizetype n) { return b.size() < n ? Layout{} : parts({n}); }

constexpr std::array<int, 5> kServiceReadLengths = {11, 6, 4096, 4096, 1};
constexpr quint8 kMaxLogoHeightHigh = 2;  // heights up to 560 rows

bool ambiguousKind(quint8 kind) { return kind == 2 || kind == 4; }

}  // namespace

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

}  // namespace caption::sim

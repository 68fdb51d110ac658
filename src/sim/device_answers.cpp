#include "sim/device_answers.h"

#include <algorithm>
#include <array>

#include "protocol/bytes.h"
#include "sim/admin_frames.h"

namespace caption::sim {

namespace {

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

void put(QByteArray& b, qsizetype i, int value) { b[i] = static_cast<char>(value & 0xFF); }
void putWord(QByteArray& b, qsizetype i, quint16 value) {
  put(b, i, value >> 8);
  put(b, i + 1, value);
}
// A one-byte field of the block that holds a 16-bit value of the state: kept up to 255.
int clampByte(int value) { return std::clamp(value, 0, 255); }

constexpr int kStatusBlockSize = 39;
constexpr int kMaxAddressValue = 62;  // value × 4 + 3 stays below the broadcast address 255
constexpr quint8 kBaudChangeMark = 0x77;
constexpr quint8 kFontSmallCode = 0x20;  // the stored subtitle's "32 × 32 dots"
constexpr quint8 kFontBigCode = 0x30;    // any other value reads as 48 × 48 dots

// What a machine shows before any 0x20 block reached it: the station's own panel defaults
// (non-stop scrolling, position 85, "⒊字符较暗", "⒋灰透明背景D", bars 25 and 12, speed 11,
// offset 1, pause 30 s).
ScrollParams factoryScrollParams() {
  ScrollParams p;
  p.scrollCount = 24;
  p.verticalPosition = 85;
  p.brightness = 2;
  p.barEffect = 3;
  p.barAbove = 25;
  p.barBelow = 12;
  p.speed = 11;
  p.horizontalOffset = 1;
  p.noVideoSwitch = 7;
  p.pauseSeconds = 30;
  return p;
}

// A `StyleByte` with its background bits moved into the report's table; brightness as sent.
quint8 reportStyleOf(quint8 style) {
  return static_cast<quint8>((style & 0xE0) | reportBackgroundOf(style & 0x1F));
}

// Bytes 21..27 (logo) or 28..34 (static picture): width bytes, height, x, y, style.
// Nothing stored leaves the seven bytes 0.
void putPicture(QByteArray& b, qsizetype from, const StoredPicture& p) {
  if (p.width == 0 && p.height == 0) return;
  put(b, from, p.width / 8);
  putWord(b, from + 1, static_cast<quint16>(p.height));
  put(b, from + 3, clampByte(p.x));  // one byte in the block: offsets above 255 read as 255
  putWord(b, from + 4, p.y);
  put(b, from + 6, reportStyleOf(p.style));
}

// Seconds the power-on static content stays (0 = keeps showing, also when there is none).
quint16 powerOnStaticSeconds(const DeviceState& s) {
  if (s.storedStaticKind == 2) return s.powerOnPicture.seconds;
  if (s.storedStaticKind == 1 && s.staticText.powerOn) return s.staticText.autoCloseSeconds;
  return 0;
}

}  // namespace

quint8 reportBackgroundOf(quint8 panelIndex) {
  // 灰透明 A..D, 黑背景覆盖, 灰背景覆盖, 无背景全透明, 背景白色 (not in the report's table).
  static constexpr std::array<quint8, 8> kReportIndex = {8, 9, 10, 11, 15, 14, 16, 17};
  return panelIndex < kReportIndex.size() ? kReportIndex[panelIndex] : 17;
}

ScrollParams scrollParamsInForce(const DeviceState& state) {
  return state.scrollParamsSet ? state.scrollParams : factoryScrollParams();
}

QByteArray statusBlockOf(const DeviceState& s) {
  const ScrollParams p = scrollParamsInForce(s);
  QByteArray b(kStatusBlockSize, '\0');
  put(b, 0, p.scrollCount + 2);  // the run-count code as the 0x20 block carried it
  putWord(b, 1, p.verticalPosition);
  put(b, 3, p.brightness);
  put(b, 4, reportBackgroundOf(p.barEffect));
  put(b, 5, p.barAbove);
  put(b, 6, p.barBelow);
  put(b, 7, s.displayItemsMask & 3);  // bit 0 scrolling, bit 1 static: 0 none .. 3 both
  put(b, 8, p.speed);
  put(b, 9, clampByte(p.horizontalOffset * 5));  // the report divides by 5; index 52+ reads 51
  put(b, 10, p.videoSource);                     // 10..12 are not shown by the station
  put(b, 11, p.noVideoSwitch);
  putWord(b, 13, p.pauseSeconds);
  putWord(b, 19, powerOnStaticSeconds(s));
  putPicture(b, 21, s.logo.picture);
  putPicture(b, 28, s.picture);
  put(b, 38, s.displayFunction == 8 ? 0 : 1);  // 0: the pause between runs is cancelled
  return b;
}

QByteArray statusReplyOf(const DeviceState& s) {
  QByteArray r;
  appendWord(r, static_cast<quint16>(std::min<qsizetype>(s.scrollCodes.size(), 0xFFFF)));
  r.append(static_cast<char>(s.scrollFont));
  return r + s.scrollCodes.left(0xFFFF) + statusBlockOf(s);
}

QByteArray storedSubtitleReplyOf(const DeviceState& s) {
  QByteArray r;
  if (s.storedStaticKind == 1) {
    r.append('\x01');
    r.append(static_cast<char>(s.staticText.font == 1 ? kFontSmallCode : kFontBigCode));
    appendWord(r, static_cast<quint16>(s.staticCodes.size()));
    return r + s.staticCodes;
  }
  if (s.storedStaticKind == 2) {
    r.append('\x02');
    r.append(static_cast<char>(s.powerOnPicture.width / 8));
    appendWord(r, static_cast<quint16>(s.powerOnPicture.height));
    return r;
  }
  return QByteArray(4, '\0');
}

QByteArray VirtualDevice::answerAdmin(const Message& m) {
  const quint8 field = m.frame.size() > 4 ? at(m.frame, 4) : 0;  // channel, block or marker
  switch (m.command) {
    case 0x16:
      return QByteArray(1, static_cast<char>(address_));
    case 0x84:
      return statusReplyOf(state_);
    case 0x90:
      return storedSubtitleReplyOf(state_);
    case 0x12:
      return field == channel_ ? QByteArray(1, static_cast<char>(address_)) : QByteArray();
    case 0x10:
      return field == channel_ ? QByteArray(1, static_cast<char>(kVirtualVersion)) : QByteArray();
    case 0x11:
      // Values above 62 would reach the broadcast address: the machine keeps its addresses.
      if (at(m.frame, 5) <= kMaxAddressValue) address_ = static_cast<quint8>(at(m.frame, 5) * 4 + channel_);
      return {};
    case 0x17:
      if (field == kBaudChangeMark && baudOfIndex(at(m.frame, 5)) > 0) baud_ = baudOfIndex(at(m.frame, 5));
      return {};
    case 0x91:
      state_.fontBlocks[field] = m.blocks.value(0);
      return channel_ == 0 ? QByteArray(1, '\x55') : QByteArray();  // one acknowledgement per machine
    default:
      return {};
  }
}

QByteArray VirtualDevice::serviceRead(const Message& m) const {
  const int kind = at(m.frame, 4);
  const int length = serviceReadLength(kind);
  if (channel_ != 0 || length < 0) return {};
  QByteArray r(length, '\0');
  for (int i = 0; i < length; ++i) r[i] = static_cast<char>((kind * 16 + i) & 0xFF);  // a counter pattern
  return r;
}

void VirtualDevice::noteStoredStatic(const Message& m) {
  if (!state_.lastContentOk) return;
  if (m.command == 0x23) {
    state_.storedStaticKind = 1;
  } else if (m.command == 0x88 && state_.picture.store == 2) {
    state_.powerOnPicture = state_.picture;
    state_.storedStaticKind = 2;
  }
}

void VirtualDevice::clearPowerOn() {
  ++state_.powerOnClears;
  state_.powerOnCodes.clear();
  state_.powerOnFont = 0;
  state_.powerOnPicture = StoredPicture{};
  if (state_.picture.store == 2) state_.picture = StoredPicture{};
  if (state_.storedStaticKind == 1 && state_.staticText.powerOn) {
    state_.staticCodes.clear();
    state_.staticText = StaticTextFields{};
  }
  if (state_.storedStaticKind == 2 || state_.staticCodes.isEmpty()) state_.storedStaticKind = 0;
}

}  // namespace caption::sim

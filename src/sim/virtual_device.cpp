/*
 * Applies messages to one simulated device and runs its close timers. `handle` does not look at
 * the address itself, so `addressedBy` has to be asked first. Content commands go to take
 * functions that count the content, record in `lastContentOk` whether its check bytes were right,
 * and store it only then; the 0xD2 query therefore speaks of the latest content alone. Auto-close
 * frames set deadlines on the device's own clock, which `advanceTo` moves on. Commands without a
 * case here go to `answerAdmin`.
 */
#include "sim/virtual_device.h"

#include <algorithm>

#include "protocol/bytes.h"
#include "sim/admin_frames.h"
#include "sim/text_content.h"

namespace caption::sim {

namespace {

// A display function turns one kind of item off or on; the others keep their state.
void switchDisplay(DeviceState& state, int code) {
  // Codes without a case, such as 8 and 11, change no flag, although `handle` has already recorded
  // them in `displayFunction`.
  switch (code) {
    case 9: state.scrollShown = false; break;
    case 10: case 16: case 17: state.scrollShown = true; break;
    case 12: state.staticShown = false; break;
    case 13: state.staticShown = true; break;
    case 14: state.logoShown = false; break;
    case 15: state.logoShown = true; break;
    default: break;
  }
}

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

}  // namespace

// Under address 255 an empty queue reaches every device, while a queue narrows it: device 12 takes
// [3,12] but not [3,5]. The delivery query 0xD2 is answered only under the device's own address.
bool VirtualDevice::addressedBy(const Message& m) const {
  if (m.address == address_) return true;
  if (m.address != 255 || m.command == 0xD2) return false;
  const QByteArray queue = queueOfMessage(m);
  return queue.isEmpty() || queue.contains(static_cast<char>(address_));
}

QByteArray VirtualDevice::handle(const Message& m) {
  switch (m.command) {
    case 0x22:
      takeScroll(m);
      return {};
    case 0x80:
      takePowerOn(m);
      return {};
    case 0x24:
      takeAutoClose(m);
      return {};
    case 0x23:
      takeStaticText(state_, m);
      // Runs after the take, so `lastContentOk` already speaks of this message.
      noteStoredStatic(m);
      return {};
    case 0x20:
      takeScrollParams(state_, m);
      return {};
    case 0x88:
      takePicture(m);
      noteStoredStatic(m);
      return {};
    case 0x89:
      // Two messages share 0x89. The read request is sorted out first, because `takeLogo` would
      // count it as a content and read header bytes up to 21.
      if (isServiceReadMessage(m)) return serviceRead(m);
      takeLogo(m);
      return {};
    case 0x8B: {
      // The old count is read before the assignment replaces the whole record, so the count grows
      // by one while the other fields are overwritten.
      const PictureParamChange& c = state_.pictureParams = {wordAt(m.frame, 4), wordAt(m.frame, 6), at(m.frame, 8),
                                                            at(m.frame, 9), state_.pictureParams.count + 1};
      // The stored picture of that kind moves and takes the new style.
      const auto restyle = [&c](StoredPicture& p) {
        p.x = c.x;
        p.y = c.y;
        p.style = c.style;
      };
      // A change for store 2 reaches the current picture only if that one came for store 2 as
      // well; with a temporary picture there, only `powerOnPicture` is restyled.
      if (c.store == 0) restyle(state_.logo.picture);
      if (c.store != 0 && state_.picture.store == c.store) restyle(state_.picture);
      if (c.store == 2) restyle(state_.powerOnPicture);
      return {};
    }
    case 0x13:  // byte 5: a function code 8..17, or a display item mask 0..7
      if (at(m.frame, 5) >= 8) {
        state_.displayFunction = at(m.frame, 5);
        switchDisplay(state_, state_.displayFunction);
      } else {
        state_.displayItemsMask = at(m.frame, 5) & 7;
        state_.displayItemsSaved = at(m.frame, 4) == 1;
      }
      return {};
    case 0x19:
      state_.captionsOn = at(m.frame, 4) != 0;
      return {};
    case 0x15:
      if (at(m.frame, 4) == 0x05) ++state_.restarts;
      if (at(m.frame, 4) == 0x06) clearPowerOn();
      return {};
    case 0xD2:
      // A good content is answered with one zero byte, not with an empty array, which would mean
      // no reply. Before the first content the answer is 0x01, since the flag starts false.
      return QByteArray(1, state_.lastContentOk ? '\x00' : '\x01');
    default:
      return answerAdmin(m);
  }
}

void VirtualDevice::takeScroll(const Message& m) {
  ++state_.contentCount;
  const QByteArray& size = m.blocks[0];
  const QByteArray& text = m.blocks[1];
  const QByteArray codes = text.left(text.size() - 1);
  const bool frameOk = at(m.frame, 6) == (at(m.frame, 4) ^ at(m.frame, 5));
  // The text's check byte covers the size block as well, so a size block that does not match fails
  // the message here.
  const bool textOk = static_cast<quint8>(text.back()) == (XorCheck(size) ^ XorCheck(codes));
  state_.lastContentOk = frameOk && textOk;
  if (!state_.lastContentOk) return;
  state_.scrollFont = at(size, 0);
  // Append joins the codes, but the font above is replaced either way: the joined text has the
  // font of the last message.
  if (at(m.frame, 5) == 1) state_.scrollCodes += codes;
  else state_.scrollCodes = codes;
}

void VirtualDevice::takePowerOn(const Message& m) {
  ++state_.contentCount;
  const QByteArray& block = m.blocks.back();
  const bool frameOk = at(m.frame, 10) == XorCheck(m.frame, 4, 10);
  const bool blockOk = block.size() >= 5 && at(block, block.size() - 1) == XorCheck(block, 0, block.size() - 1);
  state_.lastContentOk = frameOk && blockOk;
  if (!state_.lastContentOk) return;
  state_.powerOnFont = at(m.frame, 5);
  // Drops the four leading bytes and the check byte: a block of 9 bytes leaves the 4 at positions
  // 4 to 7.
  state_.powerOnCodes = block.mid(4, block.size() - 5);
}

// An auto-close frame is no content: it leaves `contentCount` and `lastContentOk` alone, so a
// later 0xD2 still speaks of the text or picture before it.
void VirtualDevice::takeAutoClose(const Message& m) {
  state_.autoCloseSeconds = wordAt(m.frame, 5);
  state_.autoCloseScrolling = at(m.frame, 7) == 1;
  // The reference picks one timer; the other keeps its deadline. At 5000 ms, 10 seconds set the
  // chosen one to 15000.
  qint64& timer = state_.autoCloseScrolling ? state_.scrollCloseAtMs : state_.staticCloseAtMs;
  timer = state_.autoCloseSeconds == 0 ? -1 : nowMs_ + qint64(state_.autoCloseSeconds) * 1000;
}

QStringList VirtualDevice::advanceTo(qint64 ms) {
  nowMs_ = std::max(nowMs_, ms);
  QStringList fired;
  // The test for 0 or above keeps an idle timer (-1) from counting as due. Going back to -1 on
  // firing makes each start fire once. Both timers can fire in one call.
  if (state_.scrollCloseAtMs >= 0 && state_.scrollCloseAtMs <= nowMs_) {
    state_.scrollCloseAtMs = -1;
    state_.scrollCodes.clear();
    fired << QStringLiteral("device %1: scroll timer closed the scrolling text").arg(address_);
  }
  if (state_.staticCloseAtMs >= 0 && state_.staticCloseAtMs <= nowMs_) {
    state_.staticCloseAtMs = -1;
    state_.staticCodes.clear();
    state_.picture = StoredPicture{};
    fired << QStringLiteral("device %1: static timer closed the static items").arg(address_);
  }
  return fired;
}

void VirtualDevice::takePicture(const Message& m) {
  ++state_.contentCount;
  const QByteArray& block = m.blocks.value(0);
  const bool frameOk = at(m.frame, 17) == XorCheck(m.frame, 4, 17);
  const bool blockOk = !block.isEmpty() && at(block, block.size() - 1) == XorCheck(block, 0, block.size() - 1);
  state_.lastContentOk = frameOk && blockOk;
  if (!state_.lastContentOk) return;
  StoredPicture& p = state_.picture;
  // The header gives the width in bytes of eight dots: 6 means 48.
  p.width = at(m.frame, 4) * 8;
  p.height = wordAt(m.frame, 5);
  p.x = wordAt(m.frame, 7);
  p.y = wordAt(m.frame, 9);
  p.style = at(m.frame, 11);
  p.store = at(m.frame, 12);
  p.powerOn = at(m.frame, 14) == 1;
  p.seconds = wordAt(m.frame, 15);
  p.rows = block.left(block.size() - 1);
}

void VirtualDevice::takeLogo(const Message& m) {
  ++state_.contentCount;
  const QByteArray& block = m.blocks.value(0);
  // The two logo times at bytes 17 and 19 push the check byte to 21, where a picture has it at 17.
  const bool frameOk = at(m.frame, 21) == XorCheck(m.frame, 4, 21);
  const bool blockOk = !block.isEmpty() && at(block, block.size() - 1) == XorCheck(block, 0, block.size() - 1);
  state_.lastContentOk = frameOk && blockOk;
  if (!state_.lastContentOk) return;
  StoredPicture& p = state_.logo.picture;
  p.width = at(m.frame, 4) * 8;
  p.height = wordAt(m.frame, 5);
  p.x = wordAt(m.frame, 7);
  p.y = wordAt(m.frame, 9);
  p.style = at(m.frame, 11);
  p.store = at(m.frame, 12);
  p.seconds = wordAt(m.frame, 15);
  p.rows = block.left(block.size() - 1);
  state_.logo.pauseSeconds = wordAt(m.frame, 17);
  state_.logo.showSeconds = wordAt(m.frame, 19);
}

}  // namespace caption::sim

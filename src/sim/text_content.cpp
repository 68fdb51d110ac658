/*
 * Decodes static text and scroll parameter messages into `DeviceState`. Both entry points count
 * the content first, then test the check bytes and leave the verdict in `lastContentOk`, which the
 * 0xD2 query reads back. A wrong check byte returns before any decoded field is written, so the
 * former content stays whole.
 */
#include "sim/text_content.h"

#include "protocol/bytes.h"

namespace caption::sim {

namespace {

quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

StaticTextFields staticFieldsOf(const QByteArray& frame) {
  StaticTextFields f;
  f.font = at(frame, 5);
  f.lineSpacing = at(frame, 6);
  f.horizontalOffset = wordAt(frame, 7);
  f.verticalPosition = wordAt(frame, 9);
  f.style = at(frame, 11);
  f.codeBytes = wordAt(frame, 12);
  f.powerOn = at(frame, 14) == 1;
  f.autoCloseSeconds = wordAt(frame, 15);
  return f;
}

ScrollParams scrollParamsOfBlock(const QByteArray& b) {
  ScrollParams p;
  // The byte carries the count plus 2: a 5 means 3. The cast wraps, so a 0 becomes 254.
  p.scrollCount = static_cast<quint8>(at(b, 0) - 2);
  p.verticalPosition = wordAt(b, 1);
  p.brightness = at(b, 3);
  p.barEffect = at(b, 4);
  p.barAbove = at(b, 5);
  p.barBelow = at(b, 6);
  p.speed = at(b, 7);
  p.horizontalOffset = static_cast<quint8>(at(b, 8) / 4);
  p.videoSource = static_cast<quint8>(at(b, 9) & 0x0F);
  // Byte 10 packs two values: 5 gives 2 here and sets the save flag from its low bit.
  p.noVideoSwitch = static_cast<quint8>(at(b, 10) >> 1);
  p.save = (at(b, 10) & 1) == 1;
  p.pauseSeconds = wordAt(b, 11);
  return p;
}

}  // namespace

void takeStaticText(DeviceState& state, const Message& m) {
  ++state.contentCount;
  const QByteArray& block = m.blocks.value(0);
  const QByteArray codes = block.left(block.size() - 1);
  const bool frameOk = at(m.frame, 17) == XorCheck(m.frame, 4, 17);
  // The empty test must come first, because the last byte of an empty block would be index -1.
  const bool blockOk = !block.isEmpty() && at(block, block.size() - 1) == XorCheck(codes);
  state.lastContentOk = frameOk && blockOk;
  if (!state.lastContentOk) return;
  state.staticCodes = codes;
  state.staticText = staticFieldsOf(m.frame);
}

void takeScrollParams(DeviceState& state, const Message& m) {
  ++state.contentCount;
  const QByteArray& block = m.blocks.value(0);
  state.lastContentOk = block.size() == 14 && at(block, 13) == XorCheck(block, 0, 13);
  if (!state.lastContentOk) return;
  state.scrollParams = scrollParamsOfBlock(block);
  state.scrollParamsSet = true;
}

}  // namespace caption::sim

// Frames and blocks of the built-in-font texts: scrolling (0x22, 0x80), static (0x23),
// scroll parameters (0x20), auto-close (0x24) and verification (0xD2).

#include "protocol/bytes.h"
#include "protocol/frames.h"

namespace caption {

namespace {
void appendByte(QByteArray& out, quint8 value) { out.append(static_cast<char>(value)); }
}  // namespace

// Announces a scrolling message. LineDecoder then expects ScrollSizeBlock and ScrollTextBlock, in
// that order, as separate writes.
QByteArray ScrollMessageFrame(const AddressTarget& target, quint8 writeMode) {
  QByteArray f = frameHead(target.TargetAddress, Command::ScrollMessage);
  appendByte(f, target.QueueCount());
  appendByte(f, writeMode);
  // Taken before the queue is appended, so it covers only the count and the write mode.
  appendByte(f, XorCheck(f, 4));
  f.append(target.AddressQueue);
  return f;
}

// Always three bytes and without a check of its own; the check that ends ScrollTextBlock covers it
// too.
QByteArray ScrollSizeBlock(quint8 font, quint16 codeBytes) {
  QByteArray b;
  appendByte(b, font);
  appendWord(b, codeBytes);
  return b;
}

// `sizeBlock` must be the same bytes that were sent just before. XOR of the two partial checks
// equals one check run over both blocks, so a change to either one shows up here.
QByteArray ScrollTextBlock(const QByteArray& sizeBlock, const QByteArray& codes) {
  QByteArray b = codes;
  appendByte(b, static_cast<quint8>(XorCheck(sizeBlock) ^ XorCheck(codes)));
  return b;
}

// `blockLength` leaves out the final check byte of PowerOnScrollBlock: 10 code bytes make 4 + 10 =
// 14, and the block sent is 15 bytes long. A non-empty queue is written between this frame and
// that block.
QByteArray PowerOnScrollFrame(const AddressTarget& target, quint8 font, quint16 blockLength) {
  QByteArray f = frameHead(target.TargetAddress, Command::PowerOnScroll);
  appendByte(f, 0x00);
  appendByte(f, font);
  appendWord(f, blockLength);
  appendByte(f, target.QueueCount());
  appendByte(f, 0x01);
  appendByte(f, XorCheck(f, 4));
  return f;
}

QByteArray PowerOnScrollBlock(const QByteArray& codes) {
  QByteArray b = bytesOf({0xFE, 0x00});
  // The length is a 16-bit field, so `codes` must stay below 65536 bytes or the value wraps.
  appendWord(b, static_cast<quint16>(codes.size()));
  b.append(codes);
  appendByte(b, XorCheck(b));
  return b;
}

// The text length lands at byte 12 and the check at byte 17, ahead of the queue. `codeBytes`
// counts the codes without the check byte that StaticTextBlock adds.
QByteArray StaticTextFrame(const AddressTarget& target, const StaticTextFields& fields) {
  QByteArray f = frameHead(target.TargetAddress, Command::StaticText);
  appendByte(f, target.QueueCount());
  appendByte(f, fields.font);
  appendByte(f, fields.lineSpacing);
  appendWord(f, fields.horizontalOffset);
  appendWord(f, fields.verticalPosition);
  appendByte(f, fields.style);
  appendWord(f, fields.codeBytes);
  appendByte(f, fields.powerOn ? 1 : 0);
  appendWord(f, fields.autoCloseSeconds);
  appendByte(f, XorCheck(f, 4));
  f.append(target.AddressQueue);
  return f;
}

QByteArray StaticTextBlock(const QByteArray& codes) {
  QByteArray b = codes;
  appendByte(b, XorCheck(codes));
  return b;
}

QByteArray ScrollParamsFrame(const AddressTarget& target) {
  QByteArray f = frameHead(target.TargetAddress, Command::ScrollParams);
  appendByte(f, target.QueueCount());
  f.append(target.AddressQueue);
  return f;
}

// Produces exactly 14 bytes, the length LineDecoder expects after ScrollParamsFrame, with the
// check last.
QByteArray ScrollParamsBlock(const ScrollParams& p) {
  QByteArray b;
  appendByte(b, static_cast<quint8>(p.scrollCount + 2));
  appendWord(b, p.verticalPosition);
  appendByte(b, p.brightness);
  appendByte(b, p.barEffect);
  appendByte(b, p.barAbove);
  appendByte(b, p.barBelow);
  appendByte(b, p.speed);
  appendByte(b, static_cast<quint8>(p.horizontalOffset * 4));
  // Packs two values into one byte, the low three bits of noVideoSwitch starting at bit 4.
  // videoSource 1 with noVideoSwitch 2 gives 1 + 32 = 0x21.
  appendByte(b, static_cast<quint8>(p.videoSource + (p.noVideoSwitch & 7) * 16));
  // Bit 0 is the save flag and noVideoSwitch is repeated above it: save with noVideoSwitch 2 gives
  // 1 + 4 = 5.
  appendByte(b, static_cast<quint8>((p.save ? 1 : 0) + p.noVideoSwitch * 2));
  appendWord(b, p.pauseSeconds);
  appendByte(b, XorCheck(b));
  return b;
}

// Carries no check byte, so the queue starts directly after the scrolling flag, at byte 8.
QByteArray AutoCloseFrame(const AddressTarget& target, quint16 seconds, bool scrolling) {
  QByteArray f = frameHead(target.TargetAddress, Command::AutoClose);
  appendByte(f, target.QueueCount());
  appendWord(f, seconds);
  appendByte(f, scrolling ? 1 : 0);
  f.append(target.AddressQueue);
  return f;
}

QByteArray VerifyFrame(quint8 address) { return frameHead(address, Command::Verify); }

}  // namespace caption

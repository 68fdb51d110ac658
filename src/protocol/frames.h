#pragma once
// Every frame and block the station writes, as pure functions returning bytes.
//
// Common layout of a frame: 0x5A 0x5B, the address byte, the command code, the command's
// fields. Blocks written after a frame carry no prefix. Words are 16 bits, high byte first
// (value / 256, then value % 256): a 16-bit field carries 0..65535 as given.
// A frame's check byte is the XOR of its parameter bytes from byte 4 up to the byte before it;
// it never covers the prefix, the address, the command code or queued addresses.
//
// Queues: some frames carry the `AddressQueue` in the same write (after the check byte where
// there is one); the others leave it out, and the operation writes `QueueBlock` after them.
// Each builder says which. Pauses and the order of the writes belong to the operations.
// No builder fails or does I/O. Arguments outside the stated ranges are not refused: a byte
// computed from them keeps its low 8 bits.

#include <QByteArray>

#include "protocol/address_target.h"

namespace caption {

// Command codes of the station's frames.
enum class Command : quint8 {
  ChannelVersion = 0x10,
  AddressWrite = 0x11,
  ChannelAddress = 0x12,
  DisplayFunction = 0x13,
  Restart = 0x15,
  FactoryClear = 0x15,  // same code as Restart, sub-code 0x06
  Presence = 0x16,
  BaudChange = 0x17,
  SubtitleSwitch = 0x19,
  ScrollParams = 0x20,
  ScrollMessage = 0x22,
  StaticText = 0x23,
  AutoClose = 0x24,
  PowerOnScroll = 0x80,
  StatusRequest = 0x84,
  PictureDownload = 0x88,
  LogoDownload = 0x89,
  ServiceRead = 0x89,  // same code as LogoDownload, 5-byte form
  PictureParam = 0x8B,
  StoredSubtitle = 0x90,
  FontBlock = 0x91,
  Verify = 0xD2,
};

// 0x5A 0x5B, address, command: the first four bytes of every frame.
QByteArray frameHead(quint8 address, Command command);

// The queue written as a block of its own after 0x80, 0x8B, 0x13 (display items), 0x15 and
// 0x19 frames: the `AddressQueue` alone, one byte per address. Empty when there is no queue
// (the operation then writes nothing).
QByteArray QueueBlock(const AddressTarget& target);

// `StyleByte`: brightness index (0..4) × 32 + background index (0..7; up to 31 fits).
constexpr quint8 StyleByte(quint8 brightness, quint8 background) {
  return static_cast<quint8>(brightness * 32 + background);
}

// The fixed style of a QR code: brightness "⒌黑色字符", background "⒏背景白色".
inline constexpr quint8 kQrStyleByte = 0x87;

// ---- scrolling messages (command 0x22 and 0x80) ----

// `ScrollMessageFrame`: 7 + queue bytes, queue included after the check byte.
// writeMode 0 replaces the message, 1 appends to it.
QByteArray ScrollMessageFrame(const AddressTarget& target, quint8 writeMode);
// `ScrollSizeBlock`: font byte (0 big, 1 small), then the number of code bytes.
QByteArray ScrollSizeBlock(quint8 font, quint16 codeBytes);
// `ScrollTextBlock`: the codes, then the XOR of the size block and all codes.
QByteArray ScrollTextBlock(const QByteArray& sizeBlock, const QByteArray& codes);
// `PowerOnScrollFrame`: 11 bytes, queue NOT included (written as `QueueBlock` after it).
// `blockLength` is m = n + 4, the power-on block without its check byte.
QByteArray PowerOnScrollFrame(const AddressTarget& target, quint8 font, quint16 blockLength);
// `PowerOnScrollBlock`: FE 00, n as 16 bits, the codes, then the XOR of all bytes before it.
// n + 5 bytes; precondition: at most 65535 code bytes.
QByteArray PowerOnScrollBlock(const QByteArray& codes);

// ---- static text (command 0x23) ----

// The fields of a static text frame, as the layout row and the send give them.
struct StaticTextFields {
  quint8 font = 0;               // 0 big (send mode 2), 1 small (send mode 3)
  quint8 lineSpacing = 0;        // scan lines, 0..16
  quint16 horizontalOffset = 0;  // 0..860
  quint16 verticalPosition = 0;  // 0..620
  quint8 style = 0;              // `StyleByte`
  quint16 codeBytes = 0;         // n, the length of the text block without its check byte
  bool powerOn = false;          // also keep as the power-on text
  quint16 autoCloseSeconds = 0;  // 0..60000
};

// `StaticTextFrame`: 18 + queue bytes, check byte over bytes 4..16, queue included after it.
QByteArray StaticTextFrame(const AddressTarget& target, const StaticTextFields& fields);
// `StaticTextBlock`: the n code bytes, then the XOR of those code bytes alone.
QByteArray StaticTextBlock(const QByteArray& codes);

// ---- scroll parameters (command 0x20) ----

// The scroll parameters as selector indexes and numbers; the block applies the offsets and
// scales of the wire format itself.
struct ScrollParams {
  quint8 scrollCount = 0;        // index 0..24 of "1次".."不停滚动"; sent as index + 2
  quint16 verticalPosition = 0;  // 0..590
  quint8 brightness = 0;         // 0..4
  quint8 barEffect = 0;          // 0..7
  quint8 barAbove = 0;           // 0..45
  quint8 barBelow = 0;           // 0..45
  quint8 speed = 0;              // 0..15
  quint8 horizontalOffset = 0;   // index 0..63; sent × 4
  quint8 videoSource = 0;        // 0..7
  quint8 noVideoSwitch = 0;      // 0..18; its low 3 bits go to byte 9, the whole index to byte 10
  bool save = false;             // the "保存" check box
  quint16 pauseSeconds = 0;      // 0..60000, pause between scroll cycles
};

// `ScrollParamsFrame`: 5 + queue bytes, no check byte, queue included.
QByteArray ScrollParamsFrame(const AddressTarget& target);
// `ScrollParamsBlock`: 14 bytes ending in the XOR of bytes 0..12.
QByteArray ScrollParamsBlock(const ScrollParams& params);

// ---- completion (command 0x24 and 0xD2) ----

// `AutoCloseFrame`: 8 + queue bytes, no check byte, queue included.
// `scrolling` is true for send modes 0 and 1.
QByteArray AutoCloseFrame(const AddressTarget& target, quint16 seconds, bool scrolling);
// `VerifyFrame`: 5A 5B address D2, always to one address.
QByteArray VerifyFrame(quint8 address);

// ---- pictures (command 0x88, 0x89 and 0x8B) ----

// The picture store a picture frame addresses.
enum class StoreKind : quint8 { LogoOrQr = 0, Temporary = 1, PowerOn = 2 };

// Size, place, style and display time of a picture, shared by the 0x88 and 0x89 headers.
struct PicturePlacement {
  quint8 bytesPerRow = 0;        // W / 8, W a multiple of 16 up to 896
  quint16 height = 0;            // rows, up to 560
  quint16 horizontalOffset = 0;
  quint16 verticalOffset = 0;
  quint8 style = 0;              // `StyleByte`, or kQrStyleByte
  quint16 displaySeconds = 0;    // 0..60000
};

// `PictureDownloadFrame`: 18 + queue bytes, check byte over bytes 4..16, queue included
// after it. Byte 14 (the power-on flag) is 1 exactly when `store` is PowerOn.
QByteArray PictureDownloadFrame(const AddressTarget& target, const PicturePlacement& picture,
                                StoreKind store);
// `LogoDownloadFrame`: 22 + queue bytes, store 0, check byte over bytes 4..20, queue
// included after it. At intervals of `pauseSeconds` the QR code shows for `qrShowSeconds`.
QByteArray LogoDownloadFrame(const AddressTarget& target, const PicturePlacement& picture,
                             quint16 pauseSeconds, quint16 qrShowSeconds);
// `BitmapBlock`: the packed row bytes (H × W / 8), then their XOR (0 for no rows).
QByteArray BitmapBlock(const QByteArray& rows);
// `PictureParamFrame`: 12 bytes, no check byte, queue NOT included (written as `QueueBlock`).
QByteArray PictureParamFrame(const AddressTarget& target, quint16 horizontalOffset,
                             quint16 verticalOffset, quint8 style, StoreKind store);

// ---- device control (command 0x13, 0x15, 0x19) ----

// `DisplayFunctionFrame`: 7 + queue bytes, queue included (one write). code 8..17.
QByteArray DisplayFunctionFrame(const AddressTarget& target, quint8 code);
// `DisplayItemsFrame`: 7 bytes, queue NOT included. mask: bit 0 scrolling text, bit 1
// static picture or text, bit 2 logo (0..7); `save` keeps it as the power-on setting.
QByteArray DisplayItemsFrame(const AddressTarget& target, bool save, quint8 mask);
// `SubtitleSwitchFrame`: 6 bytes, queue NOT included. state 0 captions off, 1 on again.
QByteArray SubtitleSwitchFrame(const AddressTarget& target, quint8 state);
// `RestartFrame`: 6 bytes (sub-code 0x05), queue NOT included.
QByteArray RestartFrame(const AddressTarget& target);
// `FactoryClearFrame`: 5A 5B FF 15 06 00, deletes the power-on subtitles of every device.
QByteArray FactoryClearFrame();

// ---- addressing and line settings (command 0x10, 0x11, 0x12, 0x16, 0x17) ----

// `ChannelVersionQuery`: 5A 5B FF 10 channel 02; channel 0..3. Reply: 1 byte.
QByteArray ChannelVersionQuery(quint8 channel);
// `ChannelAddressQuery`: 5A 5B FF 12 channel 00; channel 0..3. Reply: 1 byte.
QByteArray ChannelAddressQuery(quint8 channel);
// `AddressWriteFrame`: 5A 5B FF 11 00 value; value 0..62 (the channels get value × 4 + 0..3).
QByteArray AddressWriteFrame(quint8 value);
// `PresenceQueryFrame`: 5A 5B address 16 01 02. Reply: 1 byte, the device's own address.
QByteArray PresenceQueryFrame(quint8 address);
// `BaudChangeFrame`: 5A 5B FF 17 77 index; index 0..7 of 1200..115200.
QByteArray BaudChangeFrame(quint8 baudIndex);

// ---- read-backs and font library (command 0x84, 0x89, 0x90, 0x91) ----

// `StatusRequestFrame`: 5A 5B address 84 FE. Reply: 3 bytes, then L + 39.
QByteArray StatusRequestFrame(quint8 address);
// `StoredSubtitleQuery`: 5A 5B address 90 55 09. Reply: 4 bytes, then the announced length.
QByteArray StoredSubtitleQuery(quint8 address);
// `ServiceReadFrame`: 5A 5B FF 89 kind; kind 0..4.
QByteArray ServiceReadFrame(quint8 kind);

// The font library travels as 51 blocks of 4096 bytes (208,896 bytes).
inline constexpr int kFontBlockSize = 4096;
inline constexpr int kFontBlockCount = 51;

// `FontBlockHeader`: 5A 5B FF 91 block; block 0..50. Reply after the block: 0x55.
QByteArray FontBlockHeader(quint8 block);
// The 4096 bytes of block `block` of the library file (offset 4096 × block), no header,
// count or check byte. Empty when the file does not hold the whole block: the caller
// decides whether to refuse a short file; no padding is invented here.
QByteArray FontBlock(const QByteArray& library, quint8 block);

}  // namespace caption

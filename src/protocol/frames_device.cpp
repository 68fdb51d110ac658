// Device control, addressing, line settings, read-backs and the font library download.

#include <initializer_list>

#include "protocol/frames.h"

namespace caption {

namespace {

// A frame head followed by fixed parameter bytes.
QByteArray frameOf(quint8 address, Command command, std::initializer_list<quint8> fields) {
  // Byte 2 of the head is the address and byte 3 the command, so the first entry of `fields` lands
  // at byte 4. LineDecoder reads the parameters back by these fixed positions.
  QByteArray f = frameHead(address, command);
  for (quint8 v : fields) f.append(static_cast<char>(v));
  return f;
}

}  // namespace

// The address queue goes out in the same write, straight after its count at byte 6. With three
// queued addresses the frame is 7 + 3 = 10 bytes.
QByteArray DisplayFunctionFrame(const AddressTarget& target, quint8 code) {
  QByteArray f =
      frameOf(target.TargetAddress, Command::DisplayFunction, {0x00, code, target.QueueCount()});
  f.append(target.AddressQueue);
  return f;
}

// Shares its command with DisplayFunctionFrame but carries only the queue count; a non-empty queue
// has to follow as a write of its own. LineDecoder tells the two forms apart by byte 5, where 8 or
// more means the queue is inside, so a mask is expected to stay below 8.
QByteArray DisplayItemsFrame(const AddressTarget& target, bool save, quint8 mask) {
  return frameOf(target.TargetAddress, Command::DisplayFunction,
                 {static_cast<quint8>(save ? 1 : 0), mask, target.QueueCount()});
}

// Only the count of the queue is in the frame. When it is not zero, the addresses are expected as
// the next write.
QByteArray SubtitleSwitchFrame(const AddressTarget& target, quint8 state) {
  return frameOf(target.TargetAddress, Command::SubtitleSwitch, {state, target.QueueCount()});
}

QByteArray RestartFrame(const AddressTarget& target) {
  return frameOf(target.TargetAddress, Command::Restart, {0x05, target.QueueCount()});
}

QByteArray FactoryClearFrame() { return frameOf(kBroadcast, Command::FactoryClear, {0x06, 0x00}); }

QByteArray ChannelVersionQuery(quint8 channel) {
  return frameOf(kBroadcast, Command::ChannelVersion, {channel, 0x02});
}

QByteArray ChannelAddressQuery(quint8 channel) {
  return frameOf(kBroadcast, Command::ChannelAddress, {channel, 0x00});
}

QByteArray AddressWriteFrame(quint8 value) {
  return frameOf(kBroadcast, Command::AddressWrite, {0x00, value});
}

QByteArray PresenceQueryFrame(quint8 address) {
  return frameOf(address, Command::Presence, {0x01, 0x02});
}

QByteArray BaudChangeFrame(quint8 baudIndex) {
  return frameOf(kBroadcast, Command::BaudChange, {0x77, baudIndex});
}

QByteArray StatusRequestFrame(quint8 address) {
  return frameOf(address, Command::StatusRequest, {0xFE});
}

QByteArray StoredSubtitleQuery(quint8 address) {
  return frameOf(address, Command::StoredSubtitle, {0x55, 0x09});
}

QByteArray ServiceReadFrame(quint8 kind) { return frameOf(kBroadcast, Command::ServiceRead, {kind}); }

QByteArray FontBlockHeader(quint8 block) { return frameOf(kBroadcast, Command::FontBlock, {block}); }

// Blocks count from 0 and carry no check byte. The result is empty unless the library holds the
// whole block: with two and a half blocks of data, block 1 is returned and block 2 is not.
QByteArray FontBlock(const QByteArray& library, quint8 block) {
  // The block size is widened first so that the product is computed in qsizetype.
  const qsizetype offset = qsizetype{kFontBlockSize} * block;
  if (library.size() < offset + kFontBlockSize) return {};
  return library.mid(offset, kFontBlockSize);
}

}  // namespace caption

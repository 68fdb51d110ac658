#pragma once
// Readable lines for the messages on the line: a frame with the blocks written after it, as one
// line ("0x22 scroll to 255 queue [3,12] replace big: 中A 1"). Used by the virtual caption
// machines for their log and by the station's line monitor. Pure functions: any bytes give a
// line; a message too short for its command shows as hex with the reason.
//
// Each line comes in one of two wordings: English for the programs' traces and the simulator's
// log, Chinese for the window ("0x22 滚动字幕 地址 255 队列 [3,12] 替换 大号字：中A 1"). Numbers,
// hex bytes and queues read the same in both.

#include <QByteArray>
#include <QList>
#include <QString>

namespace caption {

// The language of a decoded line. English unless a caller asks otherwise.
enum class Wording { English, Chinese };

// `english` or `chinese`, as `wording` asks.
inline QString worded(Wording wording, const QString& english, const QString& chinese) {
  return wording == Wording::Chinese ? chinese : english;
}

// One message as it went over the line: the frame (from 0x5A 0x5B on, queued addresses
// included where they follow in the same write) and the blocks written after it, in order.
struct FrameMessage {
  quint8 address = 0;
  quint8 command = 0;
  QByteArray frame;
  QList<QByteArray> blocks;
};

// The whole message as one line. Never fails: a frame or block shorter than its command needs
// gives "0x22 to 255 damaged (<reason>): <hex of the frame>".
QString describeMessage(const FrameMessage& m, Wording wording = Wording::English);

// "0x22": the command code as the lines show it.
QString commandHead(quint8 command);

// The queued addresses that travel inside the frame (0x13 display function, 0x20, 0x22, 0x23,
// 0x24, 0x88, 0x89) or, for 0x80, as its first block. Empty when there are none.
QByteArray queueOfMessage(const FrameMessage& m);

// The text of GB2312 device codes as the station encoded it (A1 A1 a space, A3 xx a character
// of the full-width ASCII block shown as its ASCII form).
QString decodeDeviceText(const QByteArray& codes);
// Static-text codes: the byte FF (a line break) shown as "/", the rest as decodeDeviceText.
QString decodeStaticText(const QByteArray& codes);

// " small spacing 2 x 5 y 150 brightness 1 background 6 power-on close 30 s: 中/文" for 0x23
// (frame of at least 17 bytes); ": count 24 y 85 ... pause 30 s" for a 0x20 block of at least
// 13 bytes (shorter ones give the empty text).
QString staticTextDetails(const FrameMessage& m, Wording wording = Wording::English);
QString scrollParamsDetails(const QByteArray& block, Wording wording = Wording::English);

// The read-back and administration commands (0x10, 0x11, 0x12, 0x16, 0x17, 0x84, 0x90, 0x91
// and the 5-byte service read 0x89): their line, or the empty text for any other message.
QString describeAdminMessage(const FrameMessage& m, Wording wording = Wording::English);

// Whether the message is the 5-byte service read rather than a logo header.
bool isServiceReadMessage(const FrameMessage& m);

// The baud rate of index 0..7 (1200 .. 115200); 0 for any other index.
qint32 baudOfIndex(int index);

}  // namespace caption

#pragma once
// Decoders of the devices' read-back replies and the texts built from them: the status report,
// the stored static subtitle, the scan report and the channel identity lines. Pure functions:
// no I/O, no failure; out-of-range bytes give the absent lines and empty names described at
// each function. Every line of a report ends with CR LF.

#include <QByteArray>
#include <QString>

namespace caption {

// ---- GB2312 character codes ----

// One character of a two-byte code, high byte first: a code of 0x0100 or more is the
// double-byte GBK character with lead byte `high`; a smaller code is the single-byte character
// `low`. A pair that is not one GBK character becomes U+FFFD.
QString characterOfCode(quint8 high, quint8 low);

// The scroll text of a status reply: bytes taken two at a time (`characterOfCode`); an odd
// last byte is not used.
QString decodeScrollText(const QByteArray& codes);

// The stored static text: each byte 0xFF is a line break (CR LF); the other bytes go two at a
// time into `characterOfCode`; a single byte left at the end (or before an 0xFF) is the
// single-byte character of that byte.
QString decodeStoredText(const QByteArray& bytes);

// ---- device status report ----

// The status reply's fixed block after the scroll text, in bytes.
inline constexpr int kStatusBlockSize = 39;
// The largest count one counted read may take; a longer announced reply is refused.
inline constexpr int kMaxCountedRead = 32767;

// L of the 3-byte status header (bytes 0-1, high byte first). Missing bytes count as 0.
quint16 statusTextLength(const QByteArray& header);
// Whether the second reply of a header announcing `textLength` bytes (L + 39) can be read.
bool statusReplyReadable(quint16 textLength);

// `BackgroundEffectName` 0..16, each beginning with one space; empty text for another index.
QString BackgroundEffectName(int index);
// "滚动次数：" and the run count for the scroll count code (no line end).
QString scrollCountLine(quint8 code);
// The pause line for the scroll count code, the pause in seconds (signed) and the pause flag,
// with its CR LF; empty when the table shows no line (count code below 26, pause below 0).
QString pauseLine(quint8 code, qint16 pauseSeconds, quint8 flag);

// The whole report: `address` is the text of `Text1` as typed, `fontSize` byte 2 of the
// header, `text` the L bytes of scroll text and `block` the 39-byte block (missing bytes of a
// shorter block count as 0; bytes past 39 are ignored).
QString StatusReportText(const QString& address, quint8 fontSize, const QByteArray& text,
                         const QByteArray& block);

// ---- stored static subtitle ----

// The 4-byte header of the stored-subtitle reply (missing bytes count as 0).
struct StoredSubtitleHeader {
  quint8 kind = 0;      // 0x01 text, any other value picture
  quint8 sizeByte = 0;  // text: 0x20 = 32 x 32 dots, else 48 x 48; picture: width in bytes
  quint16 length = 0;   // text: bytes that follow; picture: height in rows; 0: nothing stored
};
StoredSubtitleHeader parseStoredSubtitleHeader(const QByteArray& header);
// Whether a second reply with the text follows this header (text kind, length above 0).
bool storedTextFollows(const StoredSubtitleHeader& header);

// "(地址码 " address " 的设备)  ", the heading of every stored-subtitle text.
QString storedSubtitleHeading(quint8 address);
// The heading followed by "通信错误！".
QString storedSubtitleFailure(quint8 address);
// The result for a header: "无静止字幕！" when nothing is stored, the picture description, or
// for a text the dot-size heading, two line breaks and `decodeStoredText(textBytes)`.
QString StoredSubtitleText(quint8 address, const StoredSubtitleHeader& header,
                           const QByteArray& textBytes = {});

// ---- device scan ----

// Whether a presence reply (its `HexReply` and its bytes) is the queried device answering
// with its own address; "Err" or another address is not.
bool presenceAnswered(quint8 address, const QString& hexReply, const QByteArray& reply);
// The scan report: the queue length, the two lists ("[", address, "]、" per device, in queue
// order) and the fixed checklist.
QString ScanReportText(int queueLength, const QByteArray& connected, const QByteArray& notConnected);

// ---- channel identity ----

// The version byte in decimal, with a "0" in front when it is 99 or less (5 gives "05").
QString versionText(quint8 version);
// "成功读出! 版本号V" version "、波特率" rate "BPS、地址码" address " (十进制)".
QString identitySuccessText(quint8 version, qint32 rate, const QString& address);
// The text of a channel that answered on a line whose rate cannot be changed (a raw network
// line), where the rate was not swept and so not detected.
QString identityUndetectedRateText(quint8 version, const QString& address);
// The text of a channel that answered at no rate.
QString identityFailureText();
// "第" channel + 1 "路：" result CR LF: one line of the four-channel box.
QString channelLine(int channel, const QString& result);

}  // namespace caption

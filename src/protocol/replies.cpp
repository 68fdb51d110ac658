/*
 * Turns raw reply bytes into the Chinese report texts by appending labelled lines to a string.
 * Fixed fields are read through byteAt, which lets a short reply still produce a text. For a
 * status report, statusTextLength and statusReplyReadable size the second read, and
 * StatusReportText then joins the scroll text, the scroll settings and the picture settings. For a
 * stored subtitle, the parsed header decides through storedTextFollows whether text bytes are read
 * before StoredSubtitleText is built. The functions share only constants, so they keep nothing
 * between calls.
 */
#include "protocol/replies.h"

#include <array>

#include "protocol/gbk.h"

namespace caption {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
// Stands in for any code that does not decode to one character, so damaged text keeps its place in
// the line.
constexpr char16_t kReplacement = 0xFFFD;

// A position outside the data reads as 0, and this is what makes missing bytes count as 0 in the
// parsers and reports.
quint8 byteAt(const QByteArray& data, qsizetype pos) {
  return pos >= 0 && pos < data.size() ? static_cast<quint8>(data[pos]) : quint8{0};
}

// A signed 16-bit field, high byte first.
qint16 signedWordAt(const QByteArray& data, qsizetype pos) {
  // The bytes are joined as unsigned and only then made signed: FF FE gives 65534, which becomes
  // -2.
  return static_cast<qint16>(static_cast<quint16>(byteAt(data, pos) << 8 | byteAt(data, pos + 1)));
}

// The single-byte character of code page 936 for `byte`.
QString singleByteCharacter(quint8 byte) {
  // ASCII needs no codec. A higher byte counts only if it decodes to exactly one character;
  // otherwise it becomes U+FFFD.
  if (byte < 0x80) return QString(QChar(byte));
  const QString decoded = fromGbk(QByteArray(1, static_cast<char>(byte)));
  return decoded.size() == 1 ? decoded : QString(QChar(kReplacement));
}

QString number(qint64 value) { return QString::number(value); }

// Brightness 0..3 as a word; empty for any other value.
QString brightnessWord(int value) {
  // The scale runs downward: 0 is the brightest and 3 the darkest.
  static const std::array<const char16_t*, 4> kWords{u"最亮", u"较亮", u"较暗", u"最暗"};
  if (value < 0 || value > 3) return {};
  return QString::fromUtf16(kWords[static_cast<size_t>(value)]);
}

// "字幕显示项：" line for byte 7 (no line end); empty for values above 3.
QString displayItemsLine(quint8 value) {
  static const std::array<const char16_t*, 4> kItems{u"全部关闭", u"仅显示滚动", u"仅显示静止信息",
                                                     u"全部显示"};
  if (value > 3) return {};
  return QStringLiteral("字幕显示项：") + QString::fromUtf16(kItems[value]);
}

// The scroll part: font header, text, character count.
QString scrollPart(quint8 fontSize, const QByteArray& text) {
  // Only sizes 0 and 1 have a heading. With another size the text follows directly, without the
  // "滚动信息：" label, since that label belongs to the heading.
  QString out;
  if (fontSize == 0) out += QStringLiteral("滚动字体尺寸：大号") + kLineEnd + QStringLiteral("滚动信息：");
  if (fontSize == 1) out += QStringLiteral("滚动字体尺寸：小号") + kLineEnd + QStringLiteral("滚动信息：");
  out += decodeScrollText(text) + kLineEnd;
  const qsizetype length = text.size();
  // Counts two bytes per character and shows an odd byte as a half: 5 bytes give "2.5", although
  // decodeScrollText shows only 2 characters.
  const QString count = length % 2 == 0 ? number(length / 2) : number(length / 2) + QStringLiteral(".5");
  out += QStringLiteral("滚动字符总数：") + count + kLineEnd + kLineEnd;
  return out;
}

// Lines 5 to 14 of the report: the scroll settings.
QString scrollSettings(const QByteArray& b) {
  QString out;
  const quint8 code = byteAt(b, 0);
  out += scrollCountLine(code) + kLineEnd;
  // pauseLine brings its own line end because it may be empty; adding one here would leave a blank
  // line in that case. It depends on the count code as well as on the pause and its flag.
  out += pauseLine(code, signedWordAt(b, 13), byteAt(b, 38));
  out += QStringLiteral("滚动垂直位置：") + number(signedWordAt(b, 1)) + kLineEnd;
  // A brightness above 3 has no word, so the whole line is left out rather than shown with an
  // empty value. The display items line below follows the same rule.
  if (const QString w = brightnessWord(byteAt(b, 3)); !w.isEmpty())
    out += QStringLiteral("字符亮度：") + w + kLineEnd;
  out += QStringLiteral("滚动背景条效果：") + BackgroundEffectName(byteAt(b, 4)) + kLineEnd;
  out += QStringLiteral("滚动背景条上端高度：") + number(byteAt(b, 5)) + kLineEnd;
  out += QStringLiteral("滚动背景条下端高度：") + number(byteAt(b, 6)) + kLineEnd;
  if (const QString items = displayItemsLine(byteAt(b, 7)); !items.isEmpty()) out += items + kLineEnd;
  out += QStringLiteral("滚动速度：") + number(byteAt(b, 8)) + kLineEnd;
  // Integer division drops the remainder: a stored 23 is shown as 4.
  out += QStringLiteral("滚动条水平偏移：") + number(byteAt(b, 9) / 5) + kLineEnd + kLineEnd;
  // Zero means the picture stays on screen; other values are printed as seconds.
  const qint16 powerOn = signedWordAt(b, 19);
  out += QStringLiteral("开机显示静止信息时间：") +
         (powerOn == 0 ? QStringLiteral("保持显示") : number(powerOn) + QStringLiteral("秒")) + kLineEnd + kLineEnd;
  return out;
}

// Lines 16 to 25 of the report: the logo and the static picture.
QString pictureSettings(const QByteArray& b) {
  QString out;
  const qint16 logoHeight = signedWordAt(b, 22);
  // 480 is the last height shown as a size; from 481 on the line says invalid.
  if (logoHeight < 481)
    out += QStringLiteral("台标图文尺寸：") + number(byteAt(b, 21) * 8) + QStringLiteral(" x ") + number(logoHeight);
  else
    out += QStringLiteral("台标图文尺寸：无效");
  out += kLineEnd;
  out += QStringLiteral("台标水平偏移：") + number(byteAt(b, 24)) + kLineEnd;
  out += QStringLiteral("台标图文垂直位置：") + number(signedWordAt(b, 25)) + kLineEnd;
  // One byte holds two settings: the low five bits are the effect, the top three the brightness.
  // 0x45 gives effect index 5 and brightness 2, "较暗".
  const quint8 logoStyle = byteAt(b, 27);
  out += QStringLiteral("台标图文背景效果：") + BackgroundEffectName(logoStyle & 0x1F) + kLineEnd;
  // At most 0x60 in the top bits means brightness 0 to 3, so brightnessWord is never empty here.
  // Above that the line is left out together with the blank line that closes the logo section.
  if ((logoStyle & 0xE0) <= 0x60)
    out += QStringLiteral("台标亮度：") + brightnessWord(logoStyle >> 5) + kLineEnd + kLineEnd;

  out += QStringLiteral("静止信息尺寸（像素）：") + number(byteAt(b, 28) * 8) + QStringLiteral(" x ") +
         number(signedWordAt(b, 29)) + kLineEnd;
  out += QStringLiteral("静止信息水平偏移：") + number(byteAt(b, 31)) + kLineEnd;
  out += QStringLiteral("静止信息垂直位置：") + number(signedWordAt(b, 32)) + kLineEnd;
  // Packed like the logo style, but no blank line follows the brightness because this is the end
  // of the report.
  const quint8 pictureStyle = byteAt(b, 34);
  out += QStringLiteral("静止信息背景效果：") + BackgroundEffectName(pictureStyle & 0x1F) + kLineEnd;
  if ((pictureStyle & 0xE0) <= 0x60)
    out += QStringLiteral("静止信息亮度：") + brightnessWord(pictureStyle >> 5) + kLineEnd;
  return out;
}

QString addressList(const QByteArray& addresses) {
  QString out;
  for (const char a : addresses)
    out += QStringLiteral("[") + number(static_cast<quint8>(a)) + QStringLiteral("]、");
  return out;
}

}  // namespace

// ---- GB2312 character codes ----

QString characterOfCode(quint8 high, quint8 low) {
  // A zero high byte marks a single-byte character, so 00 41 is "A".
  if (high == 0) return singleByteCharacter(low);
  QByteArray pair;
  pair.append(static_cast<char>(high));
  pair.append(static_cast<char>(low));
  const QString decoded = fromGbk(pair);
  // The lead byte must be 0x80 or more, and the pair must decode to a single UTF-16 unit. B0 A1
  // passes as "啊"; 41 42 fails and gives one U+FFFD, not "AB".
  const bool one = decoded.size() == 1 && decoded[0].unicode() != kReplacement && high >= 0x80;
  return one ? decoded : QString(QChar(kReplacement));
}

QString decodeScrollText(const QByteArray& codes) {
  QString out;
  // Testing i + 1 keeps both bytes of the pair in range, and an empty text gives an empty string.
  for (qsizetype i = 0; i + 1 < codes.size(); i += 2)
    out += characterOfCode(byteAt(codes, i), byteAt(codes, i + 1));
  return out;
}

QString decodeStoredText(const QByteArray& bytes) {
  QString out;
  qsizetype i = 0;
  while (i < bytes.size()) {
    const quint8 first = byteAt(bytes, i);
    // The break is tested before pairing, so 0xFF is never taken as the first byte of a character.
    if (first == 0xFF) {
      out += kLineEnd;
      // The next byte is checked too, so a pair cannot swallow a line break. B0 A1 FF 41 gives
      // "啊", a line break, then "A" as a lone last byte.
      i += 1;
    } else if (i + 1 < bytes.size() && byteAt(bytes, i + 1) != 0xFF) {
      out += characterOfCode(first, byteAt(bytes, i + 1));
      i += 2;
    } else {
      out += singleByteCharacter(first);
      i += 1;
    }
  }
  return out;
}

// ---- device status report ----

quint16 statusTextLength(const QByteArray& header) {
  return static_cast<quint16>(byteAt(header, 0) << 8 | byteAt(header, 1));
}

bool statusReplyReadable(quint16 textLength) {
  // Widened to int so the sum cannot wrap; the longest readable text is 32728 bytes, which with
  // the 39-byte block makes 32767.
  return static_cast<int>(textLength) + kStatusBlockSize <= kMaxCountedRead;
}

QString BackgroundEffectName(int index) {
  static const std::array<const char16_t*, 17> kNames{
      u" ⒈蓝透明背景A", u" ⒉蓝透明背景B", u" ⒊蓝透明背景C", u" ⒋蓝透明背景D", u" ⒌绿透明背景A",
      u" ⒍绿透明背景B", u" ⒎绿透明背景C", u" ⒏绿透明背景D", u" ⒐灰透明背景A", u" ⒑灰透明背景B",
      u" ⒒灰透明背景C", u" ⒓灰透明背景D", u" ⒔蓝背景覆盖",  u" ⒕绿背景覆盖",  u" ⒖灰背景覆盖",
      u" ⒗黑背景覆盖",  u" ⒘无背景全透明"};
  // The style bytes carry a five-bit index, so 17 to 31 can arrive here and must not reach the
  // table.
  if (index < 0 || index >= static_cast<int>(kNames.size())) return {};
  return QString::fromUtf16(kNames[static_cast<size_t>(index)]);
}

QString scrollCountLine(quint8 code) {
  const QString label = QStringLiteral("滚动次数：");
  // Codes up to 21 stand for one run more than is shown: 1 gives 0 and 21 gives 20. The
  // subtraction is in int, so code 0 prints -1.
  if (code < 22) return label + number(code - 1);
  switch (code) {
    case 22: return label + QStringLiteral("30");
    case 23: return label + QStringLiteral("40");
    case 24: return label + QStringLiteral("50");
    case 25: return label + QStringLiteral("100");
    // Codes from 26 up mean scrolling without end; pauseLine uses the same boundary, so the two
    // must change together.
    default: return label + QStringLiteral("不停滚动");
  }
}

QString pauseLine(quint8 code, qint16 pauseSeconds, quint8 flag) {
  const QString head = QStringLiteral("滚动间歇时间：") + number(pauseSeconds) + QStringLiteral("秒");
  const QString noEffect = QStringLiteral("，间歇功能无效");
  // For a limited number of runs, zero is tested before the flag, so the cancelled wording appears
  // only with a positive pause.
  if (code <= 25) {
    if (pauseSeconds < 0) return {};
    if (pauseSeconds == 0) return head + noEffect + kLineEnd;
    if (flag == 0) return head + QStringLiteral("，但现已被取消了间歇功能") + kLineEnd;
    return head + kLineEnd;
  }
  // With endless scrolling the flag is not consulted and a line always results, even for a
  // negative pause.
  if (pauseSeconds > 0)
    return head + QStringLiteral("，但由于滚动次数设置了不停滚动，所以间歇功能无效") + kLineEnd;
  return head + noEffect + kLineEnd;
}

// The address is only printed in the heading. The order of the three parts is the order of the
// report's lines.
QString StatusReportText(const QString& address, quint8 fontSize, const QByteArray& text,
                         const QByteArray& block) {
  QString out = QString(10, QLatin1Char(' ')) + QStringLiteral("以下是地址码为 ") + address +
                QStringLiteral(" 的字幕信息") + kLineEnd + kLineEnd;
  out += scrollPart(fontSize, text);
  out += scrollSettings(block);
  out += pictureSettings(block);
  return out;
}

// ---- stored static subtitle ----

StoredSubtitleHeader parseStoredSubtitleHeader(const QByteArray& header) {
  return StoredSubtitleHeader{byteAt(header, 0), byteAt(header, 1),
                              static_cast<quint16>(byteAt(header, 2) << 8 | byteAt(header, 3))};
}

bool storedTextFollows(const StoredSubtitleHeader& header) {
  return header.kind == 0x01 && header.length != 0;
}

QString storedSubtitleHeading(quint8 address) {
  return QStringLiteral("(地址码 ") + number(address) + QStringLiteral(" 的设备)  ");
}

QString storedSubtitleFailure(quint8 address) {
  return storedSubtitleHeading(address) + QStringLiteral("通信错误！");
}

QString StoredSubtitleText(quint8 address, const StoredSubtitleHeader& header, const QByteArray& textBytes) {
  const QString heading = storedSubtitleHeading(address);
  // Tested before the kind, so an empty store gives the same text for subtitle and picture.
  if (header.length == 0) return heading + QStringLiteral("无静止字幕！");
  if (header.kind != 0x01) {
    // Width is kept in bytes for the total: sizeByte 10 and height 64 show 80 x 64 dots and 640
    // bytes.
    const qint64 width = header.sizeByte;
    return heading + QStringLiteral("图形格式：") + number(width * 8) + QStringLiteral(" x ") +
           number(header.length) + QStringLiteral("  总字节数：") + number(width * header.length);
  }
  const QString dots = header.sizeByte == 0x20 ? QStringLiteral("字幕为32x32点阵,信息内容是：")
                                               : QStringLiteral("字幕为48x48点阵,信息内容是：");
  return heading + dots + kLineEnd + kLineEnd + decodeStoredText(textBytes);
}

// ---- device scan ----

bool presenceAnswered(quint8 address, const QString& hexReply, const QByteArray& reply) {
  // The size test comes before reply[0] is read, so an empty reply counts as not connected.
  return hexReply != QStringLiteral("Err") && reply.size() == 1 && static_cast<quint8>(reply[0]) == address;
}

// The queue length is printed as passed, while the other two counts come from the lists; nothing
// here checks that they add up.
QString ScanReportText(int queueLength, const QByteArray& connected, const QByteArray& notConnected) {
  QString out;
  out += QStringLiteral("您共选择了") + number(queueLength) + QStringLiteral("个设备") + kLineEnd;
  out += QStringLiteral("已连接设备：") + number(connected.size()) + QStringLiteral("个") + kLineEnd;
  out += QStringLiteral("未连接设备：") + number(notConnected.size()) + QStringLiteral("个") + kLineEnd + kLineEnd;
  out += QStringLiteral("已连接设备地址码包括：") + addressList(connected) + kLineEnd + kLineEnd;
  out += QStringLiteral("未连接设备地址码包括：") + addressList(notConnected) + kLineEnd + kLineEnd;
  out += QStringLiteral("如果错误请检查：") + kLineEnd;
  static const std::array<const char16_t*, 8> kChecklist{
      u"① RS485(RS232)通信连线是否连接好？",
      u"② 通信端口及波特率是否设置正确？",
      u"③ 各无线数传模块是否连接好？",
      u"④ 各无线数传模块参数是否设置正确？",
      u"⑤ 以太网转RS485(RS232)模块是否连接好？",
      u"⑥ 以太网转RS485(RS232)模块参数是否设置正确？",
      u"⑦ 或者重新扫描试试",
      u"⑧ 其它没料到的问题 …，自己无法解决可联系供应商"};
  for (const char16_t* item : kChecklist) out += QString::fromUtf16(item) + kLineEnd;
  return out;
}

// ---- channel identity ----

QString versionText(quint8 version) {
  // The zero is a fixed prefix, not padding to a width: 99 gives "099" and 100 gives "100".
  return (version <= 99 ? QStringLiteral("0") : QString()) + number(version);
}

QString identitySuccessText(quint8 version, qint32 rate, const QString& address) {
  return QStringLiteral("成功读出! 版本号V") + versionText(version) + QStringLiteral("、波特率") + number(rate) +
         QStringLiteral("BPS、地址码") + address + QStringLiteral(" (十进制)");
}

QString identityUndetectedRateText(quint8 version, const QString& address) {
  return QStringLiteral("成功读出! 版本号V") + versionText(version) +
         QStringLiteral("、波特率未检测(线路不能改变波特率，按串口服务器的设置通信)、地址码") + address +
         QStringLiteral(" (十进制)");
}

QString identityFailureText() {
  return QStringLiteral("通信错误，请检查通信端口及连接线等是否正确，或设备有故障");
}

// Channels are counted from 0 in the code and from 1 in the text.
QString channelLine(int channel, const QString& result) {
  return QStringLiteral("第") + number(channel + 1) + QStringLiteral("路：") + result + kLineEnd;
}

}  // namespace caption

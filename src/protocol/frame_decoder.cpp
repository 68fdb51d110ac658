/*
 * Turns one message into a line of English or Chinese text, with no state kept between calls.
 * describeMessage leads: it checks the frame head and the length for the command, tries the
 * administration commands, checks the blocks, and then formats the content together with its
 * queue. That order matters, because the content formatters index frame bytes and blocks without
 * testing sizes themselves. Caption text takes a further step, from device codes to plain GBK
 * bytes to a QString.
 */
#include "protocol/frame_decoder.h"

#include <QStringList>
#include <array>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "protocol/gbk.h"

namespace caption {

namespace {

// The cast keeps bytes from 0x80 up positive where char is signed; comparisons such as >= 0xA1 and
// the arithmetic on fields need that.
quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

// The position in the table is the index carried in byte 5 of a 0x17 frame, so the order is part
// of the protocol: index 3 is 9600.
constexpr std::array<qint32, 8> kRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// The frame bytes a command needs before its line can be read (0: a command with no line).
qsizetype frameBytesNeeded(const FrameMessage& m) {
  // The numbers cover the fixed part of the frame; queue bytes may follow, so callers test for at
  // least this many. If a formatter starts to read a later byte, its number here must still cover
  // it.
  switch (m.command) {
    case 0x22: return 7;
    case 0x80: return 11;
    case 0x23: case 0x88: return 18;
    // Size separates the two uses of this code: exactly 5 bytes is a service read, and any other
    // length has to hold a 22-byte logo header, so a frame of 10 bytes is reported as damaged.
    case 0x89: return isServiceReadMessage(m) ? 5 : 22;
    case 0x20: case 0x84: case 0x91: return 5;
    case 0x24: return 8;
    case 0x8B: return 12;
    case 0x13: return 7;
    case 0x15: case 0x19: case 0x10: case 0x11: case 0x12: case 0x16: case 0x17: case 0x90: return 6;
    case 0xD2: return 4;
    default: return 0;
  }
}

// Why the blocks of a message cannot be read, or the empty text when they can.
QString blocksProblem(const FrameMessage& m, Wording w) {
  // Covers the commands whose text or parameters cannot be read without a block of a certain size.
  // A 0x23 message without a block is let through, and its line then ends in empty text.
  switch (m.command) {
    case 0x22:
      if (m.blocks.size() < 2)
        return worded(w, QStringLiteral("%1 of 2 blocks"), QStringLiteral("数据块 %1 个，应为 2 个")).arg(m.blocks.size());
      if (m.blocks[0].isEmpty()) return worded(w, QStringLiteral("empty size block"), QStringLiteral("字号块为空"));
      if (m.blocks[1].isEmpty()) return worded(w, QStringLiteral("empty text block"), QStringLiteral("文字块为空"));
      return {};
    case 0x80:
      if (m.blocks.isEmpty()) return worded(w, QStringLiteral("no power-on block"), QStringLiteral("缺少开机数据块"));
      // The power-on block is the last one, whether or not a queue block comes before it. Five
      // bytes are the least it can have: four in front of the text and the check byte behind it.
      if (m.blocks.back().size() < 5)
        return worded(w, QStringLiteral("power-on block of %1 bytes"), QStringLiteral("长度不符：开机数据块只有 %1 字节"))
            .arg(m.blocks.back().size());
      return {};
    case 0x20:
      // The block is 14 bytes with its check byte, but that byte is not read here, so 13 are
      // enough. value(0) gives an empty array when there is no block, which is then reported as 0
      // bytes.
      if (m.blocks.value(0).size() < 13)
        return worded(w, QStringLiteral("parameter block of %1 bytes"), QStringLiteral("长度不符：参数块只有 %1 字节"))
            .arg(m.blocks.value(0).size());
      return {};
    default:
      return {};
  }
}

QString damaged(const FrameMessage& m, const QString& reason, Wording w) {
  // Command and address come from the message fields and not from the frame, so the line can be
  // built even when the frame is empty.
  return commandHead(m.command) +
         worded(w, QStringLiteral(" to %1 damaged (%2): "), QStringLiteral(" 地址 %1 损坏（%2）：")).arg(m.address).arg(reason) +
         HexReply(m.frame);
}

// " temporary 112x96 at 1,470 style 0x26 for 0 s" for a 0x88 header.
QString pictureDetails(const QByteArray& f, Wording w) {
  const quint8 store = at(f, 12);
  const QString kind = store == 2   ? worded(w, QStringLiteral(" power-on"), QStringLiteral(" 开机图文"))
                       : store == 1 ? worded(w, QStringLiteral(" temporary"), QStringLiteral(" 临时图文"))
                                    : worded(w, QStringLiteral(" store %1"), QStringLiteral(" 存储区 %1")).arg(store);
  // Byte 4 counts bytes per row at eight pixels each, so 14 is shown as a width of 112. Height,
  // offsets and seconds are words with the high byte first.
  return kind + worded(w, QStringLiteral(" %1x%2 at %3,%4 style 0x%5 for %6 s"),
                       QStringLiteral(" %1×%2 位置 %3,%4 样式 0x%5 显示 %6 秒"))
                    .arg(at(f, 4) * 8)
                    .arg(wordAt(f, 5))
                    .arg(wordAt(f, 7))
                    .arg(wordAt(f, 9))
                    .arg(at(f, 11), 2, 16, QLatin1Char('0'))
                    .arg(wordAt(f, 15));
}

QString logoDetails(const QByteArray& f, Wording w) {
  // Bytes 4 to 11 are read as in the 0x88 header, but the times differ: the word at 17 is the
  // interval and the word at 19 the showing time. 00 3C followed by 00 0A reads "every 60 s for 10
  // s".
  return worded(w, QStringLiteral(" %1x%2 at %3,%4 style 0x%5 every %6 s for %7 s"),
                QStringLiteral(" %1×%2 位置 %3,%4 样式 0x%5 隔 %6 秒显示 %7 秒"))
      .arg(at(f, 4) * 8)
      .arg(wordAt(f, 5))
      .arg(wordAt(f, 7))
      .arg(wordAt(f, 9))
      .arg(at(f, 11), 2, 16, QLatin1Char('0'))
      .arg(wordAt(f, 17))
      .arg(wordAt(f, 19));
}

// " display function 10" or " display items mask 5 saved"; in Chinese what follows the name
// "显示项目" and the address (" 功能 10", " 项目码 5（保存）").
QString displayDetails(const QByteArray& f, Wording w) {
  // Byte 5 serves two forms of the command: from 8 up it is a function code, below 8 a mask of
  // three bits. Mask 5 is bits 0 and 2, the scrolling text and the logo. Byte 4, the save flag,
  // matters in the mask form alone.
  if (at(f, 5) >= 8) return worded(w, QStringLiteral(" display function %1"), QStringLiteral(" 功能 %1")).arg(at(f, 5));
  return worded(w, QStringLiteral(" display items mask %1%2"), QStringLiteral(" 项目码 %1%2"))
      .arg(at(f, 5))
      .arg(at(f, 4) == 1 ? worded(w, QStringLiteral(" saved"), QStringLiteral("（保存）")) : QString());
}

// The Chinese line of a content or control message whose frame and blocks are all there: the
// command's name as the window calls it, the address, then the fields.
QString describeContentChinese(const FrameMessage& m, const QString& head, const QString& to) {
  const QByteArray& f = m.frame;
  constexpr Wording zh = Wording::Chinese;
  // These cases read the same bytes as those in describeContent, so a change to a field's position
  // or meaning has to be made in both.
  switch (m.command) {
    case 0x22: {
      // blocksProblem has made sure that both blocks exist and hold at least one byte, so size - 1
      // cannot go negative. The byte dropped is the check byte, which would otherwise be decoded
      // as text.
      const QByteArray& text = m.blocks[1];
      return head + QStringLiteral(" 滚动字幕") + to + (at(f, 5) == 1 ? QStringLiteral(" 追加") : QStringLiteral(" 替换")) +
             (at(m.blocks[0], 0) == 1 ? QStringLiteral(" 小号字") : QStringLiteral(" 大号字")) + QStringLiteral("：") +
             decodeDeviceText(text.left(text.size() - 1));
    }
    case 0x80: {
      const QByteArray& block = m.blocks.back();
      return head + QStringLiteral(" 开机滚动字幕") + to + QStringLiteral("：") + decodeDeviceText(block.mid(4, block.size() - 5));
    }
    case 0x24: return head + QStringLiteral(" 自动关闭") + to + QStringLiteral("，%1 秒后").arg(wordAt(f, 5));
    case 0x23: return head + QStringLiteral(" 静止字幕") + to + staticTextDetails(m, zh);
    case 0x20: return head + QStringLiteral(" 滚动参数") + to + scrollParamsDetails(m.blocks.value(0), zh);
    case 0x88: return head + QStringLiteral(" 静止图片") + to + pictureDetails(f, zh);
    case 0x89:
      // Logos and QR codes share command 0x89, so the fixed style byte 0x87 is what tells them
      // apart; a frame with that style is named a QR code whatever its picture shows.
      return head + (at(f, 11) == kQrStyleByte ? QStringLiteral(" 二维码") : QStringLiteral(" 台标")) + to + logoDetails(f, zh);
    case 0x8B:
      return head + QStringLiteral(" 图片参数") + to +
             QStringLiteral(" 存储区 %1 位置 %2,%3 样式 0x%4")
                 .arg(at(f, 9))
                 .arg(wordAt(f, 4))
                 .arg(wordAt(f, 6))
                 .arg(at(f, 8), 2, 16, QLatin1Char('0'));
    case 0x13: return head + QStringLiteral(" 显示项目") + to + displayDetails(f, zh);
    case 0x19: return head + QStringLiteral(" 开关字幕") + to + (at(f, 4) == 0 ? QStringLiteral(" 关闭") : QStringLiteral(" 打开"));
    case 0x15: return head + (at(f, 4) == 0x05 ? QStringLiteral(" 重启") : QStringLiteral(" 清除开机内容")) + to;
    case 0xD2: return head + QStringLiteral(" 发送校验") + to;
    default: return head + to + QStringLiteral(" ") + HexReply(f);
  }
}

// The line of a content or control message whose frame and blocks are all there.
QString describeContent(const FrameMessage& m, const QString& head, const QString& to) {
  const QByteArray& f = m.frame;
  switch (m.command) {
    case 0x22: {
      const QByteArray& text = m.blocks[1];
      // The value 1 means append, or small in the size block; any other value reads as replace or
      // big.
      return head + QStringLiteral(" scroll") + to +
             (at(f, 5) == 1 ? QStringLiteral(" append") : QStringLiteral(" replace")) +
             (at(m.blocks[0], 0) == 1 ? QStringLiteral(" small") : QStringLiteral(" big")) + QStringLiteral(": ") +
             decodeDeviceText(text.left(text.size() - 1));
    }
    case 0x80: {
      const QByteArray& block = m.blocks.back();
      // Skips the four leading bytes and leaves out the check byte: a block of 9 bytes has its
      // text in bytes 4 to 7.
      return head + QStringLiteral(" power-on scroll") + to + QStringLiteral(": ") +
             decodeDeviceText(block.mid(4, block.size() - 5));
    }
    case 0x24:
      return head + QStringLiteral(" auto-close") + to + QStringLiteral(" after %1 s").arg(wordAt(f, 5));
    case 0x23:
      return head + QStringLiteral(" static") + to + staticTextDetails(m);
    case 0x20:
      return head + QStringLiteral(" scroll params") + to + scrollParamsDetails(m.blocks.value(0));
    case 0x88:
      return head + QStringLiteral(" picture") + to + pictureDetails(f, Wording::English);
    case 0x89:
      return head + (at(f, 11) == kQrStyleByte ? QStringLiteral(" qr code") : QStringLiteral(" logo")) + to +
             logoDetails(f, Wording::English);
    case 0x8B:
      return head + QStringLiteral(" picture params") + to +
             QStringLiteral(" store %1 at %2,%3 style 0x%4")
                 .arg(at(f, 9))
                 .arg(wordAt(f, 4))
                 .arg(wordAt(f, 6))
                 .arg(at(f, 8), 2, 16, QLatin1Char('0'));
    case 0x13:
      // The details stand before the address here but after it in the Chinese line; they bring
      // their own leading space, so both orders join cleanly.
      return head + displayDetails(f, Wording::English) + to;
    case 0x19:
      return head + (at(f, 4) == 0 ? QStringLiteral(" captions off") : QStringLiteral(" captions on")) + to;
    // Sub-code 0x05 is a restart; any other value is shown as clearing.
    case 0x15:
      return head + (at(f, 4) == 0x05 ? QStringLiteral(" restart") : QStringLiteral(" clear power-on content")) + to;
    case 0xD2:
      return head + QStringLiteral(" delivery query") + to;
    // Unknown commands end here with their bytes in hex. frameBytesNeeded asks 0 bytes for them,
    // so the four-byte head is all they need.
    default:
      return head + to + QStringLiteral(" ") + HexReply(f);
  }
}

}  // namespace

QString commandHead(quint8 command) {
  // The prefix is joined after the upper-casing, so its x stays small: 0x8B and not 0X8B.
  return QStringLiteral("0x") + QStringLiteral("%1").arg(command, 2, 16, QLatin1Char('0')).toUpper();
}

qint32 baudOfIndex(int index) {
  // The index may come straight from a received frame, so one outside the table gives 0 instead of
  // reading past the end.
  return index >= 0 && index < static_cast<int>(kRates.size()) ? kRates[static_cast<size_t>(index)] : 0;
}

bool isServiceReadMessage(const FrameMessage& m) { return m.command == 0x89 && m.frame.size() == 5; }

QByteArray queueOfMessage(const FrameMessage& m) {
  const QByteArray& f = m.frame;
  // The offsets equal the fixed lengths in frameBytesNeeded, and the two lists must change
  // together. A 0x22 frame with the queue 3 and 12 is 9 bytes long, and mid(7) leaves 03 0C. On a
  // frame that ends earlier mid gives an empty array, so this switch needs no length check first.
  switch (m.command) {
    case 0x22: return f.mid(7);
    case 0x24: return f.mid(8);
    case 0x23: case 0x88: return f.mid(18);
    case 0x20: return f.mid(5);
    // A second block is required because a single one is the power-on text itself and must not be
    // read as addresses. The size test guards byte 8 for callers that have not checked the frame.
    case 0x80: return f.size() > 8 && at(f, 8) > 0 && m.blocks.size() > 1 ? m.blocks.value(0) : QByteArray();
    case 0x89: return f.mid(22);
    case 0x8B: return f.mid(12);
    case 0x13: return f.mid(7);
    case 0x15: case 0x19: return f.mid(6);
    default: return {};
  }
}

QString decodeDeviceText(const QByteArray& codes) {
  // Two-byte codes, except a lone A1 (how the station sends a CR or an LF).
  QByteArray plain;
  // Rewrites the codes as plain GBK bytes and converts them in one go at the end. D6 D0 A3 C1 A1
  // A1 A3 B1 becomes D6 D0 41 20 31, which reads "中A 1".
  for (qsizetype i = 0; i < codes.size(); ++i) {
    const quint8 c = at(codes, i);
    // The second byte of a GB2312 code starts at A1, so a lead byte followed by something smaller,
    // or by nothing, is handled alone and does not swallow its neighbour.
    const bool pair = i + 1 < codes.size() && at(codes, i + 1) >= 0xA1;
    // A1 A1 and A3 pairs also meet the general pair test further down, so they have to be tested
    // before it.
    if (c == 0xA1 && pair && at(codes, i + 1) == 0xA1) {
      plain += ' ';
      ++i;
    } else if (c == 0xA3 && pair) {
      // Full-width forms lie 0x80 above their ASCII character in the second byte: C1 becomes 41,
      // the letter A.
      plain += static_cast<char>(at(codes, i + 1) - 0x80);
      ++i;
    } else if (c >= 0x81 && pair) {
      plain += codes.mid(i, 2);
      ++i;
    } else if (c == 0xA1) {
      // A line break becomes a space, so the decoded message stays on one line.
      plain += ' ';
    } else {
      plain += static_cast<char>(c);
    }
  }
  return fromGbk(plain);
}

QString decodeStaticText(const QByteArray& codes) {
  // FF is never a byte of a two-byte code, so the codes split cleanly at it.
  QStringList lines;
  // Empty parts are kept, so two FF in a row show as "//". D6 D0 FF CE C4 gives "中/文".
  for (const QByteArray& line : codes.split('\xFF')) lines.append(decodeDeviceText(line));
  return lines.join(QLatin1Char('/'));
}

QString staticTextDetails(const FrameMessage& m, Wording w) {
  const QByteArray& f = m.frame;
  // The last word read starts at byte 15 and ends at byte 16. describeMessage has already asked
  // for 18 bytes, so this guards direct callers.
  if (f.size() < 17) return {};
  const QByteArray& block = m.blocks.value(0);
  const quint8 style = at(f, 11);
  // The style byte is brightness × 32 + background: 0x26 is 38, which splits into brightness 1 and
  // background 6.
  QString s = worded(w, QStringLiteral(" %1 spacing %2 x %3 y %4 brightness %5 background %6"),
                     QStringLiteral(" %1 行距 %2 水平偏移 %3 垂直位置 %4 亮度 %5 背景 %6"))
                  .arg(at(f, 5) == 1 ? worded(w, QStringLiteral("small"), QStringLiteral("小号字"))
                                     : worded(w, QStringLiteral("big"), QStringLiteral("大号字")))
                  .arg(at(f, 6))
                  .arg(wordAt(f, 7))
                  .arg(wordAt(f, 9))
                  .arg(style / 32)
                  .arg(style % 32);
  if (at(f, 14) == 1) s += worded(w, QStringLiteral(" power-on"), QStringLiteral(" 保存为开机信息"));
  // Zero means no automatic closing, and the phrase is then left out.
  if (const quint16 close = wordAt(f, 15); close > 0)
    s += worded(w, QStringLiteral(" close %1 s"), QStringLiteral(" %1 秒后自动关闭")).arg(close);
  // The last byte of the block is its check byte and is not text.
  return s + worded(w, QStringLiteral(": "), QStringLiteral("：")) + decodeStaticText(block.left(block.size() - 1));
}

QString scrollParamsDetails(const QByteArray& b, Wording w) {
  if (b.size() < 13) return {};
  // Undoes the offsets and scales of the wire format. A first byte of 26 gives count 24, and the
  // cast wraps values below 2, so 0 shows as 254. Byte 8 carries the offset times 4, and the low
  // half of byte 9 is the video source. Byte 10 packs two fields: 13 is no-video index 6 with the
  // save bit set.
  return worded(w, QStringLiteral(": count %1 y %2 brightness %3 background %4 bar %5/%6 speed %7 x %8 video %9"),
                QStringLiteral("：滚动次数 %1 垂直位置 %2 亮度 %3 背景 %4 背景条 %5/%6 速度 %7 水平偏移 %8 视频 %9"))
             .arg(static_cast<quint8>(at(b, 0) - 2))
             .arg(wordAt(b, 1))
             .arg(at(b, 3))
             .arg(at(b, 4))
             .arg(at(b, 5))
             .arg(at(b, 6))
             .arg(at(b, 7))
             .arg(at(b, 8) / 4)
             .arg(at(b, 9) & 0x0F) +
         worded(w, QStringLiteral(" no-video %1 pause %2 s%3"), QStringLiteral(" 无视频输入 %1 间歇 %2 秒%3"))
             .arg(at(b, 10) >> 1)
             .arg(wordAt(b, 11))
             .arg((at(b, 10) & 1) == 1 ? worded(w, QStringLiteral(" save"), QStringLiteral(" 保存")) : QString());
}

namespace {

// The Chinese line of a read-back or administration command; the empty text for any other.
QString describeAdminChinese(const FrameMessage& m, const QString& head, const QString& to) {
  const QByteArray& f = m.frame;
  switch (m.command) {
    case 0x84: return head + QStringLiteral(" 读字幕信息") + to;
    case 0x90: return head + QStringLiteral(" 读静止字幕") + to;
    case 0x16: return head + QStringLiteral(" 在线检测") + to;
    case 0x10: return head + QStringLiteral(" 读版本 第 %1 路").arg(at(f, 4)) + to;
    case 0x12: return head + QStringLiteral(" 读地址 第 %1 路").arg(at(f, 4)) + to;
    case 0x11:
      // One written value covers four channel addresses: 5 gives 20 to 23.
      return head + QStringLiteral(" 写地址 %1（各路地址码 %2～%3）").arg(at(f, 5)).arg(at(f, 5) * 4).arg(at(f, 5) * 4 + 3) + to;
    case 0x17: return head + QStringLiteral(" 改波特率 %1（序号 %2）").arg(baudOfIndex(at(f, 5))).arg(at(f, 5));
    case 0x91: return head + QStringLiteral(" 下载字库 第 %1 块（%2 字节）").arg(at(f, 4)).arg(m.blocks.value(0).size());
    case 0x89:
      if (isServiceReadMessage(m)) return head + QStringLiteral(" 服务读取 类型 %1").arg(at(f, 4)) + to;
      // The empty text hands a logo header back to describeMessage, which formats it as content.
      return {};
    default: return {};
  }
}

}  // namespace

QString describeAdminMessage(const FrameMessage& m, Wording w) {
  const QByteArray& f = m.frame;
  // A frame that is too short gives the same empty text as a command of another kind, so a caller
  // that wants to report damage must check the length first, as describeMessage does.
  if (f.size() < frameBytesNeeded(m)) return {};
  const QString head = commandHead(m.command);
  if (w == Wording::Chinese) return describeAdminChinese(m, head, QStringLiteral(" 地址 %1").arg(m.address));
  const QString to = QStringLiteral(" to %1").arg(m.address);
  switch (m.command) {
    case 0x84: return head + QStringLiteral(" status") + to;
    case 0x90: return head + QStringLiteral(" stored subtitle") + to;
    case 0x16: return head + QStringLiteral(" presence") + to;
    case 0x10: return head + QStringLiteral(" version of channel %1").arg(at(f, 4)) + to;
    case 0x12: return head + QStringLiteral(" address of channel %1").arg(at(f, 4)) + to;
    case 0x11:
      return head + QStringLiteral(" address write %1 (channels %2..%3)")
                        .arg(at(f, 5))
                        .arg(at(f, 5) * 4)
                        .arg(at(f, 5) * 4 + 3) +
             to;
    case 0x17: return head + QStringLiteral(" baud -> %1 (index %2)").arg(baudOfIndex(at(f, 5))).arg(at(f, 5));
    case 0x91: return head + QStringLiteral(" font block %1 (%2 bytes)").arg(at(f, 4)).arg(m.blocks.value(0).size());
    case 0x89:
      if (isServiceReadMessage(m)) return head + QStringLiteral(" service read kind %1").arg(at(f, 4)) + to;
      return {};
    default: return {};
  }
}

QString describeMessage(const FrameMessage& m, Wording w) {
  // Four bytes cover the prefix, the address and the command code. Without the prefix the field
  // positions mean nothing, so nothing further is decoded.
  if (m.frame.size() < 4 || !m.frame.startsWith("\x5A\x5B"))
    return damaged(m, worded(w, QStringLiteral("no frame head"), QStringLiteral("缺少帧头")), w);
  // Has to come before any formatter runs, since they read fixed positions in the frame.
  if (const qsizetype need = frameBytesNeeded(m); m.frame.size() < need)
    return damaged(m,
                   worded(w, QStringLiteral("frame of %1 of %2 bytes"), QStringLiteral("长度不符：帧 %1 字节，应为 %2"))
                       .arg(m.frame.size())
                       .arg(need),
                   w);
  // Administration commands are finished here and skip the block check; an empty result means the
  // message is of another kind and goes on as content.
  if (const QString admin = describeAdminMessage(m, w); !admin.isEmpty()) return admin;
  if (const QString problem = blocksProblem(m, w); !problem.isEmpty()) return damaged(m, problem, w);
  QStringList queue;
  // The cast shows addresses from 128 up as positive numbers.
  for (char a : queueOfMessage(m)) queue.append(QString::number(static_cast<quint8>(a)));
  const QString to = worded(w, QStringLiteral(" to %1"), QStringLiteral(" 地址 %1")).arg(m.address) +
                     (queue.isEmpty() ? QString()
                                      : worded(w, QStringLiteral(" queue [%1]"), QStringLiteral(" 队列 [%1]"))
                                            .arg(queue.join(QLatin1Char(','))));
  if (w == Wording::Chinese) return describeContentChinese(m, commandHead(m.command), to);
  return describeContent(m, commandHead(m.command), to);
}

}  // namespace caption

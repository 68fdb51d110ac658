/*
 * Turns the writes sent on the line, taken in sending order, into readable rows in the chosen
 * wording. written() sorts each write into a frame or a block: frameRow() explains the frame and
 * fills blockSizes_ with the lengths of the blocks that must follow, and blockRow() uses up one
 * entry per block. current_ keeps the frame and its blocks, because the meaning of a block and of
 * its check depends on them. Frames that expect an answer are remembered in query_, so that
 * timedOut() can name the question left unanswered. Skipping or reordering writes would make later
 * blocks be read against the wrong frame.
 */
#include "protocol/line_decoder.h"

#include <QStringList>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "protocol/replies.h"

namespace caption {

namespace {

// Goes through quint8 because char may be signed, which would turn 0xFF into -1. It does no range
// check of its own, so callers test the length first.
quint8 at(const QByteArray& b, qsizetype i) { return static_cast<quint8>(b[i]); }

QString hexByte(quint8 v) { return commandHead(v); }  // "0x5A"

QList<int> queueList(const QByteArray& queue) {
  QList<int> list;
  for (char a : queue) list.append(static_cast<quint8>(a));
  return list;
}

QString queueText(const QByteArray& queue) {
  QStringList items;
  for (char a : queue) items.append(QString::number(static_cast<quint8>(a)));
  return QStringLiteral("[%1]").arg(items.join(QLatin1Char(',')));
}

// The frame layout of each command: bytes before the queue, the position of the queue count
// (-1: none), the position of the check byte (-1: none), and whether the queue is written in
// the frame's own write.
struct FrameShape {
  // Zero marks a command without a known layout, and written() uses that to reject the frame.
  qsizetype fixed = 0;
  int queueCountAt = -1;
  int checkAt = -1;
  bool queueInside = false;
};

// Needs at least four bytes. The values mirror the frame builders, so a changed field there must
// be changed here too.
FrameShape shapeOf(const QByteArray& f) {
  switch (at(f, 3)) {
    case 0x22: return {7, 4, 6, true};
    case 0x80: return {11, 8, 10, false};
    case 0x23: return {18, 4, 17, true};
    case 0x20: return {5, 4, -1, true};
    case 0x24: return {8, 4, -1, true};
    case 0x88: return {18, 13, 17, true};
    // One command has two layouts, told apart by length alone: five bytes is a read, and anything
    // else is measured against the 22-byte download header.
    case 0x89: return f.size() == 5 ? FrameShape{5, -1, -1, false} : FrameShape{22, 13, 21, true};
    case 0x8B: return {12, 11, -1, false};
    // Byte 5 decides where the queue goes: 8 or more means it is in the same write, less means it
    // comes as the next one. The size test keeps a truncated frame from being read past its end.
    case 0x13: return {7, 6, -1, f.size() > 5 && at(f, 5) >= 8};
    case 0x15: case 0x19: return {6, 5, -1, false};
    case 0x84: case 0x91: return {5, -1, -1, false};
    case 0x10: case 0x11: case 0x12: case 0x16: case 0x17: case 0x90: return {6, -1, -1, false};
    case 0xD2: return {4, -1, -1, false};
    default: return {};
  }
}

// Covers the commands that expect an answer whatever their length. 0x89 is a query only in its
// five-byte form, and 0x91 only once its data block has been sent, so both are handled where that
// is known.
bool isQuery(quint8 command) {
  switch (command) {
    case 0x10: case 0x12: case 0x16: case 0x84: case 0x90: case 0xD2: return true;
    default: return false;
  }
}

// The Chinese line of a frame's own fields, for the frames whose blocks follow in writes of
// their own; the empty text for the others.
QString frameFieldsChinese(const FrameMessage& m, const QString& head, const QString& to) {
  // The fields are read at fixed positions without length tests; frameRow() has already turned
  // away frames shorter than their fixed part.
  const QByteArray& f = m.frame;
  switch (m.command) {
    case 0x22:
      return head + QStringLiteral(" 滚动字幕") + to + (at(f, 5) == 1 ? QStringLiteral(" 追加") : QStringLiteral(" 替换"));
    case 0x80:
      return head + QStringLiteral(" 开机滚动字幕") + to +
             QStringLiteral(" %1，数据块 %2 字节").arg(at(f, 5) == 1 ? QStringLiteral("小号字") : QStringLiteral("大号字")).arg(wordAt(f, 6));
    case 0x20:
      return head + QStringLiteral(" 滚动参数") + to;
    case 0x24:
      return head + QStringLiteral(" 自动关闭") + to +
             QStringLiteral("，%1 秒后关闭%2").arg(wordAt(f, 5)).arg(at(f, 7) == 1 ? QStringLiteral("滚动字幕") : QStringLiteral("静止字幕"));
    case 0x91:
      return head + QStringLiteral(" 下载字库 第 %1 块").arg(at(f, 4)) + to;
    default:
      return {};
  }
}

// The line of a frame's own fields (the blocks that follow have rows of their own).
QString frameFields(const FrameMessage& m, Wording w) {
  const QByteArray& f = m.frame;
  const QString head = commandHead(m.command);
  const QString to = worded(w, QStringLiteral(" to %1"), QStringLiteral(" 地址 %1")).arg(m.address);
  // An empty line from the Chinese helper means it does not cover the command, and the switch
  // below then handles it in either wording.
  if (w == Wording::Chinese && m.command != 0x23) {
    if (const QString line = frameFieldsChinese(m, head, to); !line.isEmpty()) return line;
  }
  switch (m.command) {
    case 0x22:
      return head + QStringLiteral(" scroll") + to + (at(f, 5) == 1 ? QStringLiteral(" append") : QStringLiteral(" replace"));
    case 0x80:
      return head + QStringLiteral(" power-on scroll") + to +
             QStringLiteral(" %1, block of %2 bytes").arg(at(f, 5) == 1 ? QStringLiteral("small") : QStringLiteral("big")).arg(wordAt(f, 6));
    case 0x23: {
      // Works on a copy without blocks, so the details cover only the header fields. The separator
      // they end with is cut off, and the announced text length is put in place of the text.
      FrameMessage head23 = m;
      head23.blocks.clear();
      QString s = staticTextDetails(head23, w);
      s.chop(worded(w, QStringLiteral(": "), QStringLiteral("：")).size());  // before a text that comes in the next write
      return head + worded(w, QStringLiteral(" static"), QStringLiteral(" 静止字幕")) + to + s +
             worded(w, QStringLiteral(", text of %1 bytes"), QStringLiteral("，文字 %1 字节")).arg(wordAt(f, 12));
    }
    case 0x20:
      return head + QStringLiteral(" scroll params") + to;
    case 0x24:
      return head + QStringLiteral(" auto-close") + to +
             QStringLiteral(" after %1 s, %2").arg(wordAt(f, 5)).arg(at(f, 7) == 1 ? QStringLiteral("scrolling") : QStringLiteral("static"));
    case 0x91:
      return head + QStringLiteral(" font block %1").arg(at(f, 4)) + to;
    default: {
      // The rest carry all their fields in the frame; the whole-message line names them.
      FrameMessage alone = m;
      alone.blocks.clear();
      const QString admin = describeAdminMessage(alone, w);
      if (!admin.isEmpty()) return admin;
      QString line = describeMessage(alone, w);
      // the queue has a row of its own
      const qsizetype q = line.indexOf(worded(w, QStringLiteral(" queue ["), QStringLiteral(" 队列 [")));
      // Cuts from the blank before the word through the closing bracket. For " queue [1,2]" found
      // at 10 the bracket is at 21, so 21 - 10 + 1 = 12 characters go. frameRow() adds the queue
      // itself, and it would otherwise appear twice.
      if (q >= 0) line.remove(q, line.indexOf(QLatin1Char(']'), q) - q + 1);
      return line;
    }
  }
}

}  // namespace

// The names are Chinese in either wording. An unknown command, or -1 for no query, gives an empty
// text. 0x89 has a combined name because the command alone does not tell its uses apart.
QString commandName(int command) {
  switch (command) {
    case 0x10: return QStringLiteral("读版本");
    case 0x11: return QStringLiteral("写地址");
    case 0x12: return QStringLiteral("读地址");
    case 0x13: return QStringLiteral("显示项目");
    case 0x15: return QStringLiteral("重启/清除开机内容");
    case 0x16: return QStringLiteral("在线检测");
    case 0x17: return QStringLiteral("改波特率");
    case 0x19: return QStringLiteral("开关字幕");
    case 0x20: return QStringLiteral("滚动参数");
    case 0x22: return QStringLiteral("滚动字幕");
    case 0x23: return QStringLiteral("静止字幕");
    case 0x24: return QStringLiteral("自动关闭");
    case 0x80: return QStringLiteral("开机滚动字幕");
    case 0x84: return QStringLiteral("读字幕信息");
    case 0x88: return QStringLiteral("静止图片");
    case 0x89: return QStringLiteral("台标/二维码/服务读取");
    case 0x8B: return QStringLiteral("图片参数");
    case 0x90: return QStringLiteral("读静止字幕");
    case 0x91: return QStringLiteral("下载字库");
    case 0xD2: return QStringLiteral("发送校验");
    default: return {};
  }
}

// Besides returning the text it marks the row as damaged on a mismatch. It never clears the mark,
// so several tests can run on one row in any order.
QString LineDecoder::checkText(DecodedRow& row, quint8 got, quint8 want) const {
  if (got == want) return say(QStringLiteral(", check ok"), QStringLiteral("，校验正确"));
  row.damaged = true;
  return say(QStringLiteral(", check bad (%1, expected %2)"), QStringLiteral("，校验错（%1，应为 %2）")).arg(hexByte(got), hexByte(want));
}

// Returns only the wording; the caller has to mark the row as damaged.
QString LineDecoder::lengthText(qsizetype bytes, qsizetype want) const {
  return say(QStringLiteral("%1 bytes where %2 belong"), QStringLiteral("长度不符：%1 字节，应为 %2")).arg(bytes).arg(want);
}

// Valid only while query_ holds a command, since -1 would be cast to 0xFF. timedOut() tests this
// first.
QString LineDecoder::queryText() const {
  return say(QStringLiteral("%1 from %2"), QStringLiteral("%1 地址 %2"))
      .arg(commandHead(static_cast<quint8>(query_)))
      .arg(queryAddress_);
}

// Forgets the previous message together with its pending blocks and its query. queryDetail_ may
// stay, because it is set again whenever a query is recorded.
void LineDecoder::reset() {
  current_ = FrameMessage{};
  queue_.clear();
  toAll_ = false;
  blockSizes_.clear();
  query_ = -1;
  queryAddress_ = -1;
  replyStep_ = 0;
}

DecodedRow LineDecoder::written(const QByteArray& bytes) {
  // The length test must come first, since shapeOf() reads byte 3.
  const bool head = bytes.size() >= 4 && bytes.startsWith("\x5A\x5B") && shapeOf(bytes).fixed > 0;
  // A block of the expected size is a block even when its data happen to begin like a frame.
  if (!blockSizes_.isEmpty() && (!head || blockSizes_.front() == bytes.size())) return blockRow(bytes);
  if (head) return frameRow(bytes);
  // Drops the old query as well, so a later timeout is not blamed on a question asked before these
  // bytes.
  reset();
  DecodedRow row;
  row.damaged = true;
  row.meaning = bytes.startsWith("\x5A\x5B") && bytes.size() >= 4
                    ? say(QStringLiteral("unknown command %1: %2"), QStringLiteral("未知命令 %1：%2"))
                          .arg(hexByte(at(bytes, 3)), HexReply(bytes))
                    : say(QStringLiteral("unknown bytes (no frame head): %1"), QStringLiteral("未知数据（缺少帧头）：%1"))
                          .arg(HexReply(bytes.left(64)));
  return row;
}

// Starts a new message, so blocks still owed by the previous one are no longer expected.
DecodedRow LineDecoder::frameRow(const QByteArray& f) {
  reset();
  current_ = FrameMessage{at(f, 2), at(f, 3), f, {}};
  DecodedRow row{at(f, 3), at(f, 2), {}, false, {}, false};
  const FrameShape shape = shapeOf(f);
  // Must come before any field is read. The message is dropped and no blocks are queued, so
  // whatever follows is judged on its own.
  if (f.size() < shape.fixed) {
    row.damaged = true;
    row.meaning = commandHead(at(f, 3)) + say(QStringLiteral(" to %1 damaged (frame of %2 of %3 bytes): %4"),
                                              QStringLiteral(" 地址 %1 损坏（长度不符：帧 %2 字节，应为 %3）：%4"))
                                              .arg(at(f, 2)).arg(f.size()).arg(shape.fixed).arg(HexReply(f));
    current_ = FrameMessage{};
    return row;
  }
  row.meaning = frameFields(current_, w_);
  // A layout without a count position has no queue, which is treated as a count of zero.
  const int queued = shape.queueCountAt >= 0 ? at(f, shape.queueCountAt) : 0;
  // Takes all bytes after the fixed part, even if they do not match the count; the length test
  // further down reports the difference.
  if (shape.queueInside && queued > 0) {
    row.meaning += say(QStringLiteral(" queue "), QStringLiteral(" 队列 ")) + queueText(f.mid(shape.fixed));
    queue_ = queueList(f.mid(shape.fixed));
  }
  // 0xFF means all devices only when no queue narrows it down. A broadcast frame with a queue
  // count of 2 is meant for those two addresses.
  toAll_ = at(f, 2) == 0xFF && queued == 0;
  row.queue = queue_;
  row.toAll = toAll_;
  // The range stops before the check byte, just as the builders compute it before appending the
  // check and the queue.
  if (shape.checkAt >= 0) row.meaning += checkText(row, at(f, shape.checkAt), XorCheck(f, 4, shape.checkAt));
  // A scroll frame with three queued addresses must be 7 + 3 = 10 bytes. A queue sent separately
  // does not count towards the frame.
  const qsizetype want = shape.fixed + (shape.queueInside ? queued : 0);
  if (f.size() != want) {
    row.damaged = true;
    row.meaning += say(QStringLiteral(", "), QStringLiteral("，")) + lengthText(f.size(), want);
  }
  // Has to be appended before the content sizes below, because the queue is written first and
  // blockRow() takes the sizes in order.
  if (!shape.queueInside && queued > 0) {
    row.meaning += say(QStringLiteral(", queue of %1 follows"), QStringLiteral("，随后发送 %1 个地址的队列")).arg(queued);
    blockSizes_.append(queued);
  }
  // Content lengths in sending order, each including its check byte where there is one. A bitmap
  // of 16 bytes per row and 32 rows needs 16 * 32 + 1 = 513. The scroll text length is still
  // unknown, so -1 stands in until the size block has been read.
  switch (at(f, 3)) {
    case 0x22: blockSizes_ << 3 << -1; break;
    case 0x80: blockSizes_ << qsizetype{wordAt(f, 6)} + 1; break;
    case 0x23: blockSizes_ << qsizetype{wordAt(f, 12)} + 1; break;
    case 0x20: blockSizes_ << 14; break;
    case 0x88: blockSizes_ << qsizetype{at(f, 4)} * wordAt(f, 5) + 1; break;
    case 0x89: if (f.size() != 5) blockSizes_ << qsizetype{at(f, 4)} * wordAt(f, 5) + 1; break;
    case 0x91: blockSizes_ << kFontBlockSize; break;
    default: break;
  }
  // Remembers what was asked. The detail is the first parameter byte, or 0 for a frame that ends
  // after its head.
  if (isQuery(at(f, 3)) || (at(f, 3) == 0x89 && f.size() == 5)) {
    query_ = at(f, 3);
    queryAddress_ = at(f, 2);
    queryDetail_ = f.size() > 4 ? at(f, 4) : 0;
  }
  return row;
}

DecodedRow LineDecoder::blockRow(const QByteArray& b) {
  // Removed before the content is decoded, so that the front of the list is then the next block;
  // the scroll size block relies on this to set the text length.
  const qsizetype want = blockSizes_.takeFirst();
  // Counted before the append, so 0 means this is the first block after the frame.
  const int blocksBefore = static_cast<int>(current_.blocks.size());
  current_.blocks.append(b);
  const QByteArray& f = current_.frame;
  DecodedRow row{current_.command, current_.address, commandHead(current_.command) + QLatin1Char(' '), false, {}, false};
  const FrameShape shape = shapeOf(f);
  // A queue sent on its own is always the first block. Once it has passed, the same command's next
  // block is content.
  const bool queueBlock = !shape.queueInside && shape.queueCountAt >= 0 && blocksBefore == 0 &&
                          at(f, shape.queueCountAt) > 0;
  if (queueBlock) {
    row.meaning += say(QStringLiteral("queue "), QStringLiteral("队列 ")) + queueText(b);
    queue_ = queueList(b);
  } else if (b.isEmpty()) {
    row.meaning += say(QStringLiteral("empty block"), QStringLiteral("空数据块"));
  } else {
    // Reached only with at least one byte, which the decoding needs because it splits off the last
    // one.
    row.meaning += contentBlockText(b, blocksBefore, row);
  }
  // A negative size means the length was not known in advance, so there is nothing to compare.
  if (want >= 0 && b.size() != want) {
    row.damaged = true;
    row.meaning +=
        say(QStringLiteral(" ("), QStringLiteral("（")) + lengthText(b.size(), want) + say(QStringLiteral(")"), QStringLiteral("）"));
  }
  row.queue = queue_;
  row.toAll = toAll_;
  return row;
}

// Expects `b` to be non-empty and already stored in current_.blocks. A bad check marks `row` as
// damaged, while a wrong length is left to blockRow().
QString LineDecoder::contentBlockText(const QByteArray& b, int blocksBefore, DecodedRow& row) {
  const QByteArray& f = current_.frame;
  QString text;
  // Splits off the check byte that ends most content blocks. The scroll size block and the font
  // data have none and are read whole.
  const QByteArray body = b.left(b.size() - 1);
  const quint8 last = at(b, b.size() - 1);
  switch (current_.command) {
    case 0x22:
      if (blocksBefore == 0) {
        text += say(QStringLiteral("size: %1"), QStringLiteral("字号：%1"))
                    .arg(at(b, 0) == 1 ? say(QStringLiteral("small"), QStringLiteral("小号字"))
                                       : say(QStringLiteral("big"), QStringLiteral("大号字")));
        if (b.size() >= 3) {
          text += say(QStringLiteral(", %1 code bytes"), QStringLiteral("，字符码 %1 字节")).arg(wordAt(b, 1));
          // Replaces the -1 placeholder: 24 announced code bytes mean that the next write must be
          // 25 bytes long.
          if (!blockSizes_.isEmpty()) blockSizes_.front() = qsizetype{wordAt(b, 1)} + 1;
        }
      } else {
        // The size block is the first stored block here, since a scroll frame carries its queue
        // inside. Its bytes belong to the check, as in ScrollTextBlock().
        text += say(QStringLiteral("text: "), QStringLiteral("文字：")) + decodeDeviceText(body) +
                checkText(row, last, static_cast<quint8>(XorCheck(current_.blocks.front()) ^ XorCheck(body)));
      }
      break;
    case 0x80:
      // Skips the four leading bytes, FE 00 and the length word, and leaves out the check byte.
      // The check itself covers those four bytes too.
      text += say(QStringLiteral("power-on text: "), QStringLiteral("开机文字：")) + decodeDeviceText(b.mid(4, b.size() - 5)) +
              checkText(row, last, XorCheck(body));
      break;
    case 0x23:
      text += say(QStringLiteral("text: "), QStringLiteral("文字：")) + decodeStaticText(body) + checkText(row, last, XorCheck(body));
      break;
    case 0x20:
      // The check is at byte 13. A shorter block gets no verdict on it and is reported by its
      // length instead.
      text += say(QStringLiteral("params"), QStringLiteral("参数")) + scrollParamsDetails(b, w_) +
              (b.size() >= 14 ? checkText(row, at(b, 13), XorCheck(b, 0, 13)) : QString());
      break;
    // Width in dots is bytes per row times 8, so 16 bytes show as 128.
    case 0x88: case 0x89:
      text += say(QStringLiteral("bitmap %1x%2, %3 bytes"), QStringLiteral("点阵 %1×%2，%3 字节"))
                  .arg(at(f, 4) * 8).arg(wordAt(f, 5)).arg(body.size()) +
              checkText(row, last, XorCheck(body));
      break;
    case 0x91:
      text += say(QStringLiteral("font block %1 data, %2 bytes"), QStringLiteral("字库第 %1 块数据，%2 字节")).arg(at(f, 4)).arg(b.size());
      // The answer is expected after the data, not after the block header, so the query is
      // recorded only now, with the block number as its detail.
      query_ = 0x91;
      queryAddress_ = current_.address;
      queryDetail_ = at(f, 4);
      replyStep_ = 0;
      break;
    default:
      text += say(QStringLiteral("block: "), QStringLiteral("数据块：")) + HexReply(b.left(64));
      break;
  }
  return text;
}

// Distinguishes silence from a wrong number of bytes: with `got` above 0 an answer came but did
// not fit, for example 8 bytes where 4 belong. Both cases are also worded for the situation where
// no query is open.
DecodedRow LineDecoder::timedOut(int expected, int got) {
  DecodedRow row{query_, queryAddress_, {}, true, {}, query_ >= 0 && queryAddress_ == 0xFF};
  // Built before query_ is cleared below. The numbered place markers let the two wordings order
  // the values differently while sharing one argument order.
  const QString query = query_ < 0 ? QString() : queryText();
  if (got > 0)  // answers came, but not the count the read takes (several devices answering, say)
    row.meaning = query_ < 0 ? say(QStringLiteral("count mismatch: %1 bytes arrived where %2 belong, no query"),
                                   QStringLiteral("字节数不符：收到 %1 字节，应为 %2，没有询问"))
                                   .arg(got).arg(expected)
                             : say(QStringLiteral("count mismatch: %1 bytes arrived for %2 where %3 belong, not taken"),
                                   QStringLiteral("字节数不符：%2 收到 %1 字节，应为 %3，未采用"))
                                   .arg(got).arg(query).arg(expected);
  else
    row.meaning = query_ < 0 ? say(QStringLiteral("timeout: %1 bytes expected, no query"), QStringLiteral("超时：等待 %1 字节，没有询问"))
                                   .arg(expected)
                             : say(QStringLiteral("timeout: no answer to %1 (%2 bytes expected)"),
                                   QStringLiteral("超时：%1 无应答（应收 %2 字节）"))
                                   .arg(query).arg(expected);
  // The question is closed, so a second timeout is reported as having no query. The current
  // message and its pending blocks are kept.
  query_ = -1;
  replyStep_ = 0;
  return row;
}

}  // namespace caption

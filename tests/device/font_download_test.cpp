// The font library download against a scripted device, and the service read-back.
#include <QDir>
#include <QFile>

#include "../text/text_fixture.h"

#include "window_sends/device_sends.h"

using namespace caption;
using caption::testing::TextFixture;

namespace {

// 51 blocks of 4096 bytes: 51 * 4096 = 208896. The block numbers in the headers therefore run from
// 0 to 50.
constexpr int kLibrary = 208896;

// The scripted device lives in line.onWrite: a header tells it the block number, the data pieces
// are counted down, and the answer goes out once the count reaches zero. Tests steer it through
// these fields, which are read at the time of each answer.
struct Font : TextFixture {
  // The device's answer after block i: the byte to send (-1: silence) and its delay.
  QMap<int, int> answerOf;
  // Counted from the last piece of the block, not from its header.
  qint64 answerDelayMs = 30;
  // More devices on the line: each answers too, this much after the one before (their answers
  // for a block: `extraAnswerOf`, else the same byte).
  int extraDevices = 0;
  qint64 extraGapMs = 15;
  QMap<int, int> extraAnswerOf;
  // Set by each header and used to look up the answer when the block is complete.
  int currentBlock = -1;
  // Counts down from 4096. At zero no block is open, and writes that are not headers are ignored.
  qint64 blockBytesLeft = 0;

  Font() {
    // The link's error texts name the port, and the tests below compare them with COM1 in them.
    link.setEntryName(QStringLiteral("COM1"));
    // A device that counts the 4096 bytes after each header and then answers.
    line.onWrite = [this](const QByteArray& bytes, qint64 atMs) {
      // The length and the first four bytes together mark a header. The data goes out in pieces of
      // 64 bytes, so the content of a block cannot be taken for one.
      if (bytes.size() == 5 && bytes.startsWith("\x5A\x5B\xFF\x91")) {
        currentBlock = static_cast<quint8>(bytes[4]);
        blockBytesLeft = 4096;
        return;
      }
      if (blockBytesLeft <= 0) return;
      blockBytesLeft -= bytes.size();
      // Only the piece that completes the 4096 bytes exactly triggers an answer, so a block with
      // missing or surplus bytes runs into the timeout.
      if (blockBytesLeft != 0) return;
      // 0x55 is the acknowledgement the download accepts, and blocks without an entry get it.
      const int answer = answerOf.value(currentBlock, 0x55);
      if (answer >= 0) line.deliver(QByteArray(1, static_cast<char>(answer)), atMs + answerDelayMs);
      // With the default delays and two extra devices, the answers arrive 30, 45 and 60 ms after
      // the block's last piece.
      for (int d = 1; d <= extraDevices; ++d)
        line.deliver(QByteArray(1, static_cast<char>(extraAnswerOf.value(currentBlock, answer))),
                     atMs + answerDelayMs + d * extraGapMs);
    };
  }

  // A file of `size` bytes whose blocks all differ from each other.
  QString libraryFile(qint64 size, const QString& name = QStringLiteral("font.bin")) const {
    QByteArray bytes(size, '\0');
    // The block number shifts the pattern, so a block that is skipped, repeated or out of place
    // shows up. Block 0 starts with 0 and block 1 with (4096 * 7 + 13) % 251 = 71. Each further
    // block adds 71 modulo the prime 251, so the first 51 starting values all differ.
    for (qint64 i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + i / 4096 * 13) % 251);
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros can be used only in functions that
    // return void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    EXPECT_EQ(f.write(bytes), size);
    return path;
  }
  static QByteArray contentOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // What should go out for blocks 0..last: each header followed by its 4096 bytes.
  static QByteArray expectedStream(const QByteArray& library, int last) {
    QByteArray out;
    for (int i = 0; i <= last; ++i) {
      // The number is padded to two hex digits so that each header has five bytes: block 10
      // becomes 0a and block 50 becomes 32.
      out += QByteArray::fromHex(QByteArray("5A5BFF91") + QByteArray::number(i, 16).rightJustified(2, '0'));
      out += library.mid(i * 4096, 4096);
    }
    return out;
  }
  // The 5-byte writes (the headers), as hex.
  QStringList headers() const {
    QStringList out;
    // The length alone is enough here, because the data pieces are 64 bytes long.
    for (const auto& w : line.writes())
      if (w.bytes.size() == 5) out.append(HexReply(w.bytes));
    return out;
  }
};

// The box is compared as one value, with icon, title, text and buttons. The message for a finished
// download has the same shape, with ok as its title.
Message errorBox(const QString& title, const QString& text) {
  return Message{Icon::Error, title, text, Buttons::Ok, Answer::Ok};
}

}  // namespace

TEST_F(Font, AWholeLibraryGoesOutAs51AcknowledgedBlocks) {
  line.setBaudRate(9600);
  const QString path = libraryFile(kLibrary);
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Done);

  QStringList expectedHeaders;
  for (int i = 0; i <= 50; ++i) expectedHeaders.append(QStringLiteral("5A5BFF91%1").arg(i, 2, 16, QLatin1Char('0')).toUpper());
  EXPECT_EQ(headers(), expectedHeaders);
  EXPECT_EQ(expectedHeaders.last(), QStringLiteral("5A5BFF9132"));
  // Compared inside EXPECT_TRUE, so that a mismatch does not print two streams of 209151 bytes
  // each.
  EXPECT_TRUE(line.written() == expectedStream(contentOf(path), 50));
  // Each block in pieces of at most 64 bytes, all at the line's rate.
  for (const auto& w : line.writes()) {
    EXPECT_LE(w.bytes.size(), 64);
    EXPECT_EQ(w.baudRate, 9600);
  }
  // Each block is one header and 4096 / 64 = 64 pieces, which makes 3315 writes in all.
  EXPECT_EQ(line.writes().size(), 51 * (1 + 64));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message, errorBox(QStringLiteral("ok"), QStringLiteral("下载完成")));
  EXPECT_EQ(station.RichTextBox1, path);
  EXPECT_FALSE(line.isOpen());
  EXPECT_FALSE(op.noticeVisible);
}

TEST_F(Font, EachHeaderIsSentAndDrainedBeforeItsBlock) {
  const QString path = libraryFile(kLibrary);
  ASSERT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Done);
  const auto& writes = line.writes();
  // The bound leaves out the last write, because each header is compared with the write after it.
  for (qsizetype i = 0; i + 1 < writes.size(); ++i) {
    if (writes[i].bytes.size() != 5) continue;
    // Header, its 2 ms tail, then the block's own 2 ms lead.
    EXPECT_GE(writes[i + 1].atMs - writes[i].atMs, 4) << i;
    EXPECT_EQ(writes[i + 1].bytes.size(), 64) << i;
  }
}

TEST_F(Font, AWrongOrMissingAnswerStopsAtThatBlock) {
  struct Row {
    int block;
    int answer;  // -1: silent
    QString message;
  };
  // A block in the middle, the first, the last and another in the middle. 0x54 differs from the
  // accepted 0x55 in a single bit, and 0xAA in all eight.
  const Row rows[] = {{7, 0x00, QStringLiteral("返回错误2  7")},
                      {0, -1, QStringLiteral("返回错误2  0")},
                      {50, 0x54, QStringLiteral("返回错误2  50")},
                      {23, 0xAA, QStringLiteral("返回错误2  23")}};
  const QString path = libraryFile(kLibrary);
  const QByteArray library = contentOf(path);
  for (const Row& row : rows) {
    // All rows share one line and one operator. Without clearing, the writes and boxes would add
    // up, and the bad answer of the previous row would still apply.
    line.clearRecord();
    op.messages.clear();
    answerOf.clear();
    answerOf[row.block] = row.answer;
    EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Stopped) << row.block;
    ASSERT_EQ(op.messages.size(), 1) << row.block;
    EXPECT_EQ(op.messages[0].message, errorBox(QStringLiteral("错误"), row.message));
    // Blocks up to the failing one went out, none after it.
    EXPECT_EQ(headers().size(), row.block + 1) << row.block;
    EXPECT_TRUE(line.written() == expectedStream(library, row.block)) << row.block;
    EXPECT_FALSE(line.isOpen());
    EXPECT_FALSE(op.noticeVisible);
    // The link closed before the message.
    EXPECT_LT(line.events().last().atMs, op.messages[0].atMs + 1);
  }
}

TEST_F(Font, ASilentDeviceIsGiven5500MsOfSilence) {
  const QString path = libraryFile(kLibrary);
  // Blocks 0 to 2 are acknowledged, so the last write of the run is the last piece of block 3 and
  // the silence starts there.
  answerOf[3] = -1;
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Stopped);
  const qint64 lastWrite = line.writes().last().atMs;
  const qint64 closedAt = line.events().last().atMs;
  // SendBytes' 2 ms tail, more than 5500 ms of silence, CloseLink's 100 ms.
  EXPECT_GT(closedAt - lastWrite, 2 + 5500 + 100);
  // Together with the check above, the link must close between 5603 and 5607 ms after the last
  // write.
  EXPECT_LE(closedAt - lastWrite, 2 + 5500 + 100 + 5);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("返回错误2  3")});
}

// Three devices on the line each acknowledge every block: the download succeeds and says how
// many acknowledged; a block where one device answers something else is still the error.
TEST_F(Font, SeveralDevicesEachAcknowledge) {
  const QString path = libraryFile(kLibrary);
  // Two more besides the first device, which makes the 3 in the expected text.
  extraDevices = 2;
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Done);
  EXPECT_EQ(headers().size(), 51);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("下载完成\r\n每一块都有 3 台设备应答")});

  op.messages.clear();
  line.clearRecord();
  // The first device still sends 0x55 for block 7 and the two others send 0x00 after it, so one
  // good answer is not enough to go on.
  extraAnswerOf[7] = 0x00;  // the others refuse block 7
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Stopped);
  EXPECT_EQ(headers().size(), 8);
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("返回错误2  7")});
}

TEST_F(Font, ALateAnswerWithinTheTimeoutIsAccepted) {
  const QString path = libraryFile(kLibrary);
  // Just below the 5500 ms of silence that end the wait. The delay applies to every block, so each
  // of the 51 waits comes close to the limit.
  answerDelayMs = 5400;
  answerOf[0] = 0x55;
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Done);
  EXPECT_EQ(headers().size(), 51);
}

TEST_F(Font, OnlyTheFirst208896BytesOfALongerFileAreSent) {
  // 5000 bytes are more than one block, so a download that ran on to the end of the file would
  // send at least a 52nd header.
  const QString path = libraryFile(kLibrary + 5000);
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Done);
  EXPECT_EQ(line.written().size(), 51 * (5 + 4096));
  EXPECT_TRUE(line.written() == expectedStream(contentOf(path).left(kLibrary), 50));
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("下载完成")});
}

TEST_F(Font, AShortFileIsRefusedWithTheSizes) {
  struct Row {
    qint64 size;
    QString text;
  };
  // One byte too few, an empty file, and a file of exactly one block.
  const Row rows[] = {
      {kLibrary - 1, QStringLiteral("字库文件长度不足：需要 208896 字节，该文件只有 208895 字节，未下载。")},
      {0, QStringLiteral("字库文件长度不足：需要 208896 字节，该文件只有 0 字节，未下载。")},
      {4096, QStringLiteral("字库文件长度不足：需要 208896 字节，该文件只有 4096 字节，未下载。")}};
  for (const Row& row : rows) {
    op.messages.clear();
    const QString path = libraryFile(row.size, QStringLiteral("short%1.bin").arg(row.size));
    EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Stopped) << row.size;
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message, errorBox(QStringLiteral("错误"), row.text));
    // The path is entered in the field even when the file is refused.
    EXPECT_EQ(station.RichTextBox1, path);
  }
  // Opening the port would leave an event, so the length is checked before the port is touched.
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(op.notices.isEmpty());
}

TEST_F(Font, AFileThatCannotBeReadIsNamed) {
  const QString missing = dir.filePath(QStringLiteral("none.bin"));
  // A folder exists under its path but cannot be opened as a file, so it has to give the same
  // message as a missing one.
  const QString folder = dir.filePath(QStringLiteral("folder.bin"));
  ASSERT_TRUE(QDir().mkpath(folder));
  for (const QString& path : {missing, folder}) {
    op.messages.clear();
    EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, path)), Outcome::Stopped) << path.toStdString();
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message, errorBox(QStringLiteral("错误"), QStringLiteral("无法读取字库文件：") + path));
    EXPECT_EQ(station.RichTextBox1, path);
  }
  EXPECT_TRUE(line.events().isEmpty());
}

TEST_F(Font, NoPathDoesNothing) {
  station.RichTextBox1 = QStringLiteral("text");
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, QString())), Outcome::Stopped);
  // An empty path leaves the field as it was, unlike a file that is refused, whose path is
  // entered.
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("text"));
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_TRUE(line.events().isEmpty());
}

TEST_F(Font, APortThatCannotOpenSendsNothing) {
  line.openError = 8005;
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, libraryFile(kLibrary))), Outcome::LinkFailed);
  // Error 8005 is told as a port in use by another program, with the name set in the fixture.
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("串口COM1已被其它程序占用")});
  EXPECT_TRUE(line.writes().isEmpty());
}

TEST_F(Font, APortLostDuringABlockIsALinkFailure) {
  // Blocks 0 to 2 with their headers take 12303 bytes. Of the next 100, five are the header of
  // block 3, so the cut falls 95 bytes into its data.
  line.cutAfterBytes = 3 * (5 + 4096) + 100;  // in the middle of block 3
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, libraryFile(kLibrary))), Outcome::LinkFailed);
  EXPECT_EQ(op.texts(),
            QStringList{QStringLiteral("串口COM1连接已中断（设备被拔出或线路断开），请检查连线后重新选择串口。")});
  // The header of block 3 left before the cut, so there are four headers although only three
  // blocks were completed.
  EXPECT_EQ(headers().size(), 4);
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Font, ProgressRunsBeforeTheFirstBlockAndAfterEachAcknowledgedOne) {
  answerDelayMs = 40;
  QList<FontProgress> seen;
  QList<qint64> times;
  const auto record = [&](const FontProgress& p) {
    seen.append(p);
    times.append(clock.nowMs());
  };
  ASSERT_EQ(doneValue(DownloadFontLibrary(ctx, libraryFile(kLibrary), record)), Outcome::Done);
  // One call before the first block and one after each of the 51.
  ASSERT_EQ(seen.size(), 52);
  // -1 stands for no estimate yet, as no block has been timed at this point.
  EXPECT_EQ(seen[0].remainingMs, -1);
  QStringList expectedNotices;
  for (int k = 0; k < seen.size(); ++k) {
    EXPECT_EQ(seen[k].block, k);
    EXPECT_EQ(seen[k].total, 51);
    expectedNotices.append(fontProgressText(seen[k]));
    if (k == 0) continue;
    // Every block takes the same time here, so the estimate matches the time that was left.
    const qint64 actual = times.last() - times[k];
    EXPECT_GE(seen[k].remainingMs, 0) << k;
    EXPECT_NEAR(static_cast<double>(seen[k].remainingMs), static_cast<double>(actual), 60.0) << k;
    // The comparison starts at 2, because the value before k = 1 is the -1 that stands for no
    // estimate.
    if (k >= 2) {
      EXPECT_LT(seen[k].remainingMs, seen[k - 1].remainingMs) << k;
    }
  }
  EXPECT_EQ(seen.last().remainingMs, 0);
  // The operator sees the same lines as the busy notice.
  EXPECT_EQ(op.noticeTexts(), expectedNotices);
  EXPECT_EQ(expectedNotices.first(), QStringLiteral("正在下载字库：第 0/51 块"));
  EXPECT_EQ(expectedNotices.last(), QStringLiteral("正在下载字库：第 51/51 块，约剩 0 秒"));
}

TEST_F(Font, ProgressStopsAtAFailedBlock) {
  answerOf[7] = 0x00;
  QList<int> blocks;
  EXPECT_EQ(doneValue(DownloadFontLibrary(ctx, libraryFile(kLibrary), [&](const FontProgress& p) { blocks.append(p.block); })),
            Outcome::Stopped);
  // The numbers count finished blocks: 7 is reported after block 6 was acknowledged, and 8 does
  // not come because block 7 was refused.
  EXPECT_EQ(blocks, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(Font, TheProgressLine) {
  struct Row {
    FontProgress progress;
    QString text;
  };
  // The time left is rounded up to whole seconds: 12001 ms gives 13, 12000 gives 12, and 1 gives
  // 1. With -1 the part about the time is left out.
  const Row rows[] = {{{0, 51, -1}, QStringLiteral("正在下载字库：第 0/51 块")},
                      {{7, 51, 12001}, QStringLiteral("正在下载字库：第 7/51 块，约剩 13 秒")},
                      {{7, 51, 12000}, QStringLiteral("正在下载字库：第 7/51 块，约剩 12 秒")},
                      {{50, 51, 1}, QStringLiteral("正在下载字库：第 50/51 块，约剩 1 秒")},
                      {{51, 51, 0}, QStringLiteral("正在下载字库：第 51/51 块，约剩 0 秒")}};
  for (const Row& row : rows) EXPECT_EQ(fontProgressText(row.progress), row.text);
}

// ---- ServiceReadBack ----

TEST_F(Font, ServiceReadKindsAndTheirReplyLengths) {
  struct Row {
    int kind;
    int length;
  };
  // The reply to each kind has a fixed length in bytes, from 1 for kind 4 up to 4096 for kinds 2
  // and 3.
  const Row rows[] = {{0, 11}, {1, 6}, {2, 4096}, {3, 4096}, {4, 1}};
  int replyLength = 0;
  // Replaces the block-counting device of the fixture. replyLength is captured by reference, so
  // each row's value takes effect at its own write.
  line.onWrite = [&](const QByteArray&, qint64 atMs) {
    QByteArray reply(replyLength, '\0');
    for (int i = 0; i < replyLength; ++i) reply[i] = static_cast<char>(i * 3 + 1);
    line.deliver(reply, atMs + 20);
  };
  for (const Row& row : rows) {
    line.clearRecord();
    replyLength = row.length;
    QByteArray expected(row.length, '\0');
    for (int i = 0; i < row.length; ++i) expected[i] = static_cast<char>(i * 3 + 1);
    const QString reply = doneValue(ServiceReadBack(ctx, row.kind));
    EXPECT_EQ(reply, HexReply(expected)) << row.kind;
    // Two hex digits for each byte, so a reply of 4096 bytes gives 8192 characters.
    EXPECT_EQ(reply.size(), row.length * 2) << row.kind;
    EXPECT_EQ(station.RichTextBox1, reply) << row.kind;
    // The kind is the last byte of the request: kind 2 sends 5A5BFF8902.
    EXPECT_EQ(writtenHex(), QStringList{QStringLiteral("5A5BFF890%1").arg(row.kind)}) << row.kind;
    // Closed directly after the reply, without CloseLink's 100 ms.
    ASSERT_EQ(line.events().size(), 2);
    EXPECT_FALSE(line.events()[1].opened);
    // The reply arrives 20 ms after the request, which leaves at most 5 ms until the port is
    // closed.
    EXPECT_LE(line.events()[1].atMs - line.writes()[0].atMs, 25) << row.kind;
  }
}

TEST_F(Font, AServiceReadWithoutTheRightReplyShowsErr) {
  struct Row {
    int kind;
    QByteArray reply;  // empty: silent
  };
  // Silence, two bytes where one is due, ten instead of eleven, and seven instead of six: too long
  // is refused just like too short.
  const Row rows[] = {{4, {}}, {4, QByteArray("\x01\x02", 2)}, {0, QByteArray(10, '\x07')}, {1, QByteArray(7, '\x07')}};
  QByteArray answer;
  line.onWrite = [&](const QByteArray&, qint64 atMs) { line.deliver(answer, atMs + 5); };
  for (const Row& row : rows) {
    line.clearRecord();
    answer = row.reply;
    // Set anew for each row, so that an Err left by the row before cannot pass for this row's own.
    station.RichTextBox1 = QStringLiteral("before");
    EXPECT_EQ(doneValue(ServiceReadBack(ctx, row.kind)), QStringLiteral("Err")) << row.kind;
    EXPECT_EQ(station.RichTextBox1, QStringLiteral("Err"));
    // More than 250 ms of silence before the port closes.
    EXPECT_GT(line.events().last().atMs - line.writes().last().atMs, 250);
    EXPECT_FALSE(line.isOpen());
  }
}

TEST_F(Font, AServiceReadOfAnUnknownKindOrOnAClosedPortSendsNothing) {
  station.RichTextBox1 = QStringLiteral("before");
  EXPECT_EQ(doneValue(ServiceReadBack(ctx, 5)), QStringLiteral("Err"));
  EXPECT_EQ(doneValue(ServiceReadBack(ctx, -1)), QStringLiteral("Err"));
  // An unknown kind is refused without a word to the operator. Only the port that cannot open,
  // below, brings a box.
  EXPECT_TRUE(op.messages.isEmpty());
  line.openError = 8002;
  EXPECT_EQ(doneValue(ServiceReadBack(ctx, 1)), QStringLiteral("Err"));
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("该串口不存在！")});
  EXPECT_TRUE(line.events().isEmpty());
  // Both refusals return Err but leave the field alone, whereas a read that was sent and got no
  // proper reply writes Err into it.
  EXPECT_EQ(station.RichTextBox1, QStringLiteral("before"));
}

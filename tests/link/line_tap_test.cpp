// The line monitor's tap on DeviceLink in virtual time: what is recorded for writes, replies,
// timeouts and link errors, that the pacing stays the same with a recorder attached, and the
// rows and log file made from the events.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "link/device_link.h"
#include "link/line_log.h"
#include "link/line_monitor.h"
#include "link/link_errors.h"
#include "link/memory_line.h"
#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "protocol/replies.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

// A link at 9600 baud on a named in-memory line, so that events and rows have a known port and
// rate to show. The recorder starts detached: each test calls setTap itself, which lets one of
// them compare a run with and without it.
struct TapFixture : ::testing::Test {
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  LineRecorder recorder;

  void SetUp() override {
    line.setPortName(QStringLiteral("/dev/ttyS9"));
    line.setBaudRate(9600);
  }

  // The status exchange of one device: the request, a 3-byte header 5 ms later, the body.
  void statusExchange() {
    // Answers only a 5-byte frame whose fourth byte is 0x84, so other frames, such as the 4-byte
    // VerifyFrame, get no reply. The body is held until the header is taken; if both waited
    // together, the 3-byte read would see too many bytes and fail its exact count.
    line.onWrite = [this](const QByteArray& bytes, qint64 at) {
      if (bytes.size() == 5 && static_cast<quint8>(bytes[3]) == 0x84) {
        line.deliver(bytesOf({0, 0, 0x10}), at + 5);
        line.deliverAfterTake(QByteArray(kStatusBlockSize, '\0'));
      }
    };
    // The header announces a scroll text of 0 bytes, so the second read asks for the status block
    // alone. The reads must come in this order, since taking the header is what releases the body.
    link.SendBytes(StatusRequestFrame(7));
    link.ReadReply(3, 500);
    link.ReadReply(kStatusBlockSize, 500);
  }
};

using LineTapTest = TapFixture;

}  // namespace

TEST_F(LineTapTest, RecordsOneWriteEventPerSendWithItsPiecesAndPause) {
  link.setTap(&recorder);
  ASSERT_TRUE(link.OpenLink());
  QByteArray block(130, '\x11');
  link.SendBytes(VerifyFrame(3));
  link.SendBytes(block);
  const QList<LineEvent> events = recorder.takeAll();
  // Opening the port leaves no event, and the three pieces of the block share one.
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].kind, LineEvent::Kind::Write);
  EXPECT_EQ(events[0].bytes, VerifyFrame(3));
  EXPECT_EQ(events[0].pieces, 1);
  // Nothing went over the line before this write, so there is no pause to measure and -1 stands
  // for that.
  EXPECT_EQ(events[0].pauseMs, -1);
  EXPECT_EQ(events[0].port, QStringLiteral("/dev/ttyS9"));
  EXPECT_EQ(events[0].baud, 9600);
  EXPECT_EQ(events[1].bytes, block);
  // 130 bytes go out as 64 + 64 + 2.
  EXPECT_EQ(events[1].pieces, 3);
  // The first piece of the block goes 2 ms after the frame's trailing pause of 2 ms.
  EXPECT_EQ(events[1].pauseMs, 4);
  // The event carries the time of its first piece. Write 0 is the verify frame, so write 1 is
  // where the block starts.
  EXPECT_EQ(events[1].atMs, line.writes().at(1).atMs);
}

TEST_F(LineTapTest, AWriteCutMidwaySaysHowMuchThePortTook) {
  link.setTap(&recorder);
  ASSERT_TRUE(link.OpenLink());
  line.cutAfterBytes = 70;  // the first piece of 64 passes, the second breaks
  const QByteArray block(130, '\x11');
  link.SendBytes(block);
  link.SendBytes(VerifyFrame(3));  // after the fault: nothing reaches the port
  const QList<LineEvent> events = recorder.takeAll();
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[0].bytes, block);
  // Only pieces the port accepted whole are counted. The cut at 70 lets 6 bytes of the second
  // piece through, but that write fails, so the count stays at 64.
  EXPECT_EQ(events[0].handedOver, 64);
  EXPECT_EQ(events[0].error, 8101);
  // A send refused because of the earlier fault still leaves an event, so the log shows what was
  // meant to go out.
  EXPECT_EQ(events[1].handedOver, 0);
  // The first argument is the offset in milliseconds added to an event's virtual time. UTC keeps
  // the printed time independent of the machine's zone.
  LineRowMaker maker(0, QTimeZone::utc());
  const LineRow cut = maker.make(events[0]);
  EXPECT_TRUE(cut.damaged);
  EXPECT_TRUE(cut.meaning.endsWith(QStringLiteral("(write failed: 8101; 64 of 130 bytes handed to the port)")))
      << cut.meaning.toStdString();
  EXPECT_TRUE(maker.make(events[1]).meaning.endsWith(QStringLiteral("0 of 4 bytes handed to the port)")))
      << maker.make(events[1]).meaning.toStdString();
}

TEST_F(LineTapTest, AWholeWriteHandsOverEveryByte) {
  link.setTap(&recorder);
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes(QByteArray(130, '\x22'));
  const QList<LineEvent> events = recorder.takeAll();
  ASSERT_EQ(events.size(), 1);
  // The count is summed over all the pieces, 64 + 64 + 2, and is not the size of the last one.
  EXPECT_EQ(events[0].handedOver, 130);
  EXPECT_EQ(events[0].error, 0);
}

TEST_F(LineTapTest, PacingIsTheSameWithAndWithoutTheRecorder) {
  // Sends the same 200 bytes with the recorder attached or detached. The record is cleared and
  // times are taken from t0, because line and clock carry on from the run before and the two
  // results could not be compared otherwise.
  const auto run = [this](bool tapped) {
    line.clearRecord();
    link.setTap(tapped ? &recorder : nullptr);
    const qint64 t0 = clock.nowMs();
    link.SendBytes(QByteArray(200, '\x22'));
    QList<std::pair<qint64, qsizetype>> pieces;
    for (const auto& w : line.writes()) pieces.append({w.atMs - t0, w.bytes.size()});
    return std::make_pair(pieces, clock.nowMs() - t0);
  };
  ASSERT_TRUE(link.OpenLink());
  const auto without = run(false);
  const auto with = run(true);
  EXPECT_EQ(with, without);
  // 200 bytes make three pieces of 64 and one of 8, with a 2 ms pause before each.
  const QList<std::pair<qint64, qsizetype>> expected{{2, 64}, {4, 64}, {6, 64}, {8, 8}};
  EXPECT_EQ(with.first, expected);
  // Only the second run was tapped, so one event proves that detaching the recorder stops the
  // recording.
  EXPECT_EQ(recorder.takeAll().size(), 1);
}

TEST_F(LineTapTest, RecordsRepliesWithTheirLatency) {
  link.setTap(&recorder);
  ASSERT_TRUE(link.OpenLink());
  statusExchange();
  const QList<LineEvent> events = recorder.takeAll();
  // The request, the header and the body: each successful read is an event of its own.
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ(events[1].kind, LineEvent::Kind::Reply);
  EXPECT_EQ(events[1].bytes, bytesOf({0, 0, 0x10}));
  EXPECT_EQ(events[1].expected, 3);
  EXPECT_GE(events[1].pauseMs, 5);  // the device answered 5 ms after the request
  // The latency counts from the write to the moment the link notices the bytes. It looks for them
  // in 1 ms steps, hence the one millisecond of play.
  EXPECT_LE(events[1].pauseMs, 6);
  EXPECT_EQ(events[2].bytes.size(), kStatusBlockSize);
}

TEST_F(LineTapTest, RecordsTimeoutsAndLinkErrors) {
  link.setTap(&recorder);
  ASSERT_TRUE(link.OpenLink());
  link.SendBytes(PresenceQueryFrame(5));
  line.deliverNow(bytesOf({5, 5}));  // two bytes where one is asked for
  EXPECT_EQ(link.ReadReply(1, 100), QStringLiteral("Err"));
  link.ReportLinkError(kNoSuchPort);
  // Number 0 means no error and leaves no event, so three are expected below and not four.
  link.ReportLinkError(0);
  const QList<LineEvent> events = recorder.takeAll();
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ(events[1].kind, LineEvent::Kind::Timeout);
  EXPECT_EQ(events[1].expected, 1);
  // The two bytes are counted but not taken as a reply, which is how a wrong count differs from
  // plain silence.
  EXPECT_EQ(events[1].got, 2);
  EXPECT_EQ(events[1].timeoutMs, 100u);
  EXPECT_EQ(events[2].kind, LineEvent::Kind::LinkError);
  EXPECT_EQ(events[2].error, kNoSuchPort);
  LineRowMaker maker(0, QTimeZone::utc());
  // The row is not needed, but the call is: a timeout event carries no request, so the maker names
  // 0x16 and address 5 from the write it was given before. Skipping this call would lose them from
  // the timeout's meaning.
  maker.make(events[0]);
  const LineRow timeout = maker.make(events[1]);
  EXPECT_EQ(timeout.meaning,
            QStringLiteral("count mismatch: 2 bytes arrived for 0x16 from 5 where 1 belong, not taken, silent over 100 ms"));
  const LineRow error = maker.make(events[2]);
  EXPECT_EQ(error.direction, QStringLiteral("错误"));
  EXPECT_EQ(error.kind, QStringLiteral("错误"));
  EXPECT_TRUE(error.damaged);
  EXPECT_EQ(error.meaning, QStringLiteral("link error 8002: 该串口不存在！"));
}

TEST_F(LineTapTest, RowsCarryTimeDirectionPortPauseMeaningAndHex) {
  link.setTap(&recorder);
  ASSERT_TRUE(link.OpenLink());
  statusExchange();
  // No device answers from here on, so the last read ends as the timeout in row 4.
  line.onWrite = nullptr;
  link.SendBytes(VerifyFrame(7));
  link.ReadReply(1, 100);
  LineRowMaker maker(1000, QTimeZone::utc());
  QList<LineRow> rows;
  // One maker takes the events in the order they happened, since replies and timeouts are
  // explained by the write before them.
  for (const LineEvent& e : recorder.takeAll()) rows.append(maker.make(e));
  ASSERT_EQ(rows.size(), 5);
  EXPECT_EQ(rows[0].time, QStringLiteral("00:00:01.007"));  // 5 ms open + 2 ms before the write
  EXPECT_EQ(rows[0].direction, QStringLiteral("发送"));
  EXPECT_EQ(rows[0].port, QStringLiteral("/dev/ttyS9 9600"));
  EXPECT_EQ(rows[0].kind, QStringLiteral("0x84"));
  EXPECT_EQ(rows[0].address, 7);
  EXPECT_EQ(rows[0].meaning, QStringLiteral("0x84 status to 7"));
  EXPECT_EQ(rows[0].hex, QStringLiteral("5A 5B 07 84 FE"));
  EXPECT_EQ(rows[1].direction, QStringLiteral("接收"));
  EXPECT_EQ(rows[1].meaning,
            QStringLiteral("0x84 from 7: status header: scroll text of 0 bytes, font size 16, 39 bytes follow"));
  EXPECT_TRUE(rows[2].meaning.startsWith(QStringLiteral("0x84 from 7: status: 以下是地址码为 7 的字幕信息")));
  // 39 bytes are over the 32 shown in full, so the first 16 and the last 4 remain, followed by the
  // length.
  EXPECT_EQ(rows[2].hex, QStringLiteral("00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 … 00 00 00 00 (39 字节)"));
  EXPECT_EQ(rows[4].direction, QStringLiteral("超时"));
  EXPECT_EQ(rows[4].kind, QStringLiteral("0xD2"));
  EXPECT_TRUE(rows[4].damaged);
  EXPECT_EQ(rows[4].meaning,
            QStringLiteral("timeout: no answer to 0xD2 from 7 (1 bytes expected), silent over 100 ms"));
  // The pause is filled in from the row itself, so this checks the layout of the text without
  // fixing the number.
  EXPECT_EQ(rowText(rows[3]), rows[3].time + QStringLiteral("  发送  /dev/ttyS9 9600  +%1ms  0xD2 delivery query to 7  [5A 5B 07 D2]")
                                                 .arg(rows[3].pauseMs));
}

// The window's rows: the same events, the link's own remarks (pieces, a failed write, the wait
// of a timeout, a link error) in Chinese too, and every other column as in the English rows.
TEST(LineRowMakerWording, TheWindowsRowsReadInChinese) {
  // Builds an event as if its write had gone out whole; the cases below then change only the
  // fields they are about. Pieces are rounded up: 4096 bytes give 64, a 5-byte frame gives 1 and
  // no bytes give 0.
  const auto event = [](LineEvent::Kind kind, const QByteArray& bytes) {
    LineEvent e;
    e.kind = kind;
    e.port = QStringLiteral("/dev/ttyS9");
    e.baud = 9600;
    e.bytes = bytes;
    e.pieces = static_cast<int>((bytes.size() + 63) / 64);
    e.handedOver = static_cast<int>(bytes.size());
    return e;
  };
  QList<LineEvent> events;
  events.append(event(LineEvent::Kind::Write, FontBlockHeader(3)));
  // The data block has no frame header of its own. It can be called block 3 only because the
  // header event comes directly before it.
  events.append(event(LineEvent::Kind::Write, QByteArray(kFontBlockSize, '\x3C')));
  LineEvent silent = event(LineEvent::Kind::Timeout, {});
  silent.expected = 1;
  silent.timeoutMs = 5500;
  events.append(silent);
  LineEvent cut = event(LineEvent::Kind::Write, VerifyFrame(7));
  cut.error = kPortLost;
  // Error and count are set together, since the builder assumed a whole write; the row then reads
  // 0 of 4 bytes.
  cut.handedOver = 0;
  events.append(cut);
  events.append(event(LineEvent::Kind::Write, PresenceQueryFrame(5)));
  LineEvent flood = event(LineEvent::Kind::Timeout, {});
  flood.expected = 1;
  flood.got = 300;
  // With this flag the row ends in giving up on data that never stops, where the other mismatch
  // row speaks of silence.
  flood.overrun = true;
  events.append(flood);
  LineEvent error = event(LineEvent::Kind::LinkError, {});
  error.error = kNoSuchPort;
  events.append(error);

  const QStringList expected{
      QStringLiteral("0x91 下载字库 第 3 块 地址 255"),
      QStringLiteral("0x91 字库第 3 块数据，4096 字节（分 64 段写入）"),
      QStringLiteral("超时：0x91 地址 255 无应答（应收 1 字节），5500 毫秒内无数据"),
      QStringLiteral("0xD2 发送校验 地址 7（写入失败：8101；已交给端口 0/4 字节）"),
      QStringLiteral("0x16 在线检测 地址 5"),
      QStringLiteral("字节数不符：0x16 地址 5 收到 300 字节，应为 1，未采用，数据不停到来：已放弃"),
      QStringLiteral("通信错误 8002：该串口不存在！"),
  };
  // Each maker remembers the writes it has seen, so both languages need their own and both get the
  // whole list in order.
  LineRowMaker chinese(0, QTimeZone::utc(), Wording::Chinese);
  LineRowMaker english(0, QTimeZone::utc());
  ASSERT_EQ(events.size(), expected.size());
  for (qsizetype i = 0; i < events.size(); ++i) {
    const LineRow zh = chinese.make(events[i]);
    const LineRow en = english.make(events[i]);
    EXPECT_EQ(zh.meaning, expected[i]) << "row " << i;
    // Catches a remark left in English, which would read the same from both makers.
    EXPECT_NE(zh.meaning, en.meaning) << "row " << i;
    EXPECT_EQ(zh.kind, en.kind) << "row " << i;
    EXPECT_EQ(zh.direction, en.direction) << "row " << i;
    EXPECT_EQ(zh.address, en.address) << "row " << i;
    EXPECT_EQ(zh.damaged, en.damaged) << "row " << i;
    EXPECT_EQ(zh.hex, en.hex) << "row " << i;
  }
  // The English rows of the trace keep their words.
  EXPECT_EQ(english.make(events[0]).meaning, QStringLiteral("0x91 font block 3 to 255"));
}

struct FoldRow {
  int length;
  const char* shown;
};

class FoldedHex : public ::testing::TestWithParam<FoldRow> {};

// Each byte's value is its position, so the expected text shows which bytes were kept: at length
// 33 the last four are 1D to 20.
TEST_P(FoldedHex, LongBlocksShowTheirEndsAndLength) {
  QByteArray bytes;
  for (int i = 0; i < GetParam().length; ++i) bytes.append(static_cast<char>(i));
  EXPECT_EQ(foldedHex(bytes).toStdString(), GetParam().shown);
}

// 32 and 33 lie on either side of the folding limit. At 33, 16 + 4 bytes are shown and 13 are left
// out.
INSTANTIATE_TEST_SUITE_P(
    Lengths, FoldedHex,
    ::testing::Values(FoldRow{0, ""}, FoldRow{3, "00 01 02"},
                      FoldRow{32, "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14 15 16 17 18 19 1A 1B 1C "
                                  "1D 1E 1F"},
                      FoldRow{33, "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F … 1D 1E 1F 20 (33 字节)"}));

TEST(RotatingLogTest, RotatesBySizeAndKeepsTheNewestFiles) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folder = lineLogFolder(dir.path());
  // Two lines take 24 bytes and a third would make 36, over the limit of 30, so each file is
  // closed after two rows.
  RotatingLog log(folder, 30, 3);  // room for two 12-byte lines a file
  for (int i = 0; i < 9; ++i) log.append(QStringLiteral("row %1 abcd").arg(i));  // 10 chars + CR LF
  // Index 0 is the file being written and higher numbers are older. The marker tells a file that
  // is absent from one that is empty.
  const auto read = [&](int index) {
    QFile f(log.filePath(index));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
  };
  EXPECT_EQ(read(0), QStringLiteral("row 8 abcd\r\n"));
  EXPECT_EQ(read(1), QStringLiteral("row 6 abcd\r\nrow 7 abcd\r\n"));
  // Nine rows fill four files and start a fifth. With three kept, rows 0 to 3 are gone.
  EXPECT_EQ(read(2), QStringLiteral("row 4 abcd\r\nrow 5 abcd\r\n"));
  EXPECT_EQ(read(3), QStringLiteral("<none>"));
  // Counting the files shows that the oldest were deleted, not left under another name.
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 3);
}

TEST(RotatingLogTest, KeepsChineseTextAsUtf8) {
  QTemporaryDir dir;
  // Size limit and file count are left at their defaults; one short line does not reach a
  // rotation.
  RotatingLog log(lineLogFolder(dir.path()));
  log.append(QStringLiteral("发送 0x22 text: 中文"));
  QFile f(log.filePath(0));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("发送 0x22 text: 中文\r\n"));
}

// The picture download of the static picture panel: exact header and block, pauses, notices,
// messages, the delivery check, the countdown, and every way it stops without sending.
#include "picture_fixture.h"

#include "picture/static_picture.h"

using namespace caption;
using caption::testing::PictureFixture;

namespace {

// PICTURE_DATA_DIR has to be a string literal: it is joined to "/" at compile time, which is what
// QStringLiteral requires. The name goes through QLatin1String, so keep the data files' names in
// ASCII.
QString data(const char* name) { return QStringLiteral(PICTURE_DATA_DIR "/") + QLatin1String(name); }

// 112 x 96: black where (x + 2y) % 5 == 0, else white; and its rows packed by hand.
QImage dots() {
  // The width is a multiple of 16 and the height is the 96 rows the expected headers carry, so
  // every source pixel should come through as exactly one bit.
  QImage img(112, 96, QImage::Format_RGB32);
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 112; ++x) img.setPixel(x, y, (x + 2 * y) % 5 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  return img;
}

// Packs the pattern from its formula instead of reading dots(), so the expected block does not
// depend on the image code. Each row is 112 / 8 = 14 bytes, leftmost pixel in the highest bit,
// black as 1. In row 0 the black columns 0 and 5 give 0x84, and columns 10 and 15 give 0x21 for
// the second byte.
QByteArray dotRows() {
  QByteArray rows;
  for (int y = 0; y < 96; ++y)
    for (int k = 0; k < 14; ++k) {
      int v = 0;
      for (int bit = 0; bit < 8; ++bit)
        if ((k * 8 + bit + 2 * y) % 5 == 0) v |= 0x80 >> bit;
      rows.append(static_cast<char>(v));
    }
  return rows;
}

QString blockHex(const QByteArray& rows) {
  // The check byte is the XOR of all row bytes, appended after them. An even number of equal bytes
  // cancels to 00, which is why the solid pictures below end in 00.
  quint8 check = 0;
  for (char c : rows) check ^= static_cast<quint8>(c);
  return HexReply(rows + QByteArray(1, static_cast<char>(check)));
}

}  // namespace

// One send: the settings typed into the window and the exact header they must produce. The texts
// stay strings because the window holds them that way.
struct HeaderRow {
  const char* name;
  int mode;
  int address;        // -1: the queue 3, 12; -2: broadcast
  const char* text15;
  const char* text22;
  const char* text9;
  // Hex of the whole header. In address5_temporary, 0E is 14 bytes per row, 0060 is 96 rows, 0001
  // is Text22 and 01D6 is Text9 = 470. The 9F is the XOR of the bytes from 0E up to it; the
  // queue's addresses follow that byte and are not part of it.
  const char* header;
};

// PictureFixture is already a gtest fixture, so only WithParamInterface is added; TestWithParam
// would bring in a second Test base.
class PictureHeader : public PictureFixture, public ::testing::WithParamInterface<HeaderRow> {};

TEST_P(PictureHeader, TheHeaderThenTenMillisecondsThenTheBlock) {
  const HeaderRow& row = GetParam();
  station.Combo8 = row.mode;
  // An address of -2 takes neither branch and keeps the station's starting mode, which sends to
  // FF.
  if (row.address >= 0) toAddress(row.address);
  else if (row.address == -1) {
    station.Option2 = AddressMode::Queue;
    // Device 7 is listed but not ticked, so the header must count 2 and end in 03 0C.
    checkRows({{3, true}, {7, false}, {12, true}});
  }
  station.Text15 = QString::fromLatin1(row.text15);
  station.Frame12.Text22 = QString::fromLatin1(row.text22);
  station.Frame12.Text9 = QString::fromLatin1(row.text9);
  chosenFile = savePicture(dots());
  // Every device addressed in the table gets a one-byte answer ready for the delivery check.
  answers[3] = answers[5] = answers[12] = QByteArray(1, '\0');

  ASSERT_EQ(doneValue(PictureDownload(pctx)), Outcome::Done);
  const QStringList sent = sentHex();
  // Only a lower bound, because delivery queries may follow the header and the block.
  ASSERT_GE(sent.size(), 2);
  EXPECT_EQ(sent[0], QString::fromLatin1(row.header));
  EXPECT_EQ(sent[1], blockHex(dotRows()));
  EXPECT_EQ(sent[1].size(), (1344 + 1) * 2);
  // Opened, 5 ms, 10 ms, the header (2 ms before it), 2 ms, 10 ms, the block (2 ms before it).
  const QList<qint64> times = sendTimes();
  ASSERT_FALSE(line.events().isEmpty());
  EXPECT_TRUE(line.events()[0].opened);
  EXPECT_EQ(times[0] - line.events()[0].atMs, 5 + 10 + 2);
  EXPECT_EQ(times[1] - times[0], 2 + 10 + 2);
}

// The rows differ in one respect at a time: mode 5 changes 01 to 02 and sets a later byte, while
// the last row shows 800 as 0320, 620 as 026C and 10 as 0A. The names become test names, so they
// must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, PictureHeader,
    ::testing::Values(
        HeaderRow{"address5_temporary", 4, 5, "0", "1", "470", "5A5B05880E0060000101D62601000000009F"},
        HeaderRow{"queue_3_12", 4, -1, "0", "1", "470", "5A5BFF880E0060000101D62601020000009D030C"},
        HeaderRow{"power_on_broadcast", 5, -2, "0", "1", "470", "5A5BFF880E0060000101D62602000100009D"},
        HeaderRow{"display_time_and_offsets", 4, 5, "10", "800", "620", "5A5B05880E00600320026C26010000000A0E"}),
    [](const ::testing::TestParamInfo<HeaderRow>& p) { return std::string(p.param.name); });

// Address 5 has an answer ready, so the third write is the query to it and no message appears.
TEST_F(PictureFixture, AWholePictureSendNoticesCheckAndEmptiedSurface) {
  toAddress(5);
  answers[5] = QByteArray(1, '\0');
  chosenFile = savePicture(dots());
  ASSERT_EQ(doneValue(PictureDownload(pctx)), Outcome::Done);
  EXPECT_EQ(dialogCalls, QStringList{dir.path() + QStringLiteral("|All files (*.bmp *.gif *.jpg *.ico *.jpeg *.png)")});
  EXPECT_EQ(sentHex().size(), 3);
  EXPECT_EQ(sentHex().value(2), QStringLiteral("5A5B05D2"));
  EXPECT_EQ(op.noticeTexts(), (QStringList{QStringLiteral("正在发送 …"), QStringLiteral("操作完成")}));
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_EQ(op.beeps, 1);
  EXPECT_EQ(form2Hides, 1);
  // The query comes after the 2000 ms notice and the closing of the link.
  const QList<qint64> times = sendTimes();
  EXPECT_GE(times[2] - times[1], 2000 + 100);
  EXPECT_FALSE(line.isOpen());
  // The work surface keeps its size, its picture is emptied.
  EXPECT_EQ(QSize(surface.width(), surface.height()), QSize(112, 96));
  QImage white(112, 96, QImage::Format_RGB32);
  white.fill(0xFFFFFFFFu);
  EXPECT_EQ(surface.image(), white);
  EXPECT_FALSE(station.countdown.running);
}

// The same setting of 10 that goes into the header as 0A also becomes the countdown's total.
TEST_F(PictureFixture, ADisplayTimeStartsTheCountdownInText15) {
  station.Text15 = QStringLiteral("10");
  chosenFile = savePicture(dots());
  ASSERT_EQ(doneValue(PictureDownload(pctx)), Outcome::Done);
  EXPECT_TRUE(station.countdown.running);
  EXPECT_TRUE(station.countdown.CountdownOnPicture);
  EXPECT_EQ(station.countdown.CountdownTotal, 10);
  EXPECT_TRUE(station.text15Highlighted());
}

// The 16 x 4 picture packs to 2 x 4 = 8 bytes plus the check byte. At 0 the gray is background,
// giving eight 00; at 50 it is ink, giving eight FF, whose XOR is again 00.
TEST_F(PictureFixture, AnEmptyGraySettingSendsWithZeroAndKeepsIt) {
  QImage gray(16, 4, QImage::Format_RGB32);
  gray.fill(qRgb(214, 214, 214));  // ink at g = 50, background at g = 0
  chosenFile = savePicture(gray);
  station.Frame12.Text23 = QString();
  ASSERT_EQ(doneValue(PictureDownload(pctx)), Outcome::Done);
  EXPECT_EQ(station.Frame12.Text23, QStringLiteral("0"));
  EXPECT_EQ(sentHex().value(1), QStringLiteral("000000000000000000"));

  // Without clearing the record, value(1) would still be the block of the first send.
  line.clearRecord();
  station.Frame12.Text23 = QStringLiteral("50");
  ASSERT_EQ(doneValue(PictureDownload(pctx)), Outcome::Done);
  EXPECT_EQ(sentHex().value(1), QStringLiteral("FFFFFFFFFFFFFFFF00"));
}

// 474 rows are scaled to 96. In proportion the width would be 560 x 96 / 474, about 113 pixels,
// but 16 bytes per row means 128, and all 128 columns must be black.
TEST_F(PictureFixture, A560By474PictureIsSentWith16BytesPerRow) {
  QImage img(560, 474, QImage::Format_RGB32);
  img.fill(0xFF000000u);
  chosenFile = savePicture(img);
  ASSERT_EQ(doneValue(PictureDownload(pctx)), Outcome::Done);
  EXPECT_TRUE(sentHex().value(0).startsWith(QStringLiteral("5A5BFF881000600001")));
  EXPECT_EQ(sentHex().value(1), HexReply(QByteArray(96 * 16, '\xFF')) + QStringLiteral("00"));
}

// The dialog comes before any notice or port activity, so cancelling leaves no trace.
TEST_F(PictureFixture, CancellingTheDialogDoesNothing) {
  chosenFile.clear();
  EXPECT_EQ(doneValue(PictureDownload(pctx)), Outcome::Stopped);
  EXPECT_EQ(dialogCalls.size(), 1);
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(op.notices.isEmpty());
  EXPECT_TRUE(op.messages.isEmpty());
}

// Both heights fail before a file is asked for, one message per attempt.
TEST_F(PictureFixture, AnEmptyOrZeroPictureHeightIsRefusedBeforeTheDialog) {
  for (const QString& height : {QString(), QStringLiteral("0")}) {
    station.Frame12.Text5 = height;
    EXPECT_EQ(doneValue(PictureDownload(pctx)), Outcome::Stopped);
  }
  EXPECT_TRUE(dialogCalls.isEmpty());
  ASSERT_EQ(op.messages.size(), 2);
  EXPECT_EQ(op.messages[0].message, (Message{Icon::Error, QStringLiteral("错误"), QStringLiteral("图片高度必须在1到310之间")}));
  EXPECT_TRUE(line.events().isEmpty());
}

TEST_F(PictureFixture, APictureOverADeviceLimitShowsThePictureMessage) {
  QImage tall(100, 600, QImage::Format_RGB32);
  tall.fill(0xFF000000u);
  chosenFile = savePicture(tall);
  // At 600 the picture keeps its 600 rows, which exceeds the 560 limit. That check comes after the
  // file is chosen, so the notice must be taken down again and the form hidden.
  station.Frame12.Text5 = QStringLiteral("600");  // beyond what the box accepts when typed
  EXPECT_EQ(doneValue(PictureDownload(pctx)), Outcome::Stopped);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message, (Message{Icon::None, QString(), QStringLiteral("图片的高度不能大于560线")}));
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_EQ(form2Hides, 1);
  EXPECT_TRUE(line.events().isEmpty());
}

struct BadFileRow {
  const char* file;
  const char* message;
};

// Each kind of unreadable file must stop the send before the port opens. The first two share one
// message; the size limit names the dimensions claimed by the file.
TEST_F(PictureFixture, BadFilesAreRefusedWithAMessageAndNothingIsSent) {
  const BadFileRow rows[] = {
      {"empty.bmp", "不能读取这个文件：文件是空的，或不是BMP、GIF、JPEG、ICO、PNG图片"},
      {"not_a_picture.jpg", "不能读取这个文件：文件是空的，或不是BMP、GIF、JPEG、ICO、PNG图片"},
      {"truncated.jpg", "图片文件不完整，图片数据缺失，不能读取"},
      {"truncated.gif", "图片文件不完整，图片数据缺失，不能读取"},
      {"corrupt.jpg", "图片文件已损坏，不能读取"},
      {"huge_header.bmp", "图片文件的尺寸太大（100000×100000像素），不能读取，最大为8192×8192像素"},
      {"no_such_file.bmp", "图片文件不存在"},
  };
  for (const BadFileRow& row : rows) {
    // Cleared for each file, so that the count of 1 below belongs to this file alone.
    op.messages.clear();
    chosenFile = data(row.file);
    EXPECT_EQ(doneValue(PictureDownload(pctx)), Outcome::Stopped) << row.file;
    ASSERT_EQ(op.messages.size(), 1) << row.file;
    EXPECT_EQ(op.messages[0].message, (Message{Icon::Error, QStringLiteral("错误"), QString::fromUtf8(row.message)})) << row.file;
    EXPECT_FALSE(op.noticeVisible) << row.file;
  }
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(line.writes().isEmpty());
}

// A list whose rows are all unticked counts as an empty queue, and is refused before the port
// opens.
TEST_F(PictureFixture, AnEmptyQueueSendsNothing) {
  station.Option2 = AddressMode::Queue;
  checkRows({{3, false}});
  chosenFile = savePicture(dots());
  EXPECT_EQ(doneValue(PictureDownload(pctx)), Outcome::Stopped);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message,
            (Message{Icon::Error, QString(), QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！")}));
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_TRUE(line.events().isEmpty());
}

TEST_F(PictureFixture, APortThatCannotOpenOrVanishesStopsTheSend) {
  chosenFile = savePicture(dots());
  line.openError = 8002;
  EXPECT_EQ(doneValue(PictureDownload(pctx)), Outcome::LinkFailed);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("该串口不存在！"));
  EXPECT_TRUE(line.writes().isEmpty());

  line.openError = 0;
  // The header is 18 bytes, so a cut after 100 falls inside the 1345-byte block, after the port
  // opened successfully.
  line.cutAfterBytes = 100;
  op.messages.clear();
  EXPECT_EQ(doneValue(PictureDownload(pctx)), Outcome::LinkFailed);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_FALSE(line.isOpen());
  // Notices are not cleared between the two attempts, so each contributes its sending notice and
  // neither the completion one.
  EXPECT_EQ(op.noticeTexts(), QStringList{QStringLiteral("正在发送 …")} + QStringList{QStringLiteral("正在发送 …")});
}

// Known answers of the line decoder: one row per frame kind and reply in its context, one row
// per damaged form. Each row is what the station wrote and read, and the rows it decodes to
// ("!" in front: the row is marked damaged).

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "protocol/line_decoder.h"
#include "protocol/replies.h"

using namespace caption;

namespace {

// One event of the line: a write, a reply, or a counted read that timed out.
struct Step {
  enum Kind { Write, Reply, Timeout } kind;
  // What was sent or received. It stays empty for a timeout, which is described by the two counts
  // below.
  QByteArray bytes;
  int expected = 0;  // for a timeout
  int got = 0;       // for a timeout: bytes that arrived where `expected` were asked for
};
using Steps = std::vector<Step>;

// Short forms that keep the tables readable: W and R take finished bytes, the const char* forms
// take hex text, and T is a read that ran out of time.
Step W(const QByteArray& b) { return {Step::Write, b}; }
Step R(const QByteArray& b) { return {Step::Reply, b}; }
// parseHex gives an empty array for bad hex, so a typing error in a row turns up as a wrong
// decoded line and not as an error here.
Step R(const char* hex) { return {Step::Reply, parseHex(QString::fromLatin1(hex))}; }
// Used for writes the frame builders would not produce, such as cut frames, wrong queue counts and
// unknown commands.
Step Wx(const char* hex) { return {Step::Write, parseHex(QString::fromLatin1(hex))}; }
// With got left at 0 nothing arrived at all; any other value means bytes came, but not the number
// asked for.
Step T(int expected, int got = 0) { return {Step::Timeout, {}, expected, got}; }

AddressTarget single(quint8 address) { return AddressTarget{address, {}}; }
AddressTarget queueOf(std::initializer_list<int> addresses) { return AddressTarget{kBroadcast, bytesOf(addresses)}; }
QByteArray codesOf(const char* utf8) { return EncodeScrollText(QString::fromUtf8(utf8)); }

// Gives three writes, always frame, size and text. The two blocks have no head of their own, so
// the decoder knows them only by their place after the frame. Tests that alter the text block rely
// on it being step 2.
Steps scroll(const AddressTarget& t, quint8 mode, quint8 font, const char* text) {
  const QByteArray codes = codesOf(text);
  const QByteArray size = ScrollSizeBlock(font, static_cast<quint16>(codes.size()));
  return {W(ScrollMessageFrame(t, mode)), W(size), W(ScrollTextBlock(size, codes))};
}

// Two bytes wide and three rows high, which the decoder shows as 16x3. A matching bitmap has 6
// bytes and a check byte, so 7 in one write.
PicturePlacement placement() { return PicturePlacement{2, 3, 1, 470, StyleByte(1, 6), 0}; }

// The 39-byte status block with a few fields set; the rest 0.
QByteArray statusBody() {
  // The scroll text comes first and the fixed block after it: 4 code bytes for "AB" and 39 zeros
  // make 43, the number the status header leads the decoder to expect.
  QByteArray body = codesOf("AB");
  body += QByteArray(kStatusBlockSize, '\0');
  return body;
}

// One conversation on the line. The steps are built when the test calls the function, and the same
// row can be decoded more than once, in either wording.
struct Row {
  const char* name;
  std::function<Steps()> steps;
  // One text for each step, in the same order. Tables used only to compare the two wordings leave
  // it empty.
  std::vector<const char*> rows;
};

// Built by appending: "!" + std::string at -O3 draws a false -Wrestrict from GCC 12's inlined insert.
std::string shown(const DecodedRow& r) {
  std::string out;
  // The mark is put in front by the test, since the decoder reports damage as a flag and not in
  // the text.
  if (r.damaged) out += '!';
  out += r.meaning.toStdString();
  return out;
}

std::vector<DecodedRow> decodeRows(const Steps& steps, Wording wording) {
  // One decoder sees all steps in order, because what a block or a reply means depends on the
  // frame before it. A new one for each call keeps a row from inheriting a query from the row
  // before.
  LineDecoder d(wording);
  std::vector<DecodedRow> out;
  for (const Step& s : steps) {
    // Each step adds exactly one row, so row i belongs to step i. The comparison of the two
    // wordings depends on this when it looks up the step behind a row.
    if (s.kind == Step::Write) out.push_back(d.written(s.bytes));
    if (s.kind == Step::Reply) out.push_back(d.replied(s.bytes));
    if (s.kind == Step::Timeout) out.push_back(d.timedOut(s.expected, s.got));
  }
  return out;
}

std::vector<std::string> decodeAll(const Steps& steps, Wording wording = Wording::English) {
  std::vector<std::string> out;
  for (const DecodedRow& r : decodeRows(steps, wording)) out.push_back(shown(r));
  return out;
}

class LineDecoderTable : public ::testing::TestWithParam<Row> {};

TEST_P(LineDecoderTable, DecodesEveryRow) {
  const Row& row = GetParam();
  const std::vector<std::string> got = decodeAll(row.steps());
  // Stops the test before the loop can index past the shorter list.
  ASSERT_EQ(got.size(), row.rows.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], row.rows[i]) << "row " << i;
}

// These rows serve three tests: the exact English texts, the comparison with the Chinese wording,
// and the whole-message line. A row added here must therefore also read properly in Chinese.
const Row kFrames[] = {
    {"scroll_queue_small", [] { return scroll(queueOf({3, 12}), 1, 1, "中A 1"); },
     {"0x22 scroll to 255 append queue [3,12], check ok", "0x22 size: small, 8 code bytes", "0x22 text: 中A 1, check ok"}},
    {"power_on_queue", [] {
       // The announced length is the codes plus 4, here 8. The frame says that a queue of 2
       // follows, and that makes the decoder read the next write as addresses and only the one
       // after it as text.
       const QByteArray codes = codesOf("AB");
       return Steps{W(PowerOnScrollFrame(queueOf({3, 12}), 1, static_cast<quint16>(codes.size() + 4))),
                    W(QueueBlock(queueOf({3, 12}))), W(PowerOnScrollBlock(codes))};
     },
     {"0x80 power-on scroll to 255 small, block of 8 bytes, check ok, queue of 2 follows", "0x80 queue [3,12]", "0x80 power-on text: AB, check ok"}},
    {"static_text", [] {
       // The 0xFF between the two characters is shown as a slash. The frame is built directly
       // here, so the sixth field must be set by hand to the 5 bytes of these codes.
       const QByteArray codes = parseHex(QStringLiteral("D6D0FFCEC4"));
       return Steps{W(StaticTextFrame(single(7), StaticTextFields{1, 2, 5, 150, StyleByte(1, 6), 5, true, 30})),
                    W(StaticTextBlock(codes))};
     },
     {"0x23 static to 7 small spacing 2 x 5 y 150 brightness 1 background 6 power-on close 30 s, text of 5 bytes, check ok", "0x23 text: 中/文, check ok"}},
    {"scroll_params", [] {
       // The decoder turns the packed block back into field values, so the 22, 85 and 30 in the
       // expected line are the numbers set here and not the bytes on the line.
       ScrollParams p;
       p.scrollCount = 22; p.verticalPosition = 85; p.brightness = 1; p.speed = 3; p.pauseSeconds = 30; p.save = true;
       return Steps{W(ScrollParamsFrame(queueOf({3}))), W(ScrollParamsBlock(p))};
     },
     {"0x20 scroll params to 255 queue [3]", "0x20 params: count 22 y 85 brightness 1 background 0 bar 0/0 speed 3 x 0 video 0 no-video 0 pause 30 s save, check ok"}},
    {"auto_close", [] { return Steps{W(AutoCloseFrame(single(4), 300, false))}; },
     {"0x24 auto-close to 4 after 300 s, static"}},
    {"verify_answered", [] { return Steps{W(VerifyFrame(9)), R("00")}; },
     {"0xD2 delivery query to 9", "0xD2 from 9: content arrived (00)"}},
    {"verify_not_arrived", [] { return Steps{W(VerifyFrame(9)), R("01")}; },
     {"0xD2 delivery query to 9", "0xD2 from 9: content did not arrive (01)"}},
    {"picture_temporary", [] {
       // The bitmap's size comes from the frame before it. Six bytes fit 16x3, and 1 to 6 combined
       // by XOR give a check of 7.
       return Steps{W(PictureDownloadFrame(queueOf({3, 12}), placement(), StoreKind::Temporary)),
                    W(BitmapBlock(bytesOf({1, 2, 3, 4, 5, 6})))};
     },
     {"0x88 picture to 255 temporary 16x3 at 1,470 style 0x26 for 0 s queue [3,12], check ok", "0x88 bitmap 16x3, 6 bytes, check ok"}},
    {"logo", [] {
       // Command 0x89 also carries the service read at the end of this table, so the command byte
       // alone does not decide how a frame is read.
       return Steps{W(LogoDownloadFrame(single(2), placement(), 300, 20)), W(BitmapBlock(bytesOf({1, 2, 3, 4, 5, 6})))};
     },
     {"0x89 logo to 2 16x3 at 1,470 style 0x26 every 300 s for 20 s, check ok", "0x89 bitmap 16x3, 6 bytes, check ok"}},
    {"picture_params_queue", [] {
       // StoreKind::PowerOn is shown as store 2. The addresses come in a second write, so the
       // frame's line says that a queue of 2 follows instead of listing it.
       return Steps{W(PictureParamFrame(queueOf({5, 6}), 10, 20, 0x26, StoreKind::PowerOn)), W(QueueBlock(queueOf({5, 6})))};
     },
     {"0x8B picture params to 255 store 2 at 10,20 style 0x26, queue of 2 follows", "0x8B queue [5,6]"}},
    {"display_function", [] { return Steps{W(DisplayFunctionFrame(queueOf({5, 9}), 10))}; },
     {"0x13 display function 10 to 255 queue [5,9]"}},
    {"display_items_queue", [] {
       // Command 0x13 has two forms. A display function, in the row above, carries its queue in
       // the same write; display items announce the count and send the addresses as the next
       // write.
       return Steps{W(DisplayItemsFrame(queueOf({5, 9}), true, 5)), W(QueueBlock(queueOf({5, 9})))};
     },
     {"0x13 display items mask 5 saved to 255, queue of 2 follows", "0x13 queue [5,9]"}},
    {"captions_off", [] { return Steps{W(SubtitleSwitchFrame(single(3), 0))}; },
     {"0x19 captions off to 3"}},
    {"restart_queue", [] { return Steps{W(RestartFrame(queueOf({1, 2}))), W(QueueBlock(queueOf({1, 2})))}; },
     {"0x15 restart to 255, queue of 2 follows", "0x15 queue [1,2]"}},
    {"factory_clear", [] { return Steps{W(FactoryClearFrame())}; },
     {"0x15 clear power-on content to 255"}},
    {"address_write", [] { return Steps{W(AddressWriteFrame(3))}; },
     {"0x11 address write 3 (channels 12..15) to 255"}},
    {"baud_change", [] { return Steps{W(BaudChangeFrame(3))}; },
     {"0x17 baud -> 9600 (index 3)"}},
    {"identity", [] {
       // The replies are bare bytes with no address or command. 0D is read as address 13 and 05 as
       // version V05 only because of the query written just before each of them.
       return Steps{W(ChannelAddressQuery(1)), R("0D"), W(ChannelVersionQuery(1)), R("05")};
     },
     {"0x12 address of channel 1 to 255", "0x12 from 255: channel 1 address 13", "0x10 version of channel 1 to 255", "0x10 from 255: channel 1 version V05"}},
    {"scan_present_and_silent", [] {
       // A device that is present answers with its own address. The second query gets nothing, so
       // the timeout names the query it belongs to and is marked damaged.
       return Steps{W(PresenceQueryFrame(4)), R("04"), W(PresenceQueryFrame(5)), T(1)};
     },
     {"0x16 presence to 4", "0x16 from 4: present, address 4", "0x16 presence to 5", "!timeout: no answer to 0x16 from 5 (1 bytes expected)"}},
    {"status", [] {
       // The header 00 04 10 means 4 bytes of scroll text and font size 16. With the 39-byte
       // status block, 43 bytes must follow, which is the length of this body.
       const QByteArray body = statusBody();
       // One query gets two replies in a row: the decoder stays with the status query after the
       // header and reads the next reply as the body. The settings text inside is Chinese in the
       // English wording as well.
       return Steps{W(StatusRequestFrame(7)), R("000410"), R(body)};
     },
     {"0x84 status to 7", "0x84 from 7: status header: scroll text of 4 bytes, font size 16, 43 bytes follow", "0x84 from 7: status: 以下是地址码为 7 的字幕信息 | ＡＢ | 滚动字符总数：2 | 滚动次数：-1 | 滚动间歇时间：0秒，间歇功能无效 | 滚动垂直位置：0 | 字符亮度：最亮 | 滚动背景条效果： ⒈蓝透明背景A | 滚动背景条上端高度：0 | 滚动背景条下端高度：0 | 字幕显示项：全部关闭 | 滚动速度：0 | 滚动条水平偏移：0 | 开机显示静止信息时间：保持显示 | 台标图文尺寸：0 x 0 | 台标水平偏移：0 | 台标图文垂直位置：0 | 台标图文背景效果： ⒈蓝透明背景A | 台标亮度：最亮 | 静止信息尺寸（像素）：0 x 0 | 静止信息水平偏移：0 | 静止信息垂直位置：0 | 静止信息背景效果： ⒈蓝透明背景A | 静止信息亮度：最亮"}},
    {"stored_text", [] {
       // In the header 01 20 00 05, 01 marks a text, 20 is 32 dots and 00 05 is the number of
       // bytes to come. A length of 0, as in the next row, is shown as nothing stored.
       return Steps{W(StoredSubtitleQuery(7)), R("01200005"), R("D6D0FFCEC4")};
     },
     {"0x90 stored subtitle to 7", "0x90 from 7: stored subtitle header: text 32x32 dots, 5 bytes follow", "0x90 from 7: stored text: 中/文"}},
    {"stored_nothing", [] { return Steps{W(StoredSubtitleQuery(7)), R("01200000")}; },
     {"0x90 stored subtitle to 7", "0x90 from 7: stored subtitle header: nothing stored"}},
    {"font_block", [] {
       // The block number 3 is only in the header; the decoder carries it over to the data and to
       // the answer. The data starts with 5A like a frame head, yet is read as data because of its
       // place. The answer 55 means taken.
       return Steps{W(FontBlockHeader(3)), W(QByteArray(kFontBlockSize, '\x5A')), R("55")};
     },
     {"0x91 font block 3 to 255", "0x91 font block 3 data, 4096 bytes", "0x91 from 255: font block 3 taken (55)"}},
    {"service_read", [] { return Steps{W(ServiceReadFrame(1)), R("010203040506")}; },
     {"0x89 service read kind 1 to 255", "0x89 from 255: service read kind 1, 6 bytes: 010203040506"}},
};

INSTANTIATE_TEST_SUITE_P(Frames, LineDecoderTable, ::testing::ValuesIn(kFrames),
                         [](const auto& p) { return std::string(p.param.name); });

// Works on its own copy, so the builder's result can be passed in directly. The position must lie
// inside the array.
QByteArray changed(QByteArray b, qsizetype at, char value) {
  b[at] = value;
  return b;
}

// Damage does not end the decoding: each step still gives a row, with as much of its meaning as
// can be read and the reason added. Where little can be read, the bytes follow as hex.
const Row kDamaged[] = {
    {"frame_short", [] { return Steps{Wx("5A 5B 07 22 00")}; },
     {"!0x22 to 7 damaged (frame of 5 of 7 bytes): 5A5B072200"}},
    {"frame_check_bad", [] { return Steps{W(changed(ScrollMessageFrame(single(7), 0), 6, '\x09'))}; },
     {"!0x22 scroll to 7 replace, check bad (0x09, expected 0x00)"}},
    {"queue_count_wrong", [] { return Steps{Wx("5A 5B FF 24 03 01 2C 00 03 0C")}; },
     {"!0x24 auto-close to 255 after 300 s, static queue [3,12], 10 bytes where 11 belong"}},
    {"unknown_command", [] { return Steps{Wx("5A 5B 01 77 00")}; },
     {"!unknown command 0x77: 5A5B017700"}},
    {"no_frame_head", [] { return Steps{Wx("01 02 03")}; },
     {"!unknown bytes (no frame head): 010203"}},
    {"text_check_bad", [] {
       // Step 2 is the text block and its last byte is the check. For "AB" the codes give A3 ^ C1
       // ^ A3 ^ C2 = 03, and the count of 4 in the size block makes it 07, the expected value in
       // the message.
       Steps s = scroll(single(7), 0, 0, "AB");
       s[2].bytes[s[2].bytes.size() - 1] = '\x00';
       return s;
     },
     {"0x22 scroll to 7 replace, check ok", "0x22 size: big, 4 code bytes", "!0x22 text: AB, check bad (0x00, expected 0x07)"}},
    {"bitmap_short", [] {
       // The builder makes a correct check for the three bytes it gets, so the check is ok and
       // only the length is wrong: 4 bytes with the check, where 16x3 needs 7.
       return Steps{W(PictureDownloadFrame(single(2), placement(), StoreKind::Temporary)), W(BitmapBlock(bytesOf({1, 2, 3})))};
     },
     {"0x88 picture to 2 temporary 16x3 at 1,470 style 0x26 for 0 s, check ok", "!0x88 bitmap 16x3, 3 bytes, check ok (4 bytes where 7 belong)"}},
    {"reply_wrong_length", [] { return Steps{W(StatusRequestFrame(7)), R("0004")}; },
     {"0x84 status to 7", "!answer of 2 bytes where 3 belong: 0004"}},
    {"reply_without_query", [] { return Steps{R("00")}; },
     {"!answer with no query: 00"}},
    {"font_block_refused", [] {
       // An answer other than 55 is still tied to block 3, but the row is marked damaged and shows
       // the byte received.
       return Steps{W(FontBlockHeader(3)), W(QByteArray(kFontBlockSize, '\0')), R("AA")};
     },
     {"0x91 font block 3 to 255", "0x91 font block 3 data, 4096 bytes", "!0x91 from 255: font block 3 answer AA, not 55"}},
    {"presence_other_address", [] { return Steps{W(PresenceQueryFrame(4)), R("05")}; },
     {"0x16 presence to 4", "!0x16 from 4: answer 5, not the queried address"}},
    {"status_timeout", [] { return Steps{W(StatusRequestFrame(7)), T(3)}; },
     {"0x84 status to 7", "!timeout: no answer to 0x84 from 7 (3 bytes expected)"}},
};

INSTANTIATE_TEST_SUITE_P(Damaged, LineDecoderTable, ::testing::ValuesIn(kDamaged),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace

namespace {

// The whole-message line of a message too short for its command: hex with the reason.
struct DamagedMessage {
  const char* name;
  // Address and command are given separately from the frame bytes, so a message can be described
  // even when its frame is too short or has no head, as in the last entry.
  FrameMessage message;
  const char* line;
};

class DescribeDamaged : public ::testing::TestWithParam<DamagedMessage> {};

TEST_P(DescribeDamaged, ShowsHexAndReason) {
  EXPECT_EQ(describeMessage(GetParam().message).toStdString(), GetParam().line);
}

// The order matters: the Chinese test at the end of the file pairs its expected lines with these
// entries by position, so an entry added here needs its line there in the same place.
const DamagedMessage kDamagedMessages[] = {
    {"scroll_without_blocks", {7, 0x22, parseHex(QStringLiteral("5A5B0722000000")), {}},
     "0x22 to 7 damaged (0 of 2 blocks): 5A5B0722000000"},
    {"scroll_empty_text", {7, 0x22, parseHex(QStringLiteral("5A5B0722000000")), {bytesOf({0, 0, 0}), {}}},
     "0x22 to 7 damaged (empty text block): 5A5B0722000000"},
    {"static_frame_short", {7, 0x23, parseHex(QStringLiteral("5A5B07230001")), {}},
     "0x23 to 7 damaged (frame of 6 of 18 bytes): 5A5B07230001"},
    {"params_block_short", {7, 0x20, parseHex(QStringLiteral("5A5B072000")), {bytesOf({1, 2})}},
     "0x20 to 7 damaged (parameter block of 2 bytes): 5A5B072000"},
    {"power_on_block_short", {7, 0x80, parseHex(QStringLiteral("5A5B07800000000004000100")), {bytesOf({0xFE})}},
     "0x80 to 7 damaged (power-on block of 1 bytes): 5A5B07800000000004000100"},
    {"no_head", {1, 0x22, bytesOf({1, 2}), {}}, "0x22 to 1 damaged (no frame head): 0102"},
};

INSTANTIATE_TEST_SUITE_P(Messages, DescribeDamaged, ::testing::ValuesIn(kDamagedMessages),
                         [](const auto& p) { return std::string(p.param.name); });

// Which devices a row concerns: the frame's queue for the frame and each of its blocks (also a
// queue written as a block of its own), every device for a frame to 255 without a queue.
TEST(LineDecoderConcerns, RowsCarryTheQueueAndWhetherTheyGoToEveryDevice) {
  // The same decoder is used for all the groups below, which also shows that each new frame
  // replaces the queue left by the one before.
  LineDecoder d;
  for (const Step& s : scroll(queueOf({3, 12}), 0, 0, "AB")) {
    const DecodedRow r = d.written(s.bytes);
    EXPECT_EQ(r.queue, (QList<int>{3, 12})) << r.meaning.toStdString();
    // The address byte is 255 here too, so that alone does not make a row concern every device: a
    // queue narrows it.
    EXPECT_FALSE(r.toAll) << r.meaning.toStdString();
  }
  // An empty list gives address 255 with a count of 0, a true broadcast. The size and text blocks
  // must carry that over from the frame.
  for (const Step& s : scroll(queueOf({}), 0, 0, "AB")) {
    const DecodedRow r = d.written(s.bytes);
    EXPECT_TRUE(r.queue.isEmpty()) << r.meaning.toStdString();
    EXPECT_TRUE(r.toAll) << r.meaning.toStdString();
  }
  const DecodedRow one = d.written(VerifyFrame(7));
  EXPECT_EQ(one.address, 7);
  // A single address leaves both marks unset: the row has no queue and does not go to all, and
  // only the address tells whom it concerns.
  EXPECT_FALSE(one.toAll);
  EXPECT_TRUE(one.queue.isEmpty());
  // The power-on scroll writes its queue after the frame: the queue block and the text after it.
  const QByteArray codes = codesOf("AB");
  // The returned row is not needed. The call is made for the state it leaves: the frame announces
  // two addresses, so the next write is taken as the queue.
  d.written(PowerOnScrollFrame(queueOf({4, 5}), 1, static_cast<quint16>(codes.size() + 4)));
  // These two bytes have no head and would be unknown on their own.
  const DecodedRow queued = d.written(bytesOf({4, 5}));
  EXPECT_EQ(queued.queue, (QList<int>{4, 5}));
}

// A counted read that saw answers, only not as many bytes as it takes, says so; it is no
// "no answer".
TEST(LineDecoderConcerns, ACountThatDiffersIsNoSilence) {
  LineDecoder d;
  d.written(PresenceQueryFrame(255));
  // One byte was asked for and four came, as when several devices answer a broadcast. The row
  // keeps the mark of the query it belongs to, so it still concerns every device.
  const DecodedRow more = d.timedOut(1, 4);
  EXPECT_EQ(more.meaning, QStringLiteral("count mismatch: 4 bytes arrived for 0x16 from 255 where 1 belong, not taken"));
  EXPECT_TRUE(more.toAll);
  // A new query takes the place of the broadcast one, so the timeout below names address 3. With
  // the second argument left out, it is a plain silence.
  d.written(PresenceQueryFrame(3));
  EXPECT_EQ(d.timedOut(1).meaning, QStringLiteral("timeout: no answer to 0x16 from 3 (1 bytes expected)"));
}

// The names are Chinese whichever wording a decoder uses. An unknown command gives an empty name,
// so callers can test for that.
TEST(LineDecoderConcerns, CommandsHaveNamesInTheWindowsLanguage) {
  EXPECT_EQ(commandName(0x22), QStringLiteral("滚动字幕"));
  EXPECT_EQ(commandName(0xD2), QStringLiteral("发送校验"));
  EXPECT_EQ(commandName(0x91), QStringLiteral("下载字库"));
  EXPECT_TRUE(commandName(0x01).isEmpty());
}

}  // namespace

// The window's wording: the same rows read in Chinese, with the window's own terms.
namespace {

// The runs of two or more ASCII letters left once hex is taken out ("0x22", "5A5B", "FF"):
// English words that slipped into a Chinese line.
QStringList englishWords(const QString& line) {
  QString rest = line;
  // The prefixed form needs its own pass: in "0x22" the x joins the digits into one word, so the
  // pattern for bare hex below would not match there.
  rest.remove(QRegularExpression(QStringLiteral("0x[0-9A-F]+")));
  // Takes out whole words only, made of digits and the capitals A to F. This also removes plain
  // numbers and codes such as "AB".
  rest.remove(QRegularExpression(QStringLiteral("\\b[0-9A-F]+\\b")));
  QStringList words;
  // Single letters are let through, since they occur in the subtitle text of the rows.
  for (const auto& m : QRegularExpression(QStringLiteral("[A-Za-z]{2,}")).globalMatch(rest)) words.append(m.captured());
  return words;
}

// The helper is tested by itself because the wording tests expect an empty list from it: if it
// found nothing at all, they would pass for any line.
TEST(EnglishWords, CatchesWordsButNotHex) {
  EXPECT_EQ(englishWords(QStringLiteral("0x22 滚动字幕 地址 7：5A5B07FF 3C 3C 16×3")), QStringList{});
  EXPECT_EQ(englishWords(QStringLiteral("0x22 scroll 地址 7")), QStringList{QStringLiteral("scroll")});
  EXPECT_EQ(englishWords(QStringLiteral("超时，silent over 100 毫秒")), (QStringList{QStringLiteral("silent"), QStringLiteral("over")}));
}

// The parts of a command's name as the kind filter shows it ("重启/清除开机内容": two parts).
QStringList nameParts(int command) { return commandName(command).split(QLatin1Char('/')); }

// Puts all decoded rows into one failure message, so a wrong number of rows can be understood
// without a debugger.
std::string joined(const std::vector<DecodedRow>& rows) {
  std::string out;
  for (const DecodedRow& r : rows) out += r.meaning.toStdString() + "\n";
  return out;
}

// Kinds the tables above leave out: a QR code, captions on, a power-on picture, a display-items
// switch without saving, counts that differ, a read with no query before it.
const Row kMoreKinds[] = {
    {"qr_code", [] {
       // A QR code goes out through the same builder as a logo, and the only change from the
       // "logo" row above is the style byte. Expected texts stay empty because this table is only
       // compared between the two wordings.
       return Steps{W(LogoDownloadFrame(single(2), PicturePlacement{2, 3, 1, 470, kQrStyleByte, 0}, 300, 20)),
                    W(BitmapBlock(bytesOf({1, 2, 3, 4, 5, 6})))};
     }, {}},
    {"captions_on", [] { return Steps{W(SubtitleSwitchFrame(queueOf({4}), 1)), W(QueueBlock(queueOf({4})))}; }, {}},
    {"picture_power_on", [] {
       // Same picture as the temporary one in the first table, with only the store changed.
       return Steps{W(PictureDownloadFrame(single(3), placement(), StoreKind::PowerOn)), W(BitmapBlock(bytesOf({1, 2, 3, 4, 5, 6})))};
     }, {}},
    {"display_items_unsaved", [] { return Steps{W(DisplayItemsFrame(single(5), false, 3))}; }, {}},
    {"picture_params_one", [] { return Steps{W(PictureParamFrame(single(5), 10, 20, 0x26, StoreKind::Temporary))}; }, {}},
    {"auto_close_scrolling", [] { return Steps{W(AutoCloseFrame(queueOf({1, 2}), 60, true))}; }, {}},
    {"count_mismatch", [] { return Steps{W(PresenceQueryFrame(255)), T(1, 4)}; }, {}},
    {"count_mismatch_no_query", [] { return Steps{T(3, 2)}; }, {}},
    {"timeout_no_query", [] { return Steps{T(3)}; }, {}},
    {"stored_picture", [] { return Steps{W(StoredSubtitleQuery(7)), R("02040010")}; }, {}},
    {"stored_text_short", [] { return Steps{W(StoredSubtitleQuery(7)), R("01300005"), R("D6D0")}; }, {}},
    {"queue_block_short", [] { return Steps{W(SubtitleSwitchFrame(queueOf({4, 5}), 0)), Wx("04")}; }, {}},
    {"empty_block", [] { return Steps{W(ScrollMessageFrame(single(7), 0)), Wx("")}; }, {}},
};

class ChineseWording : public ::testing::TestWithParam<Row> {};

// Every row of every kind: a Chinese meaning, no English word in it, the same marks as the
// English row (damaged, command, address, queue), and a frame row that begins with its code and
// the name the kind filter shows beside it.
TEST_P(ChineseWording, EveryRowReadsInChineseWithTheSameMarks) {
  // Built once and decoded twice, so both wordings are given identical bytes and a difference can
  // come only from the wording.
  const Steps steps = GetParam().steps();
  const std::vector<DecodedRow> english = decodeRows(steps, Wording::English);
  const std::vector<DecodedRow> chinese = decodeRows(steps, Wording::Chinese);
  // The loop reads both lists and the steps with one index, so the counts must agree first.
  ASSERT_EQ(chinese.size(), english.size());
  for (size_t i = 0; i < chinese.size(); ++i) {
    const DecodedRow& zh = chinese[i];
    // Each check below repeats this text on failure, as a row's number alone would not show which
    // line was read.
    const std::string where = "row " + std::to_string(i) + ": " + zh.meaning.toStdString();
    EXPECT_FALSE(zh.meaning.isEmpty()) << where;
    // A text that was never translated would be equal in both wordings and is caught here, even if
    // it holds no word of two letters.
    EXPECT_NE(zh.meaning, english[i].meaning) << where;
    EXPECT_EQ(englishWords(zh.meaning), QStringList{}) << where;
    EXPECT_EQ(zh.damaged, english[i].damaged) << where;
    EXPECT_EQ(zh.command, english[i].command) << where;
    EXPECT_EQ(zh.address, english[i].address) << where;
    EXPECT_EQ(zh.queue, english[i].queue) << where;
    EXPECT_EQ(zh.toAll, english[i].toAll) << where;
    const Step& s = steps[i];
    // Only undamaged frames of a known command begin with code and name. Blocks and replies have
    // other words after the code, and damaged or unknown frames may give the reason instead.
    if (s.kind == Step::Write && s.bytes.startsWith("\x5A\x5B") && zh.command >= 0 && !zh.damaged) {
      const QString head = commandHead(static_cast<quint8>(zh.command)) + QLatin1Char(' ');
      ASSERT_TRUE(zh.meaning.startsWith(head)) << where;
      const QString name = zh.meaning.mid(head.size());
      // A name may cover two actions under one command, such as restart and clearing for 0x15. The
      // row has to begin with one of them, not with the joined name.
      const QStringList parts = nameParts(zh.command);
      EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [&](const QString& p) { return name.startsWith(p); }))
          << where << " does not begin with the name " << commandName(zh.command).toStdString();
    }
  }
}

// The English texts in these rows are not read here; only their steps are used.
INSTANTIATE_TEST_SUITE_P(Frames, ChineseWording, ::testing::ValuesIn(kFrames),
                         [](const auto& p) { return std::string(p.param.name); });
// Damaged rows matter here too, because the reasons for the damage are texts of their own in each
// wording.
INSTANTIATE_TEST_SUITE_P(Damaged, ChineseWording, ::testing::ValuesIn(kDamaged),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(More, ChineseWording, ::testing::ValuesIn(kMoreKinds),
                         [](const auto& p) { return std::string(p.param.name); });

// The whole-message line (the simulator's side) of every row above that begins with a frame,
// its blocks being the writes after it.
TEST(ChineseWholeMessages, EveryFramedRowReadsInChinese) {
  // Shared by the three tables. Rows that begin with a reply, a timeout or bytes without a frame
  // head cannot form a message and are passed over without a failure.
  const auto check = [](const Row& row) {
    const Steps steps = row.steps();
    if (steps.empty() || steps[0].kind != Step::Write || !steps[0].bytes.startsWith("\x5A\x5B")) return;
    // Byte 2 is the address and byte 3 the command, so a row that starts with a frame head needs
    // at least four bytes.
    FrameMessage m{static_cast<quint8>(steps[0].bytes[2]), static_cast<quint8>(steps[0].bytes[3]), steps[0].bytes, {}};
    // Stops at the first reply or timeout, so a later query in the same row is not taken for a
    // block. Two frames written one after the other in a row would be put into one message.
    for (size_t i = 1; i < steps.size() && steps[i].kind == Step::Write; ++i) m.blocks.append(steps[i].bytes);
    const QString zh = describeMessage(m, Wording::Chinese);
    EXPECT_NE(zh, describeMessage(m)) << row.name << ": " << zh.toStdString();
    EXPECT_EQ(englishWords(zh), QStringList{}) << row.name << ": " << zh.toStdString();
    // This holds for damaged and unknown commands as well: a whole message begins with its code in
    // each case, whereas the line decoder puts other words in front of an unknown one.
    EXPECT_TRUE(zh.startsWith(commandHead(m.command) + QLatin1Char(' '))) << row.name << ": " << zh.toStdString();
  };
  for (const Row& row : kFrames) check(row);
  for (const Row& row : kDamaged) check(row);
  for (const Row& row : kMoreKinds) check(row);
}

// Exact Chinese rows of a few kinds.
const Row kChineseRows[] = {
    {"scroll_queue_small", [] { return scroll(queueOf({3, 12}), 1, 1, "中A 1"); },
     {"0x22 滚动字幕 地址 255 追加 队列 [3,12]，校验正确", "0x22 字号：小号字，字符码 8 字节", "0x22 文字：中A 1，校验正确"}},
    {"static_text", [] {
       // Same bytes as in the English table, so the two expected texts can be laid side by side.
       // The slash for 0xFF is the same in both wordings.
       const QByteArray codes = parseHex(QStringLiteral("D6D0FFCEC4"));
       return Steps{W(StaticTextFrame(single(7), StaticTextFields{1, 2, 5, 150, StyleByte(1, 6), 5, true, 30})),
                    W(StaticTextBlock(codes))};
     },
     {"0x23 静止字幕 地址 7 小号字 行距 2 水平偏移 5 垂直位置 150 亮度 1 背景 6 保存为开机信息 30 秒后自动关闭，文字 5 字节，校验正确",
      "0x23 文字：中/文，校验正确"}},
    {"verify", [] { return Steps{W(VerifyFrame(9)), R("00"), W(VerifyFrame(8)), R("01")}; },
     {"0xD2 发送校验 地址 9", "0xD2 地址 9 应答：已确认收到（00）", "0xD2 发送校验 地址 8", "0xD2 地址 8 应答：未确认收到（01）"}},
    {"scan", [] { return Steps{W(PresenceQueryFrame(4)), R("04"), W(PresenceQueryFrame(5)), T(1)}; },
     {"0x16 在线检测 地址 4", "0x16 地址 4 应答：在线，地址码 4", "0x16 在线检测 地址 5", "!超时：0x16 地址 5 无应答（应收 1 字节）"}},
    // Four devices answered a broadcast presence query: a count that differs, not silence.
    {"count_mismatch", [] { return Steps{W(PresenceQueryFrame(255)), T(1, 4)}; },
     {"0x16 在线检测 地址 255", "!字节数不符：0x16 地址 255 收到 4 字节，应为 1，未采用"}},
    {"text_check_bad", [] {
       // With "中" the codes are D6 D0 and the count is 2, so the right check is D6 ^ D0 ^ 02 = 04,
       // the value named in the expected line.
       Steps s = scroll(single(7), 0, 0, "中");
       s[2].bytes[s[2].bytes.size() - 1] = '\x00';
       return s;
     },
     {"0x22 滚动字幕 地址 7 替换，校验正确", "0x22 字号：大号字，字符码 2 字节", "!0x22 文字：中，校验错（0x00，应为 0x04）"}},
    {"frame_short", [] { return Steps{Wx("5A 5B 07 22 00")}; },
     {"!0x22 地址 7 损坏（长度不符：帧 5 字节，应为 7）：5A5B072200"}},
    {"queue_count_wrong", [] { return Steps{Wx("5A 5B FF 24 03 01 2C 00 03 0C")}; },
     {"!0x24 自动关闭 地址 255，300 秒后关闭静止字幕 队列 [3,12]，长度不符：10 字节，应为 11"}},
    {"bitmap_short", [] {
       // The check fits the three bytes that were sent, so the line reports it as correct and
       // gives the wrong length separately.
       return Steps{W(PictureDownloadFrame(single(2), placement(), StoreKind::Temporary)), W(BitmapBlock(bytesOf({1, 2, 3})))};
     },
     {"0x88 静止图片 地址 2 临时图文 16×3 位置 1,470 样式 0x26 显示 0 秒，校验正确",
      "!0x88 点阵 16×3，3 字节，校验正确（长度不符：4 字节，应为 7）"}},
    {"font_block", [] { return Steps{W(FontBlockHeader(3)), W(QByteArray(kFontBlockSize, '\x5A')), R("55")}; },
     {"0x91 下载字库 第 3 块 地址 255", "0x91 字库第 3 块数据，4096 字节", "0x91 地址 255 应答：字库第 3 块已收到（55）"}},
    {"unknown", [] { return Steps{Wx("5A 5B 01 77 00"), R("00")}; },
     {"!未知命令 0x77：5A5B017700", "!没有询问的应答：00"}},
    {"display_items_queue", [] {
       // Both numbers in the frame's line come from the frame itself: 5 is the item mask and 2 is
       // the announced count. The addresses can be listed only once the second write has come.
       return Steps{W(DisplayItemsFrame(queueOf({5, 9}), true, 5)), W(QueueBlock(queueOf({5, 9})))};
     },
     {"0x13 显示项目 地址 255 项目码 5（保存），随后发送 2 个地址的队列", "0x13 队列 [5,9]"}},
};

class ChineseRows : public ::testing::TestWithParam<Row> {};

TEST_P(ChineseRows, ReadAsTheWindowSaysIt) {
  const Row& row = GetParam();
  const std::vector<std::string> got = decodeAll(row.steps(), Wording::Chinese);
  // Prints the rows actually decoded and stops, because the loop needs lists of equal length.
  ASSERT_EQ(got.size(), row.rows.size()) << joined(decodeRows(row.steps(), Wording::Chinese));
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], row.rows[i]) << "row " << i;
}

INSTANTIATE_TEST_SUITE_P(Exact, ChineseRows, ::testing::ValuesIn(kChineseRows),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ChineseWholeMessages, ReadAsTheWindowSaysIt) {
  // The whole message is one line: the queue, the mode, the font from the size block and the text
  // from the last block are drawn together, where the line decoder gives three rows. Check bytes
  // are not mentioned in it.
  const Steps s = scroll(queueOf({3, 12}), 1, 1, "中A 1");
  EXPECT_EQ(describeMessage(FrameMessage{0xFF, 0x22, s[0].bytes, {s[1].bytes, s[2].bytes}}, Wording::Chinese),
            QStringLiteral("0x22 滚动字幕 地址 255 队列 [3,12] 追加 小号字：中A 1"));
  // A logo message without its bitmap is still described in full, since all the values shown are
  // in the frame. A scroll message without its blocks counts as damaged.
  EXPECT_EQ(describeMessage(FrameMessage{2, 0x89, LogoDownloadFrame(single(2), placement(), 300, 20), {}}, Wording::Chinese),
            QStringLiteral("0x89 台标 地址 2 16×3 位置 1,470 样式 0x26 隔 300 秒显示 20 秒"));
  EXPECT_EQ(describeMessage(FrameMessage{255, 0x17, BaudChangeFrame(3), {}}, Wording::Chinese),
            QStringLiteral("0x17 改波特率 9600（序号 3）"));
}

// A message too short for its command: the reason in Chinese, the hex as it is.
TEST(ChineseWholeMessages, DamagedMessagesSayWhatIsWrong) {
  // One line for each entry of kDamagedMessages, in the same order. Only the reason is translated;
  // the hex is the frame alone, without the blocks.
  const QStringList expected{
      QStringLiteral("0x22 地址 7 损坏（数据块 0 个，应为 2 个）：5A5B0722000000"),
      QStringLiteral("0x22 地址 7 损坏（文字块为空）：5A5B0722000000"),
      QStringLiteral("0x23 地址 7 损坏（长度不符：帧 6 字节，应为 18）：5A5B07230001"),
      QStringLiteral("0x20 地址 7 损坏（长度不符：参数块只有 2 字节）：5A5B072000"),
      QStringLiteral("0x80 地址 7 损坏（长度不符：开机数据块只有 1 字节）：5A5B07800000000004000100"),
      QStringLiteral("0x22 地址 1 损坏（缺少帧头）：0102"),
  };
  // Compares the counts before the loop, so an entry added on one side only is reported instead of
  // being read past the end. The cast is there because Qt sizes are signed and std::size is not.
  ASSERT_EQ(std::size(kDamagedMessages), static_cast<size_t>(expected.size()));
  for (size_t i = 0; i < std::size(kDamagedMessages); ++i)
    EXPECT_EQ(describeMessage(kDamagedMessages[i].message, Wording::Chinese), expected[static_cast<qsizetype>(i)])
        << kDamagedMessages[i].name;
}

}  // namespace

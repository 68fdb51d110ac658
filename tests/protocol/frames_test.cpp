// Known answers for every frame and block builder, then the check-byte and queue rules.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "protocol/gbk.h"

using namespace caption;

namespace {

using Writes = std::vector<QByteArray>;

// The default target is address 0xFF with no queue, so frames built for it show FF in byte 2 and a
// queue count of 0.
AddressTarget broadcast() { return AddressTarget{}; }
AddressTarget single(quint8 address) { return AddressTarget{address, {}}; }
// A queue goes out under the broadcast address. The devices meant are told apart only by the
// address list, which keeps the order given here.
AddressTarget queueOf(std::initializer_list<int> addresses) {
  return AddressTarget{kBroadcast, bytesOf(addresses)};
}

// "5A 5B FF": the form the expected bytes are written in below.
std::string spaced(const QByteArray& bytes) {
  std::string out;
  for (const char c : bytes) {
    // The blank goes in front of each byte but the first, so the text has no trailing blank and
    // can be compared exactly with the expected literals.
    if (!out.empty()) out += ' ';
    // Converting one byte at a time keeps the leading zero, so 0x0A becomes "0A" and not "A".
    out += HexReply(QByteArray(1, c)).toStdString();
  }
  return out;
}

// The encoder drops trailing blanks and line breaks and widens single letters to two bytes, so
// lengths must be taken from this result and not from the text.
QByteArray codesOf(const char* utf8) { return EncodeScrollText(QString::fromUtf8(utf8)); }

// The scrolling send of one text: frame, size block, text block.
Writes scrollWrites(const AddressTarget& target, quint8 writeMode, quint8 font, const char* text) {
  const QByteArray codes = codesOf(text);
  // The count is in code bytes, not characters: "中A 1" has four characters and gives 8. The same
  // size block is handed to ScrollTextBlock below because the text's check byte covers it as well.
  const QByteArray size = ScrollSizeBlock(font, static_cast<quint16>(codes.size()));
  return {ScrollMessageFrame(target, writeMode), size, ScrollTextBlock(size, codes)};
}

// The power-on scrolling send: frame, the queue block when there is a queue, power-on block.
Writes powerOnWrites(const AddressTarget& target, quint8 font, const char* text) {
  const QByteArray codes = codesOf(text);
  // The 4 extra bytes are FE 00 and the 16-bit code count in front of the codes. "AB" encodes to 4
  // bytes, so the frame announces 8, although the block is 9 bytes long with its check byte.
  Writes w{PowerOnScrollFrame(target, font, static_cast<quint16>(codes.size() + 4))};
  // Without a queue there is no write at all, not an empty one. An empty block here would upset
  // the write count that the table compares.
  if (target.QueueCount() > 0) w.push_back(QueueBlock(target));
  w.push_back(PowerOnScrollBlock(codes));
  return w;
}

// The fields come by value, so the count can be filled in here without touching the row's own
// data. Rows may therefore leave codeBytes at 0; the frame still announces the real length of the
// codes.
Writes staticWrites(const AddressTarget& target, StaticTextFields fields, const QByteArray& codes) {
  fields.codeBytes = static_cast<quint16>(codes.size());
  return {StaticTextFrame(target, fields), StaticTextBlock(codes)};
}

// The scroll parameter panel without its settings file: 85, 30 and the default indexes.
ScrollParams panelDefaults(bool save) {
  ScrollParams p;
  // This 24 appears in the block as 0x1A, which is 26, so the first byte is not the bare field
  // value.
  p.scrollCount = 24;
  p.verticalPosition = 85;
  p.brightness = 2;
  p.barEffect = 3;
  p.barAbove = 25;
  p.barBelow = 12;
  p.speed = 11;
  // The block carries the offset times 4, so 1 becomes 04 in byte 8.
  p.horizontalOffset = 1;
  p.videoSource = 0;
  // Index 7 is spread over two bytes: its low three bits times 16 give 0x70 in byte 9, and twice
  // the whole index plus the save bit gives 0x0F in byte 10. With save off, byte 10 is 0x0E and
  // the check byte drops from 0x35 to 0x34.
  p.noVideoSwitch = 7;
  p.save = save;
  p.pauseSeconds = 30;
  return p;
}

// 112 x 96 picture at 1, 470 with brightness 1 and background 6, display time 0.
PicturePlacement staticPicture() {
  // The width is given in bytes of eight pixels, so 112 pixels are 14, while the height of 96 is
  // in pixel rows.
  return PicturePlacement{14, 96, 1, 470, StyleByte(1, 6), 0};
}

// 96 x 128 QR picture at 720, 470, display time 0.
PicturePlacement qrPicture() { return PicturePlacement{12, 128, 720, 470, kQrStyleByte, 0}; }

// One case of the table. The frames are built inside the test body, through the function, so the
// row itself holds only the recipe and the expected texts.
struct FrameRow {
  const char* name;
  std::function<Writes()> build;
  std::vector<const char*> expected;  // one hex text per write
};

// GoogleTest finds this by argument lookup and prints the row's name in messages. Without it, a
// struct like this is shown as a dump of its raw bytes.
void PrintTo(const FrameRow& row, std::ostream* os) { *os << row.name; }

class FrameTable : public ::testing::TestWithParam<FrameRow> {};

TEST_P(FrameTable, GivesTheKnownBytes) {
  const FrameRow& row = GetParam();
  const Writes writes = row.build();
  // This has to stop the test on a mismatch: the loop indexes both lists with the same counter and
  // would run past the shorter one.
  ASSERT_EQ(writes.size(), row.expected.size());
  for (size_t i = 0; i < writes.size(); ++i)
    EXPECT_EQ(spaced(writes[i]), std::string(row.expected[i])) << "write " << i;
}

const FrameRow kRows[] = {
    // Rows whose bytes are stated as examples of the frames.
    {"scroll_replace_big_broadcast", [] { return scrollWrites(broadcast(), 0, 0, "中A 1"); },
     {"5A 5B FF 22 00 00 00", "00 00 08", "D6 D0 A3 C1 A1 A1 A3 B1 7E"}},
    {"scroll_append_small_queue", [] { return scrollWrites(queueOf({3, 12}), 1, 1, "中A 1"); },
     {"5A 5B FF 22 02 01 03 03 0C", "01 00 08", "D6 D0 A3 C1 A1 A1 A3 B1 7F"}},
    {"power_on_scroll_AB_broadcast", [] { return powerOnWrites(broadcast(), 0, "AB"); },
     {"5A 5B FF 80 00 00 00 08 00 01 09", "FE 00 00 04 A3 C1 A3 C2 F9"}},
    {"static_mode2_broadcast",
     [] {
       // The sixth field is the code count, which staticWrites replaces: "中文" makes it 4. X 5 and
       // y 150 go out as 00 05 and 00 96, and the check is 05 ^ 96 ^ 04 = 97.
       return staticWrites(broadcast(), StaticTextFields{0, 0, 5, 150, StyleByte(0, 0), 0, false, 0},
                           codesOf("中文"));
     },
     {"5A 5B FF 23 00 00 00 00 05 00 96 00 00 04 00 00 00 97", "D6 D0 CE C4 0C"}},
    {"static_mode3_queue_power_on",
     [] {
       // The codes are given as raw bytes because of the single 0xFF between the two characters.
       // It counts like the other bytes, so the frame announces 5.
       return staticWrites(queueOf({3, 12}), StaticTextFields{1, 2, 5, 150, StyleByte(1, 6), 0, true, 30},
                           bytesOf({0xD6, 0xD0, 0xFF, 0xCE, 0xC4}));
     },
     {"5A 5B FF 23 02 01 02 00 05 00 96 26 00 05 01 00 1E AE 03 0C", "D6 D0 FF CE C4 F3"}},
    {"verify_3", [] { return Writes{VerifyFrame(3)}; }, {"5A 5B 03 D2"}},
    {"verify_12", [] { return Writes{VerifyFrame(12)}; }, {"5A 5B 0C D2"}},
    {"verify_7", [] { return Writes{VerifyFrame(7)}; }, {"5A 5B 07 D2"}},
    {"scroll_params_broadcast",
     [] { return Writes{ScrollParamsFrame(broadcast()), ScrollParamsBlock(panelDefaults(true))}; },
     {"5A 5B FF 20 00", "1A 00 55 02 03 19 0C 0B 04 70 0F 00 1E 35"}},
    {"scroll_params_queue",
     [] { return Writes{ScrollParamsFrame(queueOf({3, 12})), ScrollParamsBlock(panelDefaults(true))}; },
     {"5A 5B FF 20 02 03 0C", "1A 00 55 02 03 19 0C 0B 04 70 0F 00 1E 35"}},
    {"auto_close_30_broadcast_scrolling", [] { return Writes{AutoCloseFrame(broadcast(), 30, true)}; },
     {"5A 5B FF 24 00 00 1E 01"}},
    {"auto_close_300_queue_static", [] { return Writes{AutoCloseFrame(queueOf({3, 12}), 300, false)}; },
     {"5A 5B FF 24 02 01 2C 00 03 0C"}},
    {"picture_temporary_address_5",
     [] { return Writes{PictureDownloadFrame(single(5), staticPicture(), StoreKind::Temporary)}; },
     {"5A 5B 05 88 0E 00 60 00 01 01 D6 26 01 00 00 00 00 9F"}},
    {"qr_broadcast_show_20",
     [] { return Writes{LogoDownloadFrame(broadcast(), qrPicture(), 0, 20)}; },
     {"5A 5B FF 89 0C 00 80 02 D0 01 D6 87 00 00 00 00 00 00 00 00 14 1A"}},
    {"picture_param_temporary_address_5",
     [] { return Writes{PictureParamFrame(single(5), 1, 470, StyleByte(1, 6), StoreKind::Temporary)}; },
     {"5A 5B 05 8B 00 01 01 D6 26 01 01 00"}},
    {"picture_param_logo_broadcast",
     [] { return Writes{PictureParamFrame(broadcast(), 720, 470, StyleByte(4, 7), StoreKind::LogoOrQr)}; },
     {"5A 5B FF 8B 02 D0 01 D6 87 00 01 00"}},
    {"display_function_queue_5_9_12", [] { return Writes{DisplayFunctionFrame(queueOf({5, 9, 12}), 10)}; },
     {"5A 5B FF 13 00 0A 03 05 09 0C"}},
    {"display_function_address_7", [] { return Writes{DisplayFunctionFrame(single(7), 10)}; },
     {"5A 5B 07 13 00 0A 00"}},
    {"baud_9600", [] { return Writes{BaudChangeFrame(3)}; }, {"5A 5B FF 17 77 03"}},
    {"baud_19200", [] { return Writes{BaudChangeFrame(4)}; }, {"5A 5B FF 17 77 04"}},
    {"factory_clear", [] { return Writes{FactoryClearFrame()}; }, {"5A 5B FF 15 06 00"}},
    {"address_write_5", [] { return Writes{AddressWriteFrame(5)}; }, {"5A 5B FF 11 00 05"}},
    {"font_block_header_first", [] { return Writes{FontBlockHeader(0)}; }, {"5A 5B FF 91 00"}},
    {"font_block_header_last", [] { return Writes{FontBlockHeader(50)}; }, {"5A 5B FF 91 32"}},

    // Rows whose bytes follow from a stated variation of an example above.
    {"picture_temporary_queue",
     [] { return Writes{PictureDownloadFrame(queueOf({3, 12}), staticPicture(), StoreKind::Temporary)}; },
     {"5A 5B FF 88 0E 00 60 00 01 01 D6 26 01 02 00 00 00 9D 03 0C"}},
    {"picture_param_queue",
     [] {
       // The frame carries only the count, and the addresses go in the next write. Both are built
       // from the same target so that the 02 at the end of the frame matches the two bytes of the
       // block.
       const AddressTarget q = queueOf({3, 12});
       return Writes{PictureParamFrame(q, 1, 470, StyleByte(1, 6), StoreKind::Temporary), QueueBlock(q)};
     },
     {"5A 5B FF 8B 00 01 01 D6 26 01 01 02", "03 0C"}},
    {"scroll_params_not_saved",
     [] { return Writes{ScrollParamsBlock(panelDefaults(false))}; },
     {"1A 00 55 02 03 19 0C 0B 04 70 0E 00 1E 34"}},
    {"display_items_logo_only_not_saved", [] { return Writes{DisplayItemsFrame(broadcast(), false, 4)}; },
     {"5A 5B FF 13 00 04 00"}},
    {"display_items_all_but_logo_saved", [] { return Writes{DisplayItemsFrame(broadcast(), true, 3)}; },
     {"5A 5B FF 13 01 03 00"}},
    {"restart_queue_then_addresses",
     [] {
       // Restart has no check byte and ends with the count, so the two addresses must be the very
       // next write.
       const AddressTarget q = queueOf({3, 12});
       return Writes{RestartFrame(q), QueueBlock(q)};
     },
     {"5A 5B FF 15 05 02", "03 0C"}},
    {"power_on_scroll_AB_queue",
     [] { return powerOnWrites(queueOf({3, 12}), 1, "AB"); },
     {"5A 5B FF 80 00 01 00 08 02 01 0A", "03 0C", "FE 00 00 04 A3 C1 A3 C2 F9"}},

    // Rows written from the frame layouts alone (no example bytes are given for these).
    {"subtitle_off_address_7", [] { return Writes{SubtitleSwitchFrame(single(7), 0)}; }, {"5A 5B 07 19 00 00"}},
    {"subtitle_on_queue",
     [] {
       // The switch value 1 stands in front of the count: byte 4 is 01 and byte 5 is 02.
       const AddressTarget q = queueOf({3, 12});
       return Writes{SubtitleSwitchFrame(q, 1), QueueBlock(q)};
     },
     {"5A 5B FF 19 01 02", "03 0C"}},
    {"restart_broadcast", [] { return Writes{RestartFrame(broadcast())}; }, {"5A 5B FF 15 05 00"}},
    {"channel_address_query_2", [] { return Writes{ChannelAddressQuery(2)}; }, {"5A 5B FF 12 02 00"}},
    {"channel_version_query_3", [] { return Writes{ChannelVersionQuery(3)}; }, {"5A 5B FF 10 03 02"}},
    {"presence_query_5", [] { return Writes{PresenceQueryFrame(5)}; }, {"5A 5B 05 16 01 02"}},
    {"status_request_7", [] { return Writes{StatusRequestFrame(7)}; }, {"5A 5B 07 84 FE"}},
    {"stored_subtitle_query_9", [] { return Writes{StoredSubtitleQuery(9)}; }, {"5A 5B 09 90 55 09"}},
    {"service_read_kind_4", [] { return Writes{ServiceReadFrame(4)}; }, {"5A 5B FF 89 04"}},
    {"power_on_picture_address_5",
     [] { return Writes{PictureDownloadFrame(single(5), staticPicture(), StoreKind::PowerOn)}; },
     {"5A 5B 05 88 0E 00 60 00 01 01 D6 26 02 00 01 00 00 9D"}},
    {"logo_queue_with_times",
     [] {
       // The three times are all different, so a swap of two fields would show: display time 10 is
       // 00 0A, the interval 300 is 01 2C and the show time 20 is 00 14. They lie before the check
       // byte, and the queue comes after it.
       const PicturePlacement logo{12, 96, 720, 470, StyleByte(4, 7), 10};
       return Writes{LogoDownloadFrame(queueOf({3, 12}), logo, 300, 20)};
     },
     {"5A 5B FF 89 0C 00 60 02 D0 01 D6 87 00 02 00 00 0A 01 2C 00 14 DF 03 0C"}},
    // 16-bit fields carry values above 32767 unsigned, high byte first.
    {"auto_close_60000", [] { return Writes{AutoCloseFrame(broadcast(), 60000, false)}; },
     {"5A 5B FF 24 00 EA 60 00"}},
};

// The row name becomes part of the test name, so it must be unique in the table and hold only
// ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, FrameTable, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<FrameRow>& p) { return std::string(p.param.name); });

// ---- check bytes: which bytes they cover ----

// A builder with a check byte and the queue in the same write, and where its check byte sits.
struct CheckedFrame {
  const char* name;
  std::function<QByteArray(const AddressTarget&)> build;
  // Counted from 0 at the first head byte. It is also the number of bytes in front of the check,
  // so a frame without a queue is checkPos + 1 bytes long.
  qsizetype checkPos;
};

// Values such as 860 (03 5C), 620 (02 6C), 4000 (0F A0) and 60000 (EA 60) fill both bytes of their
// words. A builder that left one of those bytes out of its check would give a different result,
// which a zero byte would not reveal.
const CheckedFrame kCheckedFrames[] = {
    {"ScrollMessageFrame", [](const AddressTarget& t) { return ScrollMessageFrame(t, 1); }, 6},
    {"StaticTextFrame",
     [](const AddressTarget& t) { return StaticTextFrame(t, {1, 3, 860, 620, 0x87, 4000, true, 60000}); }, 17},
    {"PictureDownloadFrame",
     [](const AddressTarget& t) {
       return PictureDownloadFrame(t, {112, 560, 860, 620, 0x26, 9}, StoreKind::PowerOn);
     },
     17},
    {"LogoDownloadFrame",
     [](const AddressTarget& t) { return LogoDownloadFrame(t, {112, 560, 860, 620, 0x87, 9}, 45, 20); }, 21},
};

TEST(FrameCheckByte, CoversByte4UpToItselfAndNeverTheQueue) {
  for (const CheckedFrame& c : kCheckedFrames) {
    SCOPED_TRACE(c.name);
    const QByteArray a = c.build(queueOf({3, 12}));
    const QByteArray b = c.build(queueOf({200, 1}));
    // Up to the check byte there are checkPos + 1 bytes, then the two addresses. The test must
    // stop here if that fails, because the lines below index into the frame.
    ASSERT_EQ(a.size(), c.checkPos + 1 + 2);
    // The end position is exclusive, so the check byte does not take part in its own sum.
    EXPECT_EQ(static_cast<quint8>(a[c.checkPos]), XorCheck(a, 4, c.checkPos));
    // Other addresses in a queue of the same length leave every byte before them alone.
    EXPECT_EQ(a.left(c.checkPos + 1), b.left(c.checkPos + 1));
    // The addresses follow directly, in the order given and with no check byte of their own.
    EXPECT_EQ(a.mid(c.checkPos + 1), bytesOf({3, 12}));
    EXPECT_EQ(b.mid(c.checkPos + 1), bytesOf({200, 1}));
  }
}

TEST(FrameCheckByte, CoversTheQueueCountButNotTheAddressByte) {
  for (const CheckedFrame& c : kCheckedFrames) {
    SCOPED_TRACE(c.name);
    const quint8 two = static_cast<quint8>(c.build(queueOf({3, 12}))[c.checkPos]);
    const quint8 three = static_cast<quint8>(c.build(queueOf({3, 12, 40}))[c.checkPos]);
    // Only the count changes between the two frames, so the checks differ by 2 ^ 3 = 1. If the
    // addresses were covered too, the added 40 would flip further bits.
    EXPECT_EQ(two ^ three, 2 ^ 3);
    const QByteArray to5 = c.build(single(5));
    const QByteArray to200 = c.build(single(200));
    EXPECT_EQ(to5.size(), c.checkPos + 1);
    // The address sits in byte 2, in front of the covered run, so 5 and 200 must give the same
    // check byte.
    EXPECT_EQ(to5[c.checkPos], to200[c.checkPos]);
    EXPECT_EQ(static_cast<quint8>(to200[2]), 200);
  }
}

TEST(FrameCheckByte, PowerOnScrollFrameCoversBytes4To9) {
  // 0x1234 gives the length word two different nonzero bytes, so each shows up in the check. Three
  // addresses set the count to 3 but add nothing to the size, since this frame's queue is a
  // separate write.
  const QByteArray f = PowerOnScrollFrame(queueOf({3, 12, 40}), 1, 0x1234);
  ASSERT_EQ(f.size(), 11);
  // The terms stand in byte order: byte 4, the font, the two length bytes, the queue count and the
  // 01 in byte 9. Together they give 0x25.
  EXPECT_EQ(static_cast<quint8>(f[10]), 0x00 ^ 0x01 ^ 0x12 ^ 0x34 ^ 0x03 ^ 0x01);
}

TEST(BlockCheckByte, ScrollTextBlockCoversTheSizeBlockToo) {
  const QByteArray codes = bytesOf({0xD6, 0xD0});
  // D6 ^ D0 is 06, and the count 2 makes it 04. The small font then adds its 01 and gives 05. The
  // last expectation passes a count of 258 with only two code bytes, which shows that the check
  // uses the size block as handed in and does not measure the codes.
  const quint8 big = static_cast<quint8>(ScrollTextBlock(ScrollSizeBlock(0, 2), codes).back());
  const quint8 small = static_cast<quint8>(ScrollTextBlock(ScrollSizeBlock(1, 2), codes).back());
  EXPECT_EQ(big, 0xD6 ^ 0xD0 ^ 0x02);
  EXPECT_EQ(small, big ^ 0x01);
  // The size block's count is a 16-bit word: 258 code bytes put 01 02 into the check.
  EXPECT_EQ(static_cast<quint8>(ScrollTextBlock(ScrollSizeBlock(0, 258), codes).back()),
            0xD6 ^ 0xD0 ^ 0x01 ^ 0x02);
}

TEST(BlockCheckByte, BitmapBlockIsTheRowsAndTheirXor) {
  // 16 x 1 pixels: two row bytes and one check byte.
  EXPECT_EQ(spaced(BitmapBlock(bytesOf({0xF0, 0x0F}))), "F0 0F FF");
  // No rows: the check byte alone, 0.
  EXPECT_EQ(spaced(BitmapBlock(QByteArray())), "00");
  // 112 x 96: 1344 row bytes and their check byte, in one block.
  QByteArray rows(1344, '\0');
  // The cast wraps past 255, and the step of 7 makes neighbouring bytes differ, so moved or
  // repeated bytes show up in the comparison.
  for (qsizetype i = 0; i < rows.size(); ++i) rows[i] = static_cast<char>(i * 7 + 1);
  const QByteArray block = BitmapBlock(rows);
  ASSERT_EQ(block.size(), 1345);
  EXPECT_EQ(block.left(1344), rows);
  EXPECT_EQ(static_cast<quint8>(block.back()), XorCheck(rows));
}

TEST(BlockCheckByte, StaticTextAndPowerOnBlocks) {
  EXPECT_EQ(spaced(StaticTextBlock(QByteArray())), "00");
  // The power-on block's check covers FE 00 and the 16-bit count as well as the codes.
  QByteArray codes(300, '\xA1');
  const QByteArray block = PowerOnScrollBlock(codes);
  // FE 00, two count bytes, 300 codes and one check byte make 305.
  ASSERT_EQ(block.size(), 305);
  EXPECT_EQ(spaced(block.left(4)), "FE 00 01 2C");
  EXPECT_EQ(static_cast<quint8>(block.back()), 0xFE ^ 0x01 ^ 0x2C);  // 300 x A1 cancel out
}

// ---- queue placement ----

// Frames whose queue is written as a block of its own: fixed size, count in place, no queue.
struct SeparateQueueFrame {
  const char* name;
  std::function<QByteArray(const AddressTarget&)> build;
  qsizetype size;
  // Where the queue count sits, from 0. It is the last byte of these frames except in
  // PowerOnScrollFrame, where the 01 and the check byte follow it.
  qsizetype countPos;
};

TEST(QueuePlacement, SeparateQueueFramesCarryOnlyTheCount) {
  const SeparateQueueFrame frames[] = {
      {"PowerOnScrollFrame", [](const AddressTarget& t) { return PowerOnScrollFrame(t, 0, 8); }, 11, 8},
      {"PictureParamFrame",
       [](const AddressTarget& t) { return PictureParamFrame(t, 1, 470, 0x26, StoreKind::PowerOn); }, 12, 11},
      {"DisplayItemsFrame", [](const AddressTarget& t) { return DisplayItemsFrame(t, true, 7); }, 7, 6},
      {"SubtitleSwitchFrame", [](const AddressTarget& t) { return SubtitleSwitchFrame(t, 0); }, 6, 5},
      {"RestartFrame", [](const AddressTarget& t) { return RestartFrame(t); }, 6, 5},
  };
  // Three addresses give a count that is found in none of the other arguments in the table, so a
  // misplaced count does not pass by chance.
  const AddressTarget q = queueOf({3, 12, 40});
  for (const SeparateQueueFrame& c : frames) {
    SCOPED_TRACE(c.name);
    const QByteArray f = c.build(q);
    EXPECT_EQ(f.size(), c.size);
    EXPECT_EQ(static_cast<quint8>(f[2]), 0xFF);
    EXPECT_EQ(static_cast<quint8>(f[c.countPos]), 3);
    // The size must be the same without a queue. Together with the check above, this shows that
    // the addresses never enter the frame.
    EXPECT_EQ(c.build(broadcast()).size(), c.size);
  }
  // The block is the bare addresses, with neither a count nor a check byte, so it can be
  // understood only after the frame that announced it.
  EXPECT_EQ(spaced(QueueBlock(q)), "03 0C 28");
  EXPECT_TRUE(QueueBlock(single(7)).isEmpty());
}

TEST(QueuePlacement, SameWriteFramesEndWithTheQueue) {
  // The first three builders have no check byte and the last has one, so the queue is seen to end
  // the write in both forms.
  const std::function<QByteArray(const AddressTarget&)> builders[] = {
      [](const AddressTarget& t) { return ScrollParamsFrame(t); },
      [](const AddressTarget& t) { return AutoCloseFrame(t, 30, true); },
      [](const AddressTarget& t) { return DisplayFunctionFrame(t, 17); },
      [](const AddressTarget& t) { return ScrollMessageFrame(t, 0); },
  };
  for (const auto& build : builders) {
    const QByteArray alone = build(broadcast());
    const QByteArray queued = build(queueOf({3, 12, 40}));
    // Exactly one byte for each address is added; the count is already present, as 0, in the frame
    // without a queue.
    ASSERT_EQ(queued.size(), alone.size() + 3);
    EXPECT_EQ(queued.right(3), bytesOf({3, 12, 40}));
  }
}

// ---- small rules ----

TEST(StyleByte, BrightnessTimes32PlusBackground) {
  EXPECT_EQ(StyleByte(0, 0), 0x00);
  // 1 × 32 + 6 is 38, or 0x26. The QR style below is 4 × 32 + 7 = 135, or 0x87.
  EXPECT_EQ(StyleByte(1, 6), 0x26);
  EXPECT_EQ(StyleByte(4, 7), kQrStyleByte);
  EXPECT_EQ(StyleByte(4, 0), 0x80);
}

TEST(ScrollParamsBlock, PacksTheHiddenSwitchIntoTwoBytes) {
  ScrollParams p;
  // An index above 7 is needed here: for 7 or less the low three bits would equal the whole index,
  // and the two bytes could not be told apart.
  p.noVideoSwitch = 18;  // "循环切换60秒": low 3 bits 2 in byte 9, whole index × 2 in byte 10
  p.videoSource = 7;
  p.horizontalOffset = 63;
  p.save = true;
  const QByteArray b = ScrollParamsBlock(p);
  ASSERT_EQ(b.size(), 14);
  // 63 × 4 still fits in one byte.
  EXPECT_EQ(static_cast<quint8>(b[8]), 252);
  // The video source fills the low half of the byte and the switch bits start at 16, so 7 and 2
  // give 39 without overlapping.
  EXPECT_EQ(static_cast<quint8>(b[9]), 7 + 2 * 16);
  EXPECT_EQ(static_cast<quint8>(b[10]), 1 + 36);
  // The check covers all 13 bytes before it, starting at byte 0, because a block has no head to
  // skip.
  EXPECT_EQ(static_cast<quint8>(b[13]), XorCheck(b, 0, 13));
}

TEST(FontBlock, SlicesTheLibraryInto4096ByteBlocks) {
  QByteArray library(kFontBlockSize * kFontBlockCount + 10, '\0');
  // Each byte holds the number of its own block, so a slice taken at a wrong offset would contain
  // two different values. The 10 bytes past the last block must not disturb anything.
  for (qsizetype i = 0; i < library.size(); ++i) library[i] = static_cast<char>(i / kFontBlockSize);
  for (const quint8 block : {quint8{0}, quint8{7}, quint8{50}}) {
    const QByteArray b = FontBlock(library, block);
    ASSERT_EQ(b.size(), 4096);
    EXPECT_EQ(b, QByteArray(4096, static_cast<char>(block)));
  }
  // This ties the two constants together: 51 blocks of 4096 bytes, numbered 0 to 50.
  EXPECT_EQ(kFontBlockSize * kFontBlockCount, 208896);
}

TEST(FontBlock, AShortLibraryGivesNoPartialBlock) {
  const QByteArray library(kFontBlockSize * 2 + 100, 'x');
  // Block 1 covers bytes 4096 to 8191 and is complete. Block 2 would have only 100 bytes, so the
  // result is empty rather than short or padded, and a caller can test for that.
  EXPECT_EQ(FontBlock(library, 1).size(), 4096);
  EXPECT_TRUE(FontBlock(library, 2).isEmpty());
  EXPECT_TRUE(FontBlock(QByteArray(), 0).isEmpty());
}

}  // namespace

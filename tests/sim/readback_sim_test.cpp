// Virtual caption machines answer the read-back queries from the state the station's frames set:
// status (0x84), stored subtitle (0x90), presence (0x16), service read (0x89), font blocks (0x91).
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "sim/sim_line.h"

using namespace caption;
using namespace caption::sim;

namespace {

// Sets up machines with content and settings frames, then sends queries and compares the replies
// byte by byte. Status and stored subtitle replies can have two parts: receive returns the head
// and SimLine holds the rest until takeHeld or the next write, so ask joins them at once. Both
// replies are built from the device state, which later downloads and a factory clear change.
// Presence, service read and font block answers come in one part.
AddressTarget one(int address) {
  AddressTarget t;
  t.TargetAddress = static_cast<quint8>(address);
  return t;
}

// The size block is also an input of ScrollTextBlock, so it has to be built first and from the
// same codes.
QByteArray scroll(const AddressTarget& t, const QString& text, quint8 font) {
  const QByteArray codes = EncodeScrollText(text);
  const QByteArray size = ScrollSizeBlock(font, static_cast<quint16>(codes.size()));
  return ScrollMessageFrame(t, 0) + size + ScrollTextBlock(size, codes);
}

// Count, position, brightness, bars, speed, offset and pause differ from what an untouched machine
// reports, so a value that was not taken over shows up in the status.
ScrollParams someParams() {
  ScrollParams p;
  p.scrollCount = 4;  // "5次", code 6
  p.verticalPosition = 300;
  p.brightness = 1;
  p.barEffect = 4;  // "⒌黑背景覆盖"
  p.barAbove = 20;
  p.barBelow = 10;
  p.speed = 3;
  p.horizontalOffset = 7;
  p.videoSource = 0;
  p.noVideoSwitch = 7;
  p.save = true;
  p.pauseSeconds = 45;
  return p;
}

PicturePlacement placement(quint16 x, quint8 style, quint16 seconds) {
  PicturePlacement p;
  p.bytesPerRow = 2;
  p.height = 3;
  p.horizontalOffset = x;
  p.verticalOffset = 470;
  p.style = style;
  p.displaySeconds = seconds;
  return p;
}

const QByteArray kRows = bytesOf({0x81, 0x81, 0x70, 0x02, 0xFF, 0x00});

QByteArray staticText(const QByteArray& codes, quint8 font, bool powerOn) {
  StaticTextFields f;
  f.font = font;
  // Announces the length of the block that follows, so it must be taken from the same codes.
  f.codeBytes = static_cast<quint16>(codes.size());
  f.powerOn = powerOn;
  f.autoCloseSeconds = 20;
  return StaticTextFrame(one(7), f) + StaticTextBlock(codes);
}

QByteArray powerOnPicture(quint16 seconds) {
  return PictureDownloadFrame(one(7), placement(1, StyleByte(2, 0), seconds), StoreKind::PowerOn) + BitmapBlock(kRows);
}

// The whole answer to a query read in two counted parts: the first, then the held rest.
QByteArray ask(SimLine& line, const QByteArray& frame) {
  // Kept as a separate statement because C++ does not fix which operand of + is evaluated first:
  // in one expression takeHeld could run before receive and miss the rest.
  QByteArray reply = line.receive(frame);
  return reply + line.takeHeld();
}

}  // namespace

TEST(StatusSim, TheStatusReplyCarriesTheScrollTextAndTheStateBlock) {
  SimLine line({7});
  line.receive(scroll(one(7), QStringLiteral("AB"), 1));
  line.receive(ScrollParamsFrame(one(7)) + ScrollParamsBlock(someParams()));
  line.receive(DisplayItemsFrame(one(7), true, 2));
  line.receive(DisplayFunctionFrame(one(7), 8));
  // x = 300 is chosen because the status has one byte for it, which holds at most 255.
  line.receive(LogoDownloadFrame(one(7), placement(300, StyleByte(1, 6), 0), 0, 0) + BitmapBlock(kRows));
  // Logo and power-on picture fill separate 7-byte entries, at offsets 21 and 28 of the state
  // block.
  line.receive(powerOnPicture(10));
  const QByteArray reply = ask(line, StatusRequestFrame(7));
  // Some settings do not come back as they were sent: scroll count 4 returns as code 6, bar effect
  // 4 as 15 (0x0F) and horizontal offset 7 as 7 × 5 = 35 (0x23).
  EXPECT_EQ(HexReply(reply),
            QStringLiteral("000401"                 // L = 4, small font
                           "A3C1A3C2"               // the scroll text
                           "06012C010F140A020323"   // code 6, y 300, brightness 1, effect 15, bars, items 2, speed 3, 7 × 5
                           "000700002D00000000000A"  // video, no-video 7, pause 45, power-on picture 10 s
                           "020003FF01D630"         // logo 16 × 3 at 255 (clamped), 470, style 0x20 | effect 16
                           "0200030101D648"         // picture 16 × 3 at 1, 470, style 0x40 | effect 8
                           "00000000"));            // not shown; pause cancelled (code 8)
  // 3 head bytes, 4 text bytes (two letters of 2 bytes) and the 39-byte state block make 46.
  EXPECT_EQ(reply.size(), 3 + 4 + 39);
  EXPECT_EQ(line.log().last(), QStringLiteral("0x84 status to 7"));
}

TEST(StatusSim, AnUntouchedMachineReportsTheDefaultsAndNoPictures) {
  SimLine line({7});
  // With no text L is 0 and the state block follows the head directly, 3 + 39 = 42 bytes in all.
  EXPECT_EQ(HexReply(ask(line, StatusRequestFrame(7))),
            QStringLiteral("000000"
                           "1A0055020B190C030B05"  // non-stop, y 85, brightness 2, effect 11, bars 25/12, all items, speed 11, 1 × 5
                           "0007"
                           "00001E000000000000"
                           "00000000000000"
                           "00000000000000"
                           "00000001"));  // pause function on
}

TEST(StatusSim, ParametersWithABadCheckByteAreIgnored) {
  SimLine line({7});
  line.receive(ScrollParamsFrame(one(7)) + ScrollParamsBlock(someParams()));
  ScrollParams other = someParams();
  other.scrollCount = 10;
  // The block is built correctly for the new count and broken afterwards, so the check is the sole
  // reason to refuse it.
  QByteArray bad = ScrollParamsBlock(other);
  bad[13] = static_cast<char>(bad[13] ^ 0x40);
  line.receive(ScrollParamsFrame(one(7)) + bad);
  // Index 3 is the first state byte because no text was sent; a text of 4 bytes would move it to
  // 7.
  EXPECT_EQ(static_cast<quint8>(ask(line, StatusRequestFrame(7))[3]), 6);  // still "5次"
  // The query speaks for the last block, so it reports failure although the earlier parameters
  // stay in use.
  EXPECT_EQ(HexReply(line.receive(VerifyFrame(7))), QStringLiteral("01"));
}

TEST(StatusSim, PauseFlagFollowsTheLastDisplayFunction) {
  // Of these codes 8 clears the flag; the others give 1, which is also what an untouched machine
  // reports.
  const struct {
    int code;
    int flag;
  } rows[] = {{8, 0}, {10, 1}, {9, 1}, {17, 1}};
  for (const auto& row : rows) {
    SimLine line({7});
    line.receive(DisplayFunctionFrame(one(7), static_cast<quint8>(row.code)));
    const QByteArray reply = ask(line, StatusRequestFrame(7));
    // An ASSERT, because reading index 3 + 38 = 41 needs all 42 bytes.
    ASSERT_EQ(reply.size(), 42) << row.code;
    EXPECT_EQ(static_cast<quint8>(reply[3 + 38]), row.flag) << row.code;
  }
}

// One machine goes through all the steps, so their order matters: newer text replaces older, the
// power-on picture replaces the text, and the temporary picture replaces nothing.
TEST(StoredSubtitleSim, StaticTextPictureOrNothing) {
  SimLine line({7});
  EXPECT_EQ(HexReply(ask(line, StoredSubtitleQuery(7))), QStringLiteral("00000000"));

  line.receive(staticText(bytesOf({0xB0, 0xA1, 0xFF, 0xB0, 0xA2}), 1, false));
  // The head 01 20 0005 stands for static text, font 1 and 5 code bytes; the single FF counts as
  // one of them.
  EXPECT_EQ(HexReply(ask(line, StoredSubtitleQuery(7))), QStringLiteral("01200005B0A1FFB0A2"));

  line.receive(staticText(bytesOf({0xB0, 0xA1}), 0, false));
  // Font 0 gives 0x30 in the head where font 1 gave 0x20.
  EXPECT_EQ(HexReply(ask(line, StoredSubtitleQuery(7))), QStringLiteral("01300002B0A1"));

  line.receive(powerOnPicture(0));
  // For a picture the head carries 2 bytes per row and 3 rows, and no bitmap follows.
  EXPECT_EQ(HexReply(ask(line, StoredSubtitleQuery(7))), QStringLiteral("02020003"));

  // A temporary picture is shown but not stored.
  line.receive(PictureDownloadFrame(one(7), placement(1, 0, 0), StoreKind::Temporary) + BitmapBlock(kRows));
  EXPECT_EQ(HexReply(ask(line, StoredSubtitleQuery(7))), QStringLiteral("02020003"));
  EXPECT_EQ(line.log().last(), QStringLiteral("0x90 stored subtitle to 7"));
}

TEST(AdminSim, FactoryClearDeletesThePowerOnContentOnly) {
  SimLine line({7, 8});
  line.receive(powerOnPicture(10));
  const QByteArray codes = EncodeScrollText(QStringLiteral("AB"));
  // The size passed here is 4 more than the code bytes: 4 + 4 = 8.
  line.receive(PowerOnScrollFrame(AddressTarget{}, 0, static_cast<quint16>(codes.size() + 4)) +
               PowerOnScrollBlock(codes));
  line.receive(scroll(one(7), QStringLiteral("CD"), 0));
  // Without this check, finding powerOnCodes empty after the clear would prove nothing.
  EXPECT_FALSE(line.device(8)->state().powerOnCodes.isEmpty());

  line.receive(FactoryClearFrame());
  EXPECT_EQ(line.log().last(), QStringLiteral("0x15 clear power-on content to 255"));
  for (int a : {7, 8}) {
    const DeviceState& s = line.device(static_cast<quint8>(a))->state();
    EXPECT_TRUE(s.powerOnCodes.isEmpty()) << a;
    EXPECT_EQ(s.powerOnClears, 1) << a;
  }
  EXPECT_EQ(HexReply(ask(line, StoredSubtitleQuery(7))), QStringLiteral("00000000"));
  const QByteArray status = ask(line, StatusRequestFrame(7));
  EXPECT_EQ(HexReply(status.left(7)), QStringLiteral("000400A3C3A3C4"));  // the scroll text stays
  // The 7 skips 3 head and 4 text bytes. State offset 19 held the picture's 10 s before the clear,
  // and offset 28 its 7-byte entry.
  EXPECT_EQ(HexReply(status.mid(7 + 19, 2)), QStringLiteral("0000"));      // no power-on time
  EXPECT_EQ(HexReply(status.mid(7 + 28, 7)), QStringLiteral("00000000000000"));
}

TEST(AdminSim, FactoryClearKeepsATemporaryStaticText) {
  SimLine line({7});
  line.receive(staticText(bytesOf({0xB0, 0xA1}), 1, false));
  line.receive(FactoryClearFrame());
  EXPECT_EQ(HexReply(ask(line, StoredSubtitleQuery(7))), QStringLiteral("01200002B0A1"));
  // Now powerOn is set, so the clear removes this text, and the temporary one it replaced does not
  // come back.
  line.receive(staticText(bytesOf({0xB0, 0xA2}), 1, true));
  line.receive(FactoryClearFrame());
  EXPECT_EQ(HexReply(ask(line, StoredSubtitleQuery(7))), QStringLiteral("00000000"));
}

TEST(PresenceSim, TheAddressedDeviceAnswersWithItsOwnAddress) {
  SimLine line({3, 7, 200});
  for (int a : {3, 7, 200}) EXPECT_EQ(line.receive(PresenceQueryFrame(static_cast<quint8>(a))), QByteArray(1, static_cast<char>(a)));
  EXPECT_TRUE(line.receive(PresenceQueryFrame(4)).isEmpty());
  EXPECT_EQ(line.log().first(), QStringLiteral("0x16 presence to 3"));
}

TEST(ServiceReadSim, EachKindAnswersWithItsLength) {
  const struct {
    quint8 kind;
    qsizetype length;
  } rows[] = {{0, 11}, {1, 6}, {2, 4096}, {3, 4096}, {4, 1}};
  for (const auto& row : rows) {
    SimLine line({1, 2});  // both machines answer a broadcast
    const QByteArray reply = line.receive(ServiceReadFrame(row.kind));
    // Both replies arrive joined, so kind 0 gives 2 × 11 = 22 bytes.
    EXPECT_EQ(reply.size(), 2 * row.length) << row.kind;
    EXPECT_EQ(line.log().last(), QStringLiteral("0x89 service read kind %1 to 255").arg(row.kind));
  }
  SimLine line({1});
  // Kind 5 is past the last one in the table and gets no reply, even with 17 more bytes behind it.
  EXPECT_TRUE(line.receive(ServiceReadFrame(5) + bytesOf({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})).isEmpty());
}

TEST(ServiceReadSim, FollowedByAnotherFrameInOneDelivery) {
  SimLine line({1});
  // Kind 4 answers with one byte, so the second byte is the presence answer: the service read must
  // not swallow the frame behind it.
  const QByteArray reply = line.receive(ServiceReadFrame(4) + PresenceQueryFrame(1));
  EXPECT_EQ(reply.size(), 2);
  EXPECT_EQ(reply.back(), '\x01');
}

TEST(ServiceReadSim, ABroadcastLogoTwoBytesWideIsStillALogo) {
  // Its byte 4 (2 bytes per row) is also a service read kind; only a delivery that stops right
  // after the fifth byte would be taken as the service read.
  PicturePlacement p = placement(4, StyleByte(0, 1), 0);
  // The default AddressTarget makes this a broadcast, like a service read. Were the start mistaken
  // for one of kind 2, 4096 extra bytes would come before the 00.
  const QByteArray stream = LogoDownloadFrame(AddressTarget{}, p, 5, 6) + BitmapBlock(kRows) + VerifyFrame(1);
  for (qsizetype cut = 1; cut < stream.size(); ++cut) {
    if (cut == 5) continue;
    SimLine line({1});
    QByteArray replies = line.receive(stream.left(cut));
    replies += line.receive(stream.mid(cut));
    EXPECT_EQ(HexReply(replies), QStringLiteral("00")) << cut;
    EXPECT_EQ(line.device(1)->state().logo.picture.rows, kRows) << cut;
  }
}

TEST(FontSim, FiftyOneBlocksAreStoredAndEachAcknowledged) {
  QByteArray library(kFontBlockSize * kFontBlockCount, '\0');
  // i * 7 repeats every 256 bytes and would make all blocks equal; adding i / 4096 shifts block b
  // by b, so a block stored under the wrong number is noticed.
  for (qsizetype i = 0; i < library.size(); ++i) library[i] = static_cast<char>((i * 7 + i / 4096) & 0xFF);
  SimLine line({1});
  for (int b = 0; b < kFontBlockCount; ++b) {
    const QByteArray stream = FontBlockHeader(static_cast<quint8>(b)) + FontBlock(library, static_cast<quint8>(b));
    QByteArray replies;
    for (qsizetype at = 0; at < stream.size(); at += 64) {  // the station writes 64-byte pieces
      // An acknowledgement before the last piece would mean that a block was taken as complete too
      // early.
      if (at + 64 < stream.size()) {
        EXPECT_TRUE(line.receive(stream.mid(at, 64)).isEmpty()) << b << " " << at;
      } else {
        replies = line.receive(stream.mid(at, 64));
      }
    }
    EXPECT_EQ(HexReply(replies), QStringLiteral("55")) << b;
  }
  const DeviceState& s = line.device(1)->state();
  ASSERT_EQ(s.fontBlocks.size(), kFontBlockCount);
  // Compared after all blocks are in, which also shows that later blocks leave earlier ones alone.
  for (int b = 0; b < kFontBlockCount; ++b) EXPECT_EQ(s.fontBlocks.value(b), library.mid(4096 * b, 4096)) << b;
  EXPECT_EQ(line.log().at(7), QStringLiteral("0x91 font block 7 (4096 bytes) ack 55"));
}

TEST(TwoPartReplySim, TheHeaderComesAloneAndTheRestOnceItIsRead) {
  // The station takes a counted reply when exactly that many bytes wait: 3 (status) or 4
  // (stored subtitle) first, then the announced rest.
  SimLine line({7});
  line.receive(scroll(one(7), QStringLiteral("AB"), 0));
  line.receive(staticText(bytesOf({0xB0, 0xA1}), 1, false));

  EXPECT_EQ(HexReply(line.receive(StatusRequestFrame(7))), QStringLiteral("000400"));
  const QByteArray rest = line.takeHeld();
  // 0004 in the head announces the text; the 39 state bytes come on top of it without being
  // counted there.
  EXPECT_EQ(rest.size(), 4 + 39);
  EXPECT_EQ(HexReply(rest.left(4)), QStringLiteral("A3C1A3C2"));
  // Taking the rest empties it, so a second call returns nothing.
  EXPECT_TRUE(line.takeHeld().isEmpty());

  EXPECT_EQ(HexReply(line.receive(StoredSubtitleQuery(7))), QStringLiteral("01200002"));
  EXPECT_EQ(HexReply(line.takeHeld()), QStringLiteral("B0A1"));

  // answer hands out both parts at once, without takeHeld. The state has not changed since, so its
  // rest equals the one taken above.
  const QList<Answer> answers = line.answer(StatusRequestFrame(7));
  ASSERT_EQ(answers.size(), 1);
  EXPECT_EQ(HexReply(answers[0].bytes), QStringLiteral("000400"));
  EXPECT_EQ(answers[0].rest, rest);
}

TEST(TwoPartReplySim, ARestNotTakenBeforeTheNextWriteIsDropped) {
  SimLine line({7});
  line.receive(StatusRequestFrame(7));
  // The status rest is still held when this write comes, and must neither precede nor follow the
  // presence byte.
  EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(7))), QStringLiteral("07"));
  EXPECT_TRUE(line.takeHeld().isEmpty());
  // A stored subtitle header without text has no second part.
  EXPECT_EQ(HexReply(line.receive(StoredSubtitleQuery(7))), QStringLiteral("00000000"));
  EXPECT_TRUE(line.takeHeld().isEmpty());
}

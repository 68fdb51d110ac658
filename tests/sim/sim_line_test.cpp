// Virtual caption machines: reading the stream, keeping state, answering the delivery query.
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "sim/sim_line.h"

using namespace caption;
using namespace caption::sim;

namespace {

// The three writes of a scrolling message.
QByteArray scroll(const AddressTarget& t, const QString& text, quint8 mode = 0, quint8 font = 0) {
  // The size block carries the byte count of the codes and is itself an input to the text block,
  // so all three must come from one encoding of the text. Mode 0 replaces the shown text and mode
  // 1 appends to it; font 0 is the big one.
  const QByteArray codes = EncodeScrollText(text);
  const QByteArray size = ScrollSizeBlock(font, static_cast<quint16>(codes.size()));
  return ScrollMessageFrame(t, mode) + size + ScrollTextBlock(size, codes);
}

// TargetAddress keeps its default, which the log prints as 255, so the queue alone narrows the
// message down to certain devices.
AddressTarget queue(std::initializer_list<int> addresses) {
  AddressTarget t;
  for (int a : addresses) t.AddressQueue.append(static_cast<char>(a));
  return t;
}

// The queue stays empty here, so the frame is aimed by TargetAddress alone.
AddressTarget one(quint8 address) {
  AddressTarget t;
  t.TargetAddress = address;
  return t;
}

}  // namespace

TEST(FrameReader, MessagesSplitAnywhereComeOutWhole) {
  const QByteArray stream = scroll(queue({3, 12}), QStringLiteral("中A 1")) + VerifyFrame(3);
  // The cut runs from 1 to size - 1, so neither part is empty and each inner byte boundary is
  // tried once: inside the frame, between the blocks and between the two messages. A new reader
  // for each cut keeps bytes of one try out of the next.
  for (qsizetype cut = 1; cut < stream.size(); ++cut) {
    FrameReader reader;
    QList<Message> got = reader.feed(stream.left(cut));
    got += reader.feed(stream.mid(cut));
    ASSERT_EQ(got.size(), 2) << cut;
    EXPECT_EQ(got[0].command, 0x22);
    // The size block and the text block count as blocks; the opening frame does not.
    EXPECT_EQ(got[0].blocks.size(), 2);
    EXPECT_EQ(got[1].command, 0xD2);
    EXPECT_EQ(reader.pending(), 0);
  }
}

TEST(FrameReader, GarbageAndUnknownCommandsAreSkipped) {
  FrameReader reader;
  // The junk stands directly before a valid query, so the reader has to find its place again
  // without swallowing the first bytes of the real frame.
  const QByteArray junk = bytesOf({0x00, 0x5A, 0x13, 0x5A, 0x5B, 0x01, 0x77});
  const QList<Message> got = reader.feed(junk + VerifyFrame(9));
  ASSERT_EQ(got.size(), 1);
  EXPECT_EQ(got[0].address, 9);
}

TEST(SimLine, BroadcastScrollReachesEveryDeviceAndIsConfirmed) {
  SimLine line({1, 2, 3});
  // A message gets no reply of its own; the station learns the outcome only by sending a
  // VerifyFrame afterwards.
  EXPECT_TRUE(line.receive(scroll(AddressTarget{}, QStringLiteral("中A 1"))).isEmpty());
  for (int a : {1, 2, 3}) {
    ASSERT_NE(line.device(static_cast<quint8>(a)), nullptr);
    EXPECT_EQ(decodeDeviceText(line.device(static_cast<quint8>(a))->state().scrollCodes), QStringLiteral("中A 1"));
  }
  // The reply is one byte: 0 when the device's last message arrived intact, 1 when it did not. The
  // bytes are built with a count because '\0' would end an ordinary string literal.
  EXPECT_EQ(line.receive(VerifyFrame(2)), QByteArray(1, '\0'));
  EXPECT_TRUE(line.receive(VerifyFrame(9)).isEmpty());  // no device there: silence
  EXPECT_EQ(line.log().first(), QStringLiteral("0x22 scroll to 255 replace big: 中A 1"));
}

TEST(SimLine, AQueueReachesOnlyItsDevicesAndAppendAdds) {
  SimLine line({3, 5, 12});
  line.receive(scroll(queue({3, 12}), QStringLiteral("AB")));
  // Mode 1 adds CD to the AB already held by device 3, giving ABCD, while the font of the newer
  // message replaces the earlier one.
  line.receive(scroll(queue({3}), QStringLiteral("CD"), 1, 1));
  EXPECT_EQ(decodeDeviceText(line.device(3)->state().scrollCodes), QStringLiteral("ABCD"));
  EXPECT_EQ(line.device(3)->state().scrollFont, 1);
  EXPECT_EQ(decodeDeviceText(line.device(12)->state().scrollCodes), QStringLiteral("AB"));
  EXPECT_TRUE(line.device(5)->state().scrollCodes.isEmpty());
  EXPECT_EQ(line.receive(VerifyFrame(5)), QByteArray(1, '\x01'));  // nothing arrived there
}

TEST(SimLine, ABadCheckByteIsIgnoredAndReportedAsAFailedDelivery) {
  SimLine line({7});
  line.receive(scroll(one(7), QStringLiteral("AB")));
  QByteArray broken = scroll(one(7), QStringLiteral("XY"));
  // Only the lowest bit of the final byte changes. The length still fits the size block, so the
  // reader gets a complete message and the check byte alone decides its rejection.
  broken[broken.size() - 1] = static_cast<char>(broken.back() ^ 0x01);
  line.receive(broken);
  EXPECT_EQ(decodeDeviceText(line.device(7)->state().scrollCodes), QStringLiteral("AB"));
  // The answer is about the latest message, so the good AB before it does not hide the failure,
  // although AB is still the text kept.
  EXPECT_EQ(line.receive(VerifyFrame(7)), QByteArray(1, '\x01'));
}

TEST(SimLine, PowerOnMessageAndAutoClose) {
  SimLine line({3, 12});
  const QByteArray codes = EncodeScrollText(QStringLiteral("AB"));
  const AddressTarget q = queue({12});
  // Unlike in scroll(), the caller puts the queue bytes between frame and block here, and the
  // length passed to the frame is four more than the codes alone.
  line.receive(PowerOnScrollFrame(q, 1, static_cast<quint16>(codes.size() + 4)) + q.AddressQueue +
               PowerOnScrollBlock(codes));
  EXPECT_EQ(decodeDeviceText(line.device(12)->state().powerOnCodes), QStringLiteral("AB"));
  EXPECT_EQ(line.device(12)->state().powerOnFont, 1);
  EXPECT_TRUE(line.device(3)->state().powerOnCodes.isEmpty());
  EXPECT_EQ(line.receive(VerifyFrame(12)), QByteArray(1, '\0'));

  // This frame is a broadcast, so it also reaches device 3, which the power-on queue left out. The
  // flag true picks the scroll timer; no tick follows, so only the stored setting is checked.
  line.receive(AutoCloseFrame(AddressTarget{}, 30, true));
  EXPECT_EQ(line.device(3)->state().autoCloseSeconds, 30);
  EXPECT_TRUE(line.device(3)->state().autoCloseScrolling);
}

// The text does not come back unchanged: 。 survives, but CR LF becomes one space and ， becomes a
// plain comma, so the expected string differs from the input.
TEST(SimLine, DeviceTextDecodesPunctuationAndLineBreaks) {
  // A CR LF is one full-width space; a full-width comma reads as its ASCII form.
  EXPECT_EQ(decodeDeviceText(EncodeScrollText(QStringLiteral("欢迎。A\r\nB，1"))), QStringLiteral("欢迎。A B,1"));
}

// A line that runs for days keeps only its latest log lines, and counts them all.
TEST(SimLine, TheLogKeepsItsLatestLinesAndCountsAll) {
  SimLine line({1});
  // Seven lines above the limit means that the seven oldest, i = 0 to 6, must be dropped.
  const qint64 total = SimLine::kLogLimit + 7;
  // Addresses alternate between 1 and 2, so neighbouring lines differ and a log cut one line too
  // early or late shows up. Address 2 has no device on this line, yet its queries are logged and
  // counted too.
  for (qint64 i = 0; i < total; ++i) line.receive(VerifyFrame(static_cast<quint8>(i % 2 + 1)));
  EXPECT_EQ(line.logTotal(), total);
  // This has to stop the test on failure, since the checks below index into the list.
  ASSERT_EQ(line.log().size(), SimLine::kLogLimit);
  // The last frame (i = total - 1 = 5006: address 1) is the last line; the first kept one is
  // the eighth ever logged (i = 7: address 2).
  EXPECT_TRUE(line.log().last().contains(QStringLiteral("to 1"))) << line.log().last().toStdString();
  EXPECT_TRUE(line.log().first().contains(QStringLiteral("to 2"))) << line.log().first().toStdString();
  EXPECT_TRUE(line.log()[1].contains(QStringLiteral("to 1"))) << line.log()[1].toStdString();
}

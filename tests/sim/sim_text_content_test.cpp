// Virtual caption machines and the static text (0x23) and scroll parameters (0x20): reading the
// stream, keeping what arrived, answering the delivery query, the log line.
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "protocol/frame_decoder.h"
#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "sim/sim_line.h"
#include "sim/text_content.h"

using namespace caption;
using namespace caption::sim;

namespace {

AddressTarget queueOf(std::initializer_list<int> addresses) {
  AddressTarget t;
  for (int a : addresses) t.AddressQueue.append(static_cast<char>(a));
  return t;
}

// The two writes of a static text, as the station sends them (codes given as hex).
QByteArray staticText(const AddressTarget& t, const char* codesHex, StaticTextFields f) {
  const QByteArray codes = parseHex(QString::fromLatin1(codesHex));
  f.codeBytes = static_cast<quint16>(codes.size());
  return StaticTextFrame(t, f) + StaticTextBlock(codes);
}

StaticTextFields smallLayout() {
  StaticTextFields f;
  f.font = 1;
  f.lineSpacing = 2;
  f.horizontalOffset = 5;
  f.verticalPosition = 150;
  f.style = StyleByte(1, 6);
  f.powerOn = true;
  f.autoCloseSeconds = 30;
  return f;
}

ScrollParams someParams() {
  ScrollParams p;
  p.scrollCount = 24;
  p.verticalPosition = 85;
  p.brightness = 2;
  p.barEffect = 3;
  p.barAbove = 25;
  p.barBelow = 12;
  p.speed = 11;
  p.horizontalOffset = 1;
  p.videoSource = 0;
  p.noVideoSwitch = 7;
  p.save = true;
  p.pauseSeconds = 60000;
  return p;
}

TEST(FrameReaderText, StaticTextAndScrollParamsSplitAnywhereComeOutWhole) {
  const QByteArray stream = staticText(queueOf({3, 12}), "D6D0FFCEC4", smallLayout()) +
                            ScrollParamsFrame(queueOf({3})) + ScrollParamsBlock(someParams()) + VerifyFrame(3);
  for (qsizetype cut = 1; cut < stream.size(); ++cut) {
    FrameReader reader;
    QList<Message> got = reader.feed(stream.left(cut));
    got += reader.feed(stream.mid(cut));
    ASSERT_EQ(got.size(), 3) << cut;
    EXPECT_EQ(got[0].command, 0x23);
    EXPECT_EQ(got[0].frame.size(), 20);
    ASSERT_EQ(got[0].blocks.size(), 1);
    EXPECT_EQ(HexReply(got[0].blocks[0]), QStringLiteral("D6D0FFCEC4F3"));
    EXPECT_EQ(got[1].command, 0x20);
    EXPECT_EQ(got[1].frame.size(), 6);
    ASSERT_EQ(got[1].blocks.size(), 1);
    EXPECT_EQ(got[1].blocks[0].size(), 14);
    EXPECT_EQ(got[2].command, 0xD2);
    EXPECT_EQ(reader.pending(), 0);
  }
}

TEST(SimLineText, AStaticTextReachesItsQueueAndIsConfirmed) {
  SimLine line({3, 5, 12});
  EXPECT_TRUE(line.receive(staticText(queueOf({3, 12}), "D6D0FFCEC4", smallLayout())).isEmpty());
  for (quint8 a : {quint8{3}, quint8{12}}) {
    const DeviceState& s = line.device(a)->state();
    EXPECT_EQ(decodeStaticText(s.staticCodes), QStringLiteral("中/文")) << a;
    EXPECT_EQ(s.staticText.font, 1);
    EXPECT_EQ(s.staticText.lineSpacing, 2);
    EXPECT_EQ(s.staticText.horizontalOffset, 5);
    EXPECT_EQ(s.staticText.verticalPosition, 150);
    EXPECT_EQ(s.staticText.style, 0x26);
    EXPECT_TRUE(s.staticText.powerOn);
    EXPECT_EQ(s.staticText.autoCloseSeconds, 30);
  }
  EXPECT_TRUE(line.device(5)->state().staticCodes.isEmpty());
  EXPECT_EQ(line.receive(VerifyFrame(3)), QByteArray(1, '\0'));
  EXPECT_EQ(line.receive(VerifyFrame(5)), QByteArray(1, '\x01'));
  EXPECT_EQ(line.log().first(),
            QStringLiteral("0x23 static to 255 queue [3,12] small spacing 2 x 5 y 150 brightness 1 background 6 "
                           "power-on close 30 s: 中/文"));
}

TEST(SimLineText, AStaticTextWithABadCheckByteIsNotKept) {
  SimLine line({1});
  StaticTextFields f;
  line.receive(staticText(AddressTarget{}, "A3C1", f));
  ASSERT_EQ(decodeStaticText(line.device(1)->state().staticCodes), QStringLiteral("A"));
  for (int at : {17, 20}) {  // the frame's check byte, the block's check byte
    QByteArray bytes = staticText(AddressTarget{}, "A3C2", f);
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    line.receive(bytes);
    EXPECT_EQ(decodeStaticText(line.device(1)->state().staticCodes), QStringLiteral("A")) << at;
    EXPECT_EQ(line.receive(VerifyFrame(1)), QByteArray(1, '\x01')) << at;
  }
  EXPECT_EQ(line.log().first(), QStringLiteral("0x23 static to 255 big spacing 0 x 0 y 0 brightness 0 background 0: A"));
}

TEST(SimLineText, ScrollParamsAreKeptAndConfirmed) {
  SimLine line({1, 2});
  EXPECT_TRUE(line.receive(ScrollParamsFrame(AddressTarget{}) + ScrollParamsBlock(someParams())).isEmpty());
  for (quint8 a : {quint8{1}, quint8{2}}) {
    const DeviceState& s = line.device(a)->state();
    ASSERT_TRUE(s.scrollParamsSet);
    EXPECT_EQ(s.scrollParams.scrollCount, 24);
    EXPECT_EQ(s.scrollParams.verticalPosition, 85);
    EXPECT_EQ(s.scrollParams.barAbove, 25);
    EXPECT_EQ(s.scrollParams.barBelow, 12);
    EXPECT_EQ(s.scrollParams.speed, 11);
    EXPECT_EQ(s.scrollParams.horizontalOffset, 1);
    EXPECT_EQ(s.scrollParams.noVideoSwitch, 7);
    EXPECT_TRUE(s.scrollParams.save);
    EXPECT_EQ(s.scrollParams.pauseSeconds, 60000);
  }
  EXPECT_EQ(line.receive(VerifyFrame(2)), QByteArray(1, '\0'));
  EXPECT_EQ(line.log().first(),
            QStringLiteral("0x20 scroll params to 255: count 24 y 85 brightness 2 background 3 bar 25/12 speed 11 x 1 "
                           "video 0 no-video 7 pause 60000 s save"));

  QByteArray bad = ScrollParamsFrame(queueOf({2})) + ScrollParamsBlock(ScrollParams{});
  bad[bad.size() - 1] = static_cast<char>(bad[bad.size() - 1] ^ 0x10);
  line.receive(bad);
  EXPECT_EQ(line.device(2)->state().scrollParams.scrollCount, 24);  // unchanged
  EXPECT_EQ(line.receive(VerifyFrame(2)), QByteArray(1, '\x01'));
  EXPECT_EQ(line.receive(VerifyFrame(1)), QByteArray(1, '\0'));  // not in the queue: untouched
}

}  // namespace

namespace {

QByteArray scrollOf(const AddressTarget& t, const QString& text) {
  const QByteArray codes = EncodeScrollText(text);
  const QByteArray size = ScrollSizeBlock(0, static_cast<quint16>(codes.size()));
  return ScrollMessageFrame(t, 0) + size + ScrollTextBlock(size, codes);
}

}  // namespace

// The auto-close frame starts one of two timers, the scroll's or the static items', on the
// line's clock. A timer takes down what its items show when it fires, also what arrived after it
// was started; the other items stay; a new frame starts it again, 0 seconds stops it.
TEST(SimCloseTimers, ScrollAndStaticTimersRunApart) {
  qint64 now = 0;
  SimLine line({3});
  line.setClock([&now] { return now; });
  const AddressTarget all;
  const auto shown = [&] {
    const DeviceState& s = line.device(3)->state();
    return (s.scrollCodes.isEmpty() ? QStringLiteral("-") : decodeDeviceText(s.scrollCodes)) + QStringLiteral(" | ") +
           (s.staticCodes.isEmpty() ? QStringLiteral("-") : decodeStaticText(s.staticCodes));
  };
  line.receive(scrollOf(all, QStringLiteral("AB")));
  line.receive(staticText(all, "D6D0", smallLayout()));
  line.receive(AutoCloseFrame(all, 2, true));  // the scroll closes at 2000 ms
  now = 500;
  line.receive(AutoCloseFrame(all, 5, false));  // the static text at 5500 ms
  now = 1999;
  line.tick();
  EXPECT_EQ(shown(), QStringLiteral("AB | 中"));
  now = 1000 + 990;
  line.receive(scrollOf(all, QStringLiteral("CD")));  // arrives just before the timer fires
  now = 2000;
  line.tick();
  EXPECT_EQ(shown(), QStringLiteral("- | 中"));  // the timer took the new scroll down too
  EXPECT_EQ(line.log().back(), QStringLiteral("device 3: scroll timer closed the scrolling text"));
  line.receive(scrollOf(all, QStringLiteral("EF")));
  now = 5499;
  line.tick();
  EXPECT_EQ(shown(), QStringLiteral("EF | 中"));
  now = 5500;
  line.tick();
  EXPECT_EQ(shown(), QStringLiteral("EF | -"));
  // Started again, then stopped: nothing closes.
  line.receive(staticText(all, "D6D0", smallLayout()));
  line.receive(AutoCloseFrame(all, 1, false));
  now = 6000;
  line.receive(AutoCloseFrame(all, 0, false));
  now = 60000;
  line.tick();
  EXPECT_EQ(shown(), QStringLiteral("EF | 中"));
  // A timer started a second ago fires at its second, however late the next tick comes.
  line.receive(AutoCloseFrame(all, 1, true));
  now = 3600000;
  line.tick();
  EXPECT_EQ(shown(), QStringLiteral("- | 中"));
}

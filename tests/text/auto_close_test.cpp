// The auto-close frame after a text send, and the countdown in its field.
#include "text_fixture.h"

#include "text/auto_close.h"
#include "window_model/auto_close_countdown.h"
#include "text/scroll_send.h"

using namespace caption;
using caption::testing::TextFixture;

namespace {
using AutoClose = TextFixture;
}

// Checks what FinishTextSend puts on the line for the seconds in Text18, and how the countdown
// then runs in the field. The AutoClose tests set the send mode and address mode in the station,
// run the send on the in-memory line, and compare frames, virtual times and countdown state. The
// Countdown tests need no line: they call startCountdown on a bare Station and then CountdownTick
// once for each second.
TEST_F(AutoClose, ZeroSendsNothing) {
  station.Text18 = QStringLiteral("0");
  doneValue(FinishTextSend(ctx));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_FALSE(station.countdown.running);
  EXPECT_EQ(clock.nowMs(), 0);
}

TEST_F(AutoClose, ThirtySecondsAfterABroadcastScroll) {
  station.RichTextBox1 = QStringLiteral("AB");
  station.Text18 = QStringLiteral("30");
  ASSERT_EQ(doneValue(SendTextMessage(ctx, 0)), Outcome::Done);
  ASSERT_EQ(sentHex().last(), QStringLiteral("5A5BFF2400001E01"));
  // After the send closed the link: 100 ms, 20 ms, the open (5 ms) and 2 ms before the write.
  const auto& events = line.events();
  // Two sessions, each an open and a close; the size is asserted before the entries are indexed.
  ASSERT_EQ(events.size(), 4);
  EXPECT_EQ(events[2].atMs - events[1].atMs, 100 + 5 + 20);  // close's own 5 ms, then the pauses
  EXPECT_EQ(line.writes().last().atMs - events[2].atMs, 5 + 2);
  EXPECT_TRUE(station.countdown.running);
  EXPECT_TRUE(station.text18Highlighted());
  EXPECT_EQ(station.countdown.CountdownTotal, 30);
}

TEST_F(AutoClose, StaticTextToAQueue) {
  station.Combo8 = 2;  // static text
  station.Text18 = QStringLiteral("300");
  station.Option2 = AddressMode::Queue;
  // 300 seconds travel as 012C, high byte first, and the checked addresses 3 and 12 follow at the
  // end as 03 0C.
  checkRows({{3, true}, {12, true}});
  doneValue(FinishTextSend(ctx));
  EXPECT_EQ(writtenHex(), QStringList{"5A5BFF2402012C00030C"});
}

TEST_F(AutoClose, ValuesAbove32767TravelAsUnsigned16Bits) {
  // 60000 is EA60, which a signed 16-bit value could not hold.
  station.Text18 = QStringLiteral("60000");
  doneValue(FinishTextSend(ctx));
  EXPECT_EQ(writtenHex(), QStringList{"5A5BFF2400EA6001"});
}

TEST_F(AutoClose, PictureModesSendButCountNothingInText18) {
  station.Combo8 = 4;
  station.Text18 = QStringLiteral("5");
  // The 5 seconds still go out, as 0005, although the field does not count.
  doneValue(FinishTextSend(ctx));
  EXPECT_EQ(writtenHex(), QStringList{"5A5BFF2400000500"});
  EXPECT_FALSE(station.countdown.running);
}

TEST_F(AutoClose, EmptyQueueLeavesTheCountdownIdle) {
  station.Text18 = QStringLiteral("5");
  station.Option2 = AddressMode::Queue;
  doneValue(FinishTextSend(ctx));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_FALSE(station.countdown.running);
  EXPECT_EQ(op.messages.size(), 1);
}

TEST(Countdown, ThreeSecondsCountDownAndComeBack) {
  Station st;
  st.Text18 = QStringLiteral("3");
  startCountdown(st, false);
  EXPECT_TRUE(st.text18Highlighted());
  EXPECT_TRUE(CountdownTick(st));
  EXPECT_EQ(st.Text18, QStringLiteral("2"));
  EXPECT_TRUE(CountdownTick(st));
  EXPECT_EQ(st.Text18, QStringLiteral("1"));
  // The third tick ends the run: it returns false, puts the starting "3" back in place of "0", and
  // removes the highlight.
  EXPECT_FALSE(CountdownTick(st));
  EXPECT_EQ(st.Text18, QStringLiteral("3"));
  EXPECT_FALSE(st.text18Highlighted());
  EXPECT_FALSE(CountdownTick(st));  // an idle timer changes nothing
  EXPECT_EQ(st.Text18, QStringLiteral("3"));
}

TEST(Countdown, APictureCountdownRunsInText15) {
  Station st;
  st.Text15 = QStringLiteral("2");
  st.Text18 = QStringLiteral("9");
  startCountdown(st, true);
  EXPECT_TRUE(st.text15Highlighted());
  EXPECT_FALSE(st.text18Highlighted());
  CountdownTick(st);
  EXPECT_EQ(st.Text15, QStringLiteral("1"));
  // With a total of 2 the second tick is already the last, so the field goes from "1" back to "2"
  // and the picture flag is cleared.
  CountdownTick(st);
  EXPECT_EQ(st.Text15, QStringLiteral("2"));
  EXPECT_EQ(st.Text18, QStringLiteral("9"));
  EXPECT_FALSE(st.countdown.CountdownOnPicture);
}

TEST(Countdown, ARestartTakesTheSecondsShownAtThatMoment) {
  Station st;
  st.Text18 = QStringLiteral("10");
  startCountdown(st, false);
  CountdownTick(st);
  CountdownTick(st);
  ASSERT_EQ(st.Text18, QStringLiteral("8"));
  startCountdown(st, false);  // a send made during the countdown
  // Two ticks took 10 down to 8, so the new run has 8 as its total and starts again with nothing
  // elapsed.
  EXPECT_EQ(st.countdown.CountdownTotal, 8);
  EXPECT_EQ(st.countdown.CountdownElapsed, 0);
}

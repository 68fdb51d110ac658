// Display functions, display items, captions off/on and restart, on the in-memory line.
#include "../text/text_fixture.h"

#include "window_sends/device_sends.h"
#include "send/restart.h"

using namespace caption;
using caption::testing::TextFixture;

namespace {

// Sends display functions, items and restarts to broadcast, to one address or to a queue, and
// compares the frames in hex. The target comes from the station's fields, which a test sets before
// the call; without that the frames go to broadcast. Refused sends are told apart by an empty line
// record, and in some tests by the notice and the last-operation text too.
struct Control : TextFixture {
  // The list is cleared first, so a call replaces the queue. An empty list still selects queue
  // mode, which is how a test gets a queue with no target.
  void queue(std::initializer_list<int> addresses) {
    station.Option2 = AddressMode::Queue;
    station.ListView1.clear();
    for (int a : addresses) station.ListView1.append(DeviceRow{QString::number(a), QString(), true});
  }
};

}  // namespace

TEST_F(Control, DisplayFunctionToAQueueIsOneWrite) {
  queue({5, 9, 12});
  EXPECT_TRUE(doneValue(SendDisplayFunction(ctx, 13)));
  // Code 13 becomes 0D, followed by the count 03 and the addresses 5, 9 and 12 as 05, 09 and 0C.
  // The address byte stays FF in queue mode.
  EXPECT_EQ(writtenHex(), QStringList{"5A5BFF13000D03" "05090C"});
  EXPECT_FALSE(line.isOpen());
}

TEST_F(Control, DisplayFunctionToOneAddress) {
  station.Option2 = AddressMode::Specified;
  station.Text1 = QStringLiteral("7");
  EXPECT_TRUE(doneValue(SendDisplayFunction(ctx, 8)));
  // A single address replaces FF, and the queue count is 00.
  EXPECT_EQ(writtenHex(), QStringList{"5A5B0713000800"});
}

TEST_F(Control, OnlyCodes8To17AreSent) {
  // 7 and 18 are the nearest values outside the range. No open is recorded either, so the code is
  // checked before the port is touched.
  for (int code : {0, 7, 18, 255, -1}) EXPECT_FALSE(doneValue(SendDisplayFunction(ctx, code))) << code;
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(line.events().isEmpty());
}

TEST_F(Control, TheTwoItemsOfCode10SendTheSameFrame) {
  EXPECT_TRUE(doneValue(runSendingItem(ctx, 1)));   // "⒓ 恢复间歇滚动"
  EXPECT_TRUE(doneValue(runSendingItem(ctx, 18)));  // "⒚ 开滚动及其间歇功能"
  EXPECT_EQ(writtenHex(), (QStringList{"5A5BFF13000A00", "5A5BFF13000A00"}));
  EXPECT_EQ(op.noticeTexts(), (QStringList{"操作完成", "操作完成"}));
  // The two items share a frame but not a name; the line shows the one run last.
  EXPECT_EQ(station.Label19, QStringLiteral(" 最后一次操作 →  开滚动及其间歇功能"));
}

TEST_F(Control, ItemDispatchTable) {
  struct Row {
    int index;
    const char* frame;  // the frame written to broadcast
  };
  // The code does not follow the item's position: 12 and 13 send 0C and 0D, but 14 sends 10 and 15
  // goes back to 0E. Items 2, 3 and 4 use other commands, 19 and 15.
  const Row rows[] = {{0, "5A5BFF13000800"},  {1, "5A5BFF13000A00"},  {2, "5A5BFF190000"},   {3, "5A5BFF190100"},
                      {4, "5A5BFF150500"},    {12, "5A5BFF13000C00"}, {13, "5A5BFF13000D00"}, {14, "5A5BFF13001000"},
                      {15, "5A5BFF13000E00"}, {16, "5A5BFF13000F00"}, {17, "5A5BFF13000900"}, {18, "5A5BFF13000A00"},
                      {19, "5A5BFF13001100"}};
  for (const Row& row : rows) {
    line.clearRecord();
    EXPECT_TRUE(doneValue(runSendingItem(ctx, row.index))) << row.index;
    EXPECT_EQ(writtenHex(), QStringList{QString::fromLatin1(row.frame)}) << row.index;
  }
}

// The last-operation text is set before the target is checked, so it names the item even though
// the empty queue stops the send.
TEST_F(Control, ARefusedItemStillChangesTheLastOperationLineButShowsNoNotice) {
  queue({});
  EXPECT_FALSE(doneValue(runSendingItem(ctx, 15)));
  EXPECT_EQ(station.Label19, QStringLiteral(" 最后一次操作 →  关闭台标/角标"));
  EXPECT_TRUE(op.noticeTexts().isEmpty());
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！")});
  EXPECT_TRUE(line.writes().isEmpty());
}

TEST_F(Control, HelpLeavesTheLastOperationLine) {
  // Another item runs first, so there is a text that help could overwrite.
  doneValue(runSendingItem(ctx, 2));
  const QString line19 = station.Label19;
  EXPECT_FALSE(doneValue(runSendingItem(ctx, 20)));
  EXPECT_EQ(station.Label19, line19);
}

TEST_F(Control, SubtitleSwitchWritesTheQueueSecond) {
  queue({3, 12});
  EXPECT_TRUE(doneValue(SendSubtitleSwitch(ctx, 0)));
  // The first part ends in the count, 02, and the addresses follow as a separate part, unlike the
  // display function's single write.
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF190002", "030C"}));
}

TEST_F(Control, ResetWithAQueueOfTwo) {
  queue({3, 12});
  Reset(SendContext{link, op, QString()}, targetChoiceOf(station));
  EXPECT_EQ(sentHex(), (QStringList{"5A5BFF150502", "030C"}));
  // Reset shows no notice of its own.
  EXPECT_TRUE(op.noticeTexts().isEmpty());
}

TEST_F(Control, DisplayItemsChoices) {
  struct Row {
    int index;
    const char* frame;
  };
  // In these rows the first entries send their index with a 01 before it, while 13 and 16 send the
  // index less 9, 04 and 07, with a 00.
  const Row rows[] = {{13, "5A5BFF13000400"}, {3, "5A5BFF13010300"}, {0, "5A5BFF13010000"}, {16, "5A5BFF13000700"}};
  for (const Row& row : rows) {
    line.clearRecord();
    op.notices.clear();
    doneValue(SendDisplayItems(ctx, row.index));
    EXPECT_EQ(writtenHex(), QStringList{QString::fromLatin1(row.frame)}) << row.index;
    EXPECT_EQ(op.noticeTexts(), QStringList{QStringLiteral("操作完成")});
  }
}

TEST_F(Control, DisplayItemsSendNothingWhenTheyMustNot) {
  doneValue(SendDisplayItems(ctx, 8));
  doneValue(SendDisplayItems(ctx, 17));
  station.Combo1 = 0;  // "关闭"
  doneValue(SendDisplayItems(ctx, 3));
  // The port choice is restored so that the visible Form2 is the one thing left to stop the last
  // call.
  station.Combo1 = 1;
  station.Form2Visible = true;  // the start-up selection
  doneValue(SendDisplayItems(ctx, 7));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_TRUE(op.noticeTexts().isEmpty());
}

TEST(ControlTexts, EntriesAndCaptions) {
  const QStringList entries = displayItemEntries();
  ASSERT_EQ(entries.size(), 18);
  EXPECT_EQ(entries[8], QString(21, QLatin1Char(' ')) + QStringLiteral("取消退出"));
  EXPECT_EQ(entries[13], QStringLiteral("仅开台标（不保存）"));
  EXPECT_EQ(lastOperationLine(10), QStringLiteral(" 最后一次操作 →  修改设备地址"));
}

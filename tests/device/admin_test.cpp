// Baud change, address writing and the factory options, on the in-memory line in virtual time.
#include "../text/text_fixture.h"

#include "window_sends/device_sends.h"

using namespace caption;
using caption::testing::TextFixture;

namespace {

// Runs each device operation to its end against a scripted operator and a recording line, then
// compares what was written, when and at which rate with what the station kept. A test sets the
// station fields and `op.answers`, calls the operation, then reads `line`, `op`, `station` and
// BTL.TXT. These are shared by the passes of a loop, so a loop that counts writes or messages
// clears those records itself. Link rate, saved index, selector and label are expected to move
// together, except in ChangeDeviceBaud while Form2 is visible.
struct Admin : TextFixture {
  Admin() {
    // The selector and the link's entry name must both say COM3, because the label and the error
    // texts below are compared with that name in them.
    station.Combo1 = 3;
    link.setEntryName(QStringLiteral("COM3"));
  }

  // The rate of each write, in order.
  QList<qint32> writeRates() const {
    // The rate is taken from each recorded write, not from the line's present setting, so a rate
    // that changed between two writes stays visible.
    QList<qint32> out;
    for (const auto& w : line.writes()) out.append(w.baudRate);
    return out;
  }
  // When the notice `text` was shown, and when the notice box was hidden next (-1: never).
  std::pair<qint64, qint64> noticeSpan(const QString& text) const {
    // Hiding the box is recorded as a notice with empty text. The scan takes the first notice that
    // matches, then the first empty one after it, so earlier hides are skipped and a later repeat
    // of the same text is ignored.
    qint64 shown = -1;
    for (const auto& n : op.notices) {
      if (shown < 0 && n.text == text) shown = n.atMs;
      else if (shown >= 0 && n.text.isEmpty()) return {shown, n.atMs};
    }
    return {shown, -1};
  }
  // The times of the close events, in order.
  QList<qint64> closeTimes() const {
    // Opens and closes share one event list; only the closes are kept, so index i is the i-th
    // close, whatever opens lie between.
    QList<qint64> out;
    for (const auto& e : line.events())
      if (!e.opened) out.append(e.atMs);
    return out;
  }
  // Empty when BTL.TXT is absent, which lets a test tell "nothing was saved" from a saved index of
  // "0".
  std::optional<QString> savedBaud() const { return files.readText(QStringLiteral("BTL.TXT")); }
};

// Compared in full with the first box, so a changed line break or space fails the test as surely
// as a changed word.
const QString kBaudWarning = QStringLiteral(
    "警告：修改波特率操作只能在有线通信的情况下进行，使用无线数传模块时，修改波特率会导致通信暂时失效。\r\n"
    "因为这个操作只修改字幕机的通信波特率，而无线数传模块的波特率并没改变，这样字幕机的通信波特率与\r\n"
    "无线数传模块的波特率不一致，将导致通信失效，除非之后重新逐一设置修改无线数传模块的波特率\r\n\r\n"
    "您确定要修改吗？");
// The spaces before some line breaks and before the final question are part of the expected text.
const QString kFactoryWarning = QStringLiteral(
    "警告：在这里修改波特率是针对字幕机的，如果通信使用无线数传模块或者  \r\n\r\n"
    "以太网串口服务器，就不能在这里选择修改字幕机波特率。否则可能导致通  \r\n\r\n"
    "信失效，并无法再使用这个功能修复。如果不慎出错，只能对字幕机\r\n\r\n"
    "逐一修改了！\r\n\r\n"
    "           确定吗？");

}  // namespace

// ---- the two warnings of "⒉ 修改波特率" ----

TEST_F(Admin, BaudChangeNeedsYesToBothWarnings) {
  struct Row {
    std::deque<Answer> answers;
    bool confirmed;
    int boxes;
  };
  // A "no" to the first box must end the dialogue with one box shown; a "no" to the second gives
  // the same result after two. The empty script stands for an operator who gives no answer of his
  // own.
  const Row rows[] = {{{Answer::Yes, Answer::Yes}, true, 2},
                      {{Answer::No}, false, 1},
                      {{Answer::Yes, Answer::No}, false, 2},
                      {{}, false, 1}};  // Enter on the first box presses its default, No
  for (const Row& row : rows) {
    op.messages.clear();
    op.answers = row.answers;
    EXPECT_EQ(ConfirmBaudChange(op), row.confirmed) << row.boxes;
    ASSERT_EQ(op.messages.size(), row.boxes);
    EXPECT_EQ(op.messages[0].message,
              (Message{Icon::Question, QString(), kBaudWarning, Buttons::YesNo, Answer::No}));
    if (row.boxes == 2) {
      EXPECT_EQ(op.messages[1].message, (Message{Icon::Question, QString(), QStringLiteral("最后一次确定，真的要修改吗？"),
                                                 Buttons::YesNo, Answer::No}));
    }
  }
  // Confirming is separate from sending: even the row with two yeses leaves the line unwritten.
  EXPECT_TRUE(line.writes().isEmpty());
}

// ---- ChangeDeviceBaud ----

TEST_F(Admin, Choosing9600At115200WritesOnceAtTheOldRateThenSwitches) {
  // The old rate must differ from the chosen one, or the test could not tell a write before the
  // switch from one after it. The devices still listen at 115200 when the frame goes out, so
  // switching first would lose it.
  line.setBaudRate(115200);
  ASSERT_TRUE(doneValue(ChangeDeviceBaud(ctx, 3)));
  // The last byte is the index in the rate list: 3 means 9600.
  EXPECT_EQ(writtenHex(), QStringList{"5A5BFF177703"});
  EXPECT_EQ(writeRates(), QList<qint32>{115200});
  EXPECT_EQ(line.baudRate(), 9600);
  EXPECT_FALSE(line.isOpen());
  EXPECT_EQ(savedBaud(), QStringLiteral("3"));
  EXPECT_EQ(station.Combo2, 3);
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM3\r\n\r\n  波特率：9600BPS"));
  // "操作完成" for 1000 ms after the write, then the link closes.
  const auto [shown, hidden] = noticeSpan(QStringLiteral("操作完成"));
  EXPECT_GT(shown, line.writes().last().atMs);
  EXPECT_EQ(hidden - shown, 1000);
  // The close comes 100 ms after the notice is hidden, so 1100 ms after it was shown.
  EXPECT_EQ(closeTimes(), QList<qint64>{hidden + 100});
}

// Each choice starts from the rate the one before it left, and none repeats the current rate.
// After index 0 the line is at 1200, so index 5 is written at 1200 and leaves it at 38400; index 7
// is then written at 38400.
TEST_F(Admin, EveryBaudChoiceWritesItsIndexAndMovesTheLink) {
  const qint32 rates[] = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
  qint32 current = 115200;
  line.setBaudRate(current);
  for (int index : {0, 5, 7, 1, 6, 2, 4, 3}) {
    // Without this the checks on `writes()[0]` would keep looking at the first pass.
    line.clearRecord();
    ASSERT_TRUE(doneValue(ChangeDeviceBaud(ctx, index))) << index;
    ASSERT_EQ(line.writes().size(), 1) << index;
    EXPECT_EQ(HexReply(line.writes()[0].bytes), QStringLiteral("5A5BFF17770%1").arg(index)) << index;
    EXPECT_EQ(line.writes()[0].baudRate, current) << index;
    // Updated only after the check on the write's rate, which needs the old value; the checks
    // below need the new one.
    current = rates[index];
    EXPECT_EQ(line.baudRate(), current) << index;
    EXPECT_EQ(savedBaud(), QString::number(index));
    EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM3\r\n\r\n  波特率：%1BPS").arg(current));
  }
}

// The return value is false although the selector and label did change: it tells whether the
// change was sent, not whether the station was touched. No open is recorded either, so the port is
// left alone.
TEST_F(Admin, WhileForm2IsVisibleOnlyTheSelectorAndLabelChange) {
  station.Form2Visible = true;
  line.setBaudRate(115200);
  EXPECT_FALSE(doneValue(ChangeDeviceBaud(ctx, 3)));
  EXPECT_EQ(station.Combo2, 3);
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM3\r\n\r\n  波特率：9600BPS"));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_EQ(line.baudRate(), 115200);
  EXPECT_FALSE(savedBaud().has_value());
  EXPECT_TRUE(op.notices.isEmpty());
}

// The list has eight rates, so 8 is the first index past its end. The selector's 7 is the
// fixture's starting value, and the label is preset to a marker so that an accidental rewrite
// would show.
TEST_F(Admin, AnIndexOutsideTheListDoesNothing) {
  station.Label25 = QStringLiteral("before");
  for (int index : {-1, 8, 100}) {
    EXPECT_FALSE(doneValue(ChangeDeviceBaud(ctx, index))) << index;
    EXPECT_EQ(station.Combo2, 7) << index;
    EXPECT_EQ(station.Label25, QStringLiteral("before")) << index;
  }
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_FALSE(savedBaud().has_value());
}

// The selector and label may follow only a successful send. The label is preset to the 115200 text
// so that a premature change to 9600 would be caught here.
TEST_F(Admin, APortThatCannotOpenLeavesRateSelectorAndLabelAsTheyWere) {
  line.openError = 8005;
  line.setBaudRate(115200);
  station.Label25 = LinkStatusText(QStringLiteral("COM3"), QStringLiteral("115200"));
  EXPECT_FALSE(doneValue(ChangeDeviceBaud(ctx, 3)));
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.title, QStringLiteral("警告！"));
  EXPECT_EQ(op.messages[0].message.text, QStringLiteral("串口COM3已被其它程序占用"));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_EQ(line.baudRate(), 115200);
  EXPECT_EQ(station.Combo2, 7);
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM3\r\n\r\n  波特率：115200BPS"));
  EXPECT_FALSE(savedBaud().has_value());
}

TEST_F(Admin, APortThatBreaksDuringTheWriteKeepsTheOldRate) {
  // Two of the frame's six bytes get through, so the write starts but does not complete. The
  // devices cannot have taken the new rate, and the link must stay where they are.
  line.cutAfterBytes = 2;
  line.setBaudRate(115200);
  EXPECT_FALSE(doneValue(ChangeDeviceBaud(ctx, 3)));
  EXPECT_EQ(line.baudRate(), 115200);
  EXPECT_EQ(station.Combo2, 7);
  EXPECT_FALSE(savedBaud().has_value());
  EXPECT_EQ(op.texts(), QStringList{QStringLiteral("串口COM3连接已中断（设备被拔出或线路断开），请检查连线后重新选择串口。")});
  // "操作完成" must not appear after a failed write; the operator gets the message about the broken
  // connection instead.
  EXPECT_TRUE(op.noticeTexts().isEmpty());
  EXPECT_FALSE(line.isOpen());
}

// ---- WriteDeviceAddress ----

TEST_F(Admin, TheAddressNote) {
  // By this formula the entry 62 covers 248 to 251. An entry of 63 would cover 252 to 255 and so
  // reach FF, the byte these frames use for broadcast.
  EXPECT_EQ(addressDialogNote(),
            QStringLiteral("注意: 这个操作将自动分配4路地址码，分别为：\r\n\r\n   （输入框的数值 X 4）+ 通道号（0~3）"));
}

TEST_F(Admin, WritingAnAddressSendsItsFrameAndCopiesTheEntry) {
  struct Row {
    const char* entry;
    const char* frame;
  };
  // The entry itself goes into the last byte, not its four-fold value: 62 is sent as 3E and 17 as
  // 11. Both ends of the permitted range are covered.
  const Row rows[] = {{"5", "5A5BFF110005"}, {"0", "5A5BFF110000"}, {"62", "5A5BFF11003E"}, {"17", "5A5BFF110011"}};
  for (const Row& row : rows) {
    line.clearRecord();
    op.messages.clear();
    // Set again on each pass because a successful write closes the dialog. Text1 likewise starts
    // at a value no row uses, so the copy of the entry can be seen.
    station.Form2Visible = true;
    station.Text1 = QStringLiteral("200");
    op.answers = {Answer::Yes};
    EXPECT_TRUE(doneValue(WriteDeviceAddress(ctx, QString::fromLatin1(row.entry)))) << row.entry;
    EXPECT_EQ(writtenHex(), QStringList{QString::fromLatin1(row.frame)}) << row.entry;
    EXPECT_EQ(station.Text1, QString::fromLatin1(row.entry));
    EXPECT_FALSE(station.Form2Visible);
    EXPECT_FALSE(line.isOpen());
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message.title, QStringLiteral("向设备写入地址码"));
    EXPECT_EQ(op.messages[0].message.text,
              QStringLiteral("向设备写入地址码时不能有多台设备连接\r\n\r\n确认只有单台设备连接吗？"));
    EXPECT_EQ(op.messages[0].message.buttons, Buttons::YesNo);
  }
}

// The question comes before the port is opened, so a "no" leaves no event on the line. Text1 keeps
// its starting "0", since the entry is copied only once it has been written.
TEST_F(Admin, AnsweringNoSendsNothingButClosesTheDialog) {
  station.Form2Visible = true;
  op.answers = {Answer::No};
  EXPECT_FALSE(doneValue(WriteDeviceAddress(ctx, QStringLiteral("5"))));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_EQ(station.Text1, QStringLiteral("0"));
  EXPECT_FALSE(station.Form2Visible);
  EXPECT_EQ(op.messages.size(), 1);
}

// The port is tried only after the yes, hence two messages in this order. Unlike a refused entry,
// a failed open closes the dialog, yet the entry is still not copied.
TEST_F(Admin, AnAddressWriteOnAPortThatCannotOpenClosesTheDialogUnwritten) {
  line.openError = 8002;
  station.Form2Visible = true;
  op.answers = {Answer::Yes};
  EXPECT_FALSE(doneValue(WriteDeviceAddress(ctx, QStringLiteral("5"))));
  EXPECT_EQ(op.texts(), (QStringList{QStringLiteral("向设备写入地址码时不能有多台设备连接\r\n\r\n确认只有单台设备连接吗？"),
                                     QStringLiteral("该串口不存在！")}));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_EQ(station.Text1, QStringLiteral("0"));
  EXPECT_FALSE(station.Form2Visible);
}

TEST_F(Admin, AnEntryOutsideZeroTo62IsRefusedBeforeTheQuestion) {
  struct Row {
    const char* entry;
    QString message;
  };
  // Negative numbers, trailing letters and empty input count as not being a number in range, while
  // anything too large gets the other text. 99999999999 does not fit in 32 bits and must still be
  // reported as too large, not as malformed.
  const Row rows[] = {{"-1", QStringLiteral("数值必须为0-62的十进制数")}, {"-62", QStringLiteral("数值必须为0-62的十进制数")},
                      {"abc", QStringLiteral("数值必须为0-62的十进制数")}, {"5x", QStringLiteral("数值必须为0-62的十进制数")},
                      {"", QStringLiteral("数值必须为0-62的十进制数")},    {"63", QStringLiteral("数值不能大于62")},
                      {"255", QStringLiteral("数值不能大于62")},          {"99999999999", QStringLiteral("数值不能大于62")}};
  for (const Row& row : rows) {
    op.messages.clear();
    station.Form2Visible = true;
    // A yes stands ready, so the single message proves that the question was not asked: had it
    // been, there would be a second message and perhaps a write.
    op.answers = {Answer::Yes};
    EXPECT_FALSE(doneValue(WriteDeviceAddress(ctx, QString::fromLatin1(row.entry)))) << row.entry;
    ASSERT_EQ(op.messages.size(), 1) << row.entry;
    EXPECT_EQ(op.messages[0].message, (Message{Icon::Error, QStringLiteral("错误"), row.message, Buttons::Ok, Answer::Ok}))
        << row.entry;
    EXPECT_TRUE(station.Form2Visible) << row.entry;  // the dialog stays for a new entry
  }
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_EQ(station.Text1, QStringLiteral("0"));
}

// ---- ApplyFactoryOptions ----

TEST_F(Admin, TheFactoryBaudLabel) {
  // The leading space belongs to the label. The index counts through the same list as the baud
  // change, from 1200 at 0 to 115200 at 7.
  EXPECT_EQ(factoryBaudLabel(2), QStringLiteral(" 4800BPS"));
  EXPECT_EQ(factoryBaudLabel(0), QStringLiteral(" 1200BPS"));
  EXPECT_EQ(factoryBaudLabel(7), QStringLiteral(" 115200BPS"));
}

// A device may be listening at any of the eight rates, so the same frame goes out at each in turn.
// The clear frame must wait for the end of that sweep, because it is sent once, at the new rate.
// Measured from the eighth write, the link closes at 2202 ms, "正在删除…" appears at 2207, the clear
// frame goes out at 3214, the notice is hidden at 3266 and the last close falls at 3366.
TEST_F(Admin, FactoryBaudAndClearInOrderAndInTime) {
  line.setBaudRate(115200);
  station.Form2Visible = true;
  op.answers = {Answer::Yes};
  EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, FactoryOptions{true, true, 4})), FactoryResult::Applied);

  // Eight baud frames at every rate from 1200 up, then the clear frame at the new rate.
  ASSERT_EQ(line.writes().size(), 9);
  EXPECT_EQ(writtenHex(), (QStringList{"5A5BFF177704", "5A5BFF177704", "5A5BFF177704", "5A5BFF177704", "5A5BFF177704",
                                       "5A5BFF177704", "5A5BFF177704", "5A5BFF177704", "5A5BFF150600"}));
  EXPECT_EQ(writeRates(), (QList<qint32>{1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 19200}));

  // After each baud frame (its 2 ms tail) 100 ms pass, then the link closes (100 ms pause).
  const QList<qint64> closes = closeTimes();
  ASSERT_EQ(closes.size(), 9);
  // Each of the first seven closes comes 202 ms after its write. The eighth is left out because
  // the 2000 ms wait precedes its close.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(closes[i], line.writes()[i].atMs + 2 + 100 + 100) << i;
  // After the eighth: 100 ms, 2000 ms, then the close before "正在删除…".
  const qint64 eighth = line.writes()[7].atMs;
  EXPECT_EQ(closes[7], eighth + 2 + 100 + 2000 + 100);
  const auto [deleting, hidden] = noticeSpan(QStringLiteral("正在删除…"));
  EXPECT_EQ(deleting, closes[7] + 5);
  // 1000 ms of "正在删除…", the open (5 ms), the clear frame (after SendBytes' 2 ms).
  EXPECT_EQ(line.writes()[8].atMs, deleting + 1000 + 5 + 2);
  EXPECT_EQ(hidden, line.writes()[8].atMs + 2 + 50);
  EXPECT_EQ(closes[8], hidden + 100);

  EXPECT_EQ(op.noticeTexts(), (QStringList{QStringLiteral("正在修改…"), QStringLiteral("正在删除…")}));
  EXPECT_FALSE(op.noticeVisible);
  EXPECT_EQ(line.baudRate(), 19200);
  // Saved index, selector and label follow the chosen rate, not the 115200 at which the sweep
  // ended.
  EXPECT_EQ(savedBaud(), QStringLiteral("4"));
  EXPECT_EQ(station.Combo2, 4);
  EXPECT_EQ(station.Label25, QStringLiteral("  串 口：COM3\r\n\r\n  波特率：19200BPS"));
  EXPECT_FALSE(station.Form2Visible);
  EXPECT_FALSE(line.isOpen());
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message, (Message{Icon::Question, QString(), kFactoryWarning, Buttons::YesNo, Answer::No}));
}

TEST_F(Admin, FactoryBaudOnlyWritesNoClearFrame) {
  op.answers = {Answer::Yes};
  // The fields are the clear option, the baud option and the baud index, in that order. Index 0 is
  // a real choice, 1200, and must not be taken for "none".
  EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, FactoryOptions{false, true, 0})), FactoryResult::Applied);
  EXPECT_EQ(writtenHex(), QStringList(8, QStringLiteral("5A5BFF177700")));
  EXPECT_EQ(line.baudRate(), 1200);
  EXPECT_EQ(savedBaud(), QStringLiteral("0"));
  // "正在删除…" and its 1000 ms come also without the clear option.
  const auto [deleting, hidden] = noticeSpan(QStringLiteral("正在删除…"));
  EXPECT_EQ(hidden - deleting, 1000);
}

TEST_F(Admin, OnlyTheClearOptionStillWarnsAndShowsBothNotices) {
  line.setBaudRate(38400);
  op.answers = {Answer::Yes};
  // The index 4 is ignored when the baud option is off: the clear frame goes out once at the
  // line's own 38400, and neither the selector nor BTL.TXT takes the 4.
  EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, FactoryOptions{true, false, 4})), FactoryResult::Applied);
  EXPECT_EQ(writtenHex(), QStringList{"5A5BFF150600"});
  EXPECT_EQ(writeRates(), QList<qint32>{38400});
  EXPECT_EQ(op.texts(), QStringList{kFactoryWarning});
  EXPECT_EQ(op.noticeTexts(), (QStringList{QStringLiteral("正在修改…"), QStringLiteral("正在删除…")}));
  EXPECT_EQ(line.baudRate(), 38400);
  EXPECT_EQ(station.Combo2, 7);
  EXPECT_FALSE(savedBaud().has_value());
  EXPECT_FALSE(line.isOpen());
}

// This check comes before the warning, so the error box is the only message. The dialog stays open
// for another choice.
TEST_F(Admin, NeitherOptionTickedAsksForOne) {
  station.Form2Visible = true;
  EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, FactoryOptions{false, false, 4})), FactoryResult::NothingChosen);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message, (Message{Icon::Error, QString(), QStringLiteral("还没有选择项，至少得选择一项！"),
                                             Buttons::Ok, Answer::Ok}));
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(station.Form2Visible);
  EXPECT_TRUE(op.notices.isEmpty());
}

TEST_F(Admin, NoToTheFactoryWarningDoesNothing) {
  station.Form2Visible = true;
  // An explicit "no" and an empty script must both decline, since the warning's default button is
  // No. The messages are not cleared between passes, so two warnings are expected at the end.
  for (const std::deque<Answer>& script : {std::deque<Answer>{Answer::No}, std::deque<Answer>{}}) {
    op.answers = script;
    EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, FactoryOptions{true, true, 4})), FactoryResult::Declined);
  }
  EXPECT_EQ(op.texts(), (QStringList{kFactoryWarning, kFactoryWarning}));
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(op.notices.isEmpty());
  EXPECT_TRUE(station.Form2Visible);
  EXPECT_FALSE(savedBaud().has_value());
}

// 8 is one past the last rate. It is turned away before the warning, so the waiting yes is not
// used and no message appears, although the result is the same Declined as for a "no".
TEST_F(Admin, AFactoryBaudIndexOutsideTheListSendsNothing) {
  op.answers = {Answer::Yes};
  EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, FactoryOptions{true, true, 8})), FactoryResult::Declined);
  EXPECT_TRUE(line.events().isEmpty());
  EXPECT_TRUE(op.messages.isEmpty());
}

TEST_F(Admin, AFactoryApplyOnAPortThatCannotOpenStopsAndKeepsTheRate) {
  line.openError = 8002;
  line.setBaudRate(115200);
  station.Form2Visible = true;
  // Both paths are tried because they open the port at different points: the first for the rate
  // sweep, the second for the clear frame alone.
  for (const FactoryOptions& options : {FactoryOptions{true, true, 4}, FactoryOptions{true, false, 4}}) {
    op.messages.clear();
    op.answers = {Answer::Yes};
    EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, options)), FactoryResult::LinkFailed);
    ASSERT_EQ(op.messages.size(), 2);
    EXPECT_EQ(op.messages[1].message.title, QStringLiteral("警告！"));
    EXPECT_EQ(op.messages[1].message.text, QStringLiteral("该串口不存在！"));
    // The progress notice is already up when the open fails, so the failure path has to take it
    // down. It also closes the dialog, which a declined warning leaves open.
    EXPECT_FALSE(op.noticeVisible);
    EXPECT_FALSE(station.Form2Visible);
  }
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_EQ(line.baudRate(), 115200);
  EXPECT_EQ(station.Combo2, 7);
  EXPECT_FALSE(savedBaud().has_value());
}

TEST_F(Admin, APortThatBreaksDuringTheFactoryWritesStopsThere) {
  struct Row {
    FactoryOptions options;
    qint64 cutAfter;  // bytes that still reach the line
    int frames;       // writes seen (the last one cut short)
    qint32 rate;      // the link's rate afterwards
  };
  // Each frame has six bytes. A limit of 19 lets three frames through and cuts the fourth after
  // one byte, so four writes are seen; 51 lets all eight baud frames through and cuts the clear
  // frame after three. In the first two rows the sweep had moved the link to 1200 or 9600, and it
  // must return to 115200; in the last the new 19200 stands.
  const Row rows[] = {{FactoryOptions{true, true, 4}, 2, 1, 115200},
                      {FactoryOptions{true, true, 4}, 6 * 3 + 1, 4, 115200},
                      {FactoryOptions{true, true, 4}, 6 * 8 + 3, 9, 19200}};
  for (const Row& row : rows) {
    line.clearRecord();
    op.messages.clear();
    line.setBaudRate(115200);
    line.cutAfterBytes = row.cutAfter;
    station.Form2Visible = true;
    op.answers = {Answer::Yes};
    EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, row.options)), FactoryResult::LinkFailed) << row.cutAfter;
    EXPECT_EQ(line.writes().size(), row.frames) << row.cutAfter;
    EXPECT_EQ(line.baudRate(), row.rate) << row.cutAfter;
    EXPECT_EQ(op.texts(), (QStringList{kFactoryWarning, QStringLiteral("串口COM3连接已中断（设备被拔出或线路断开），请检查连线后重新选择串口。")}));
    EXPECT_FALSE(op.noticeVisible);
    EXPECT_FALSE(line.isOpen());
    EXPECT_FALSE(station.Form2Visible);
  }
  // The last row broke only at the clear frame, after the rate change was complete.
  EXPECT_EQ(savedBaud(), QStringLiteral("4"));
}

// ---- a line whose rate cannot change (a raw network line) ----

// The baud change and the factory rate step are refused before anything is sent: the devices
// would move and the line would not. BTL.TXT and the selector stay; the clear alone still works.
TEST_F(Admin, RateChangesOnALineOfFixedRateAreRefusedBeforeAnythingIsSent) {
  line.fixedRate = true;
  line.setBaudRate(9600);
  // Index 3 matches the 9600 set above, so a selector moved to the refused choice, 5, would show.
  station.Combo2 = 3;
  EXPECT_FALSE(doneValue(ChangeDeviceBaud(ctx, 5)));
  EXPECT_TRUE(line.writes().isEmpty());
  EXPECT_EQ(line.baudRate(), 9600);
  EXPECT_FALSE(savedBaud().has_value());
  EXPECT_EQ(station.Combo2, 3);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.icon, Icon::Error);
  EXPECT_TRUE(op.messages[0].message.text.startsWith(QStringLiteral("线路COM3不能改变波特率")));
  EXPECT_TRUE(op.messages[0].message.text.contains(QStringLiteral("rfc2217://主机:端口")));
  EXPECT_FALSE(line.isOpen());

  op.messages.clear();
  station.Form2Visible = true;
  // The yes would let the sweep start if the warning were reached; one message and no writes show
  // that the refusal came first.
  op.answers = {Answer::Yes};
  EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, FactoryOptions{true, true, 4})), FactoryResult::Declined);
  EXPECT_TRUE(line.writes().isEmpty());
  ASSERT_EQ(op.messages.size(), 1);  // the refusal, before the warning
  EXPECT_TRUE(op.messages[0].message.text.startsWith(QStringLiteral("线路COM3不能改变波特率")));
  EXPECT_FALSE(savedBaud().has_value());
  EXPECT_EQ(line.baudRate(), 9600);

  op.messages.clear();
  op.answers = {Answer::Yes};
  // With the baud option off no rate has to change, so the fixed line is no obstacle and the clear
  // frame is sent.
  EXPECT_EQ(doneValue(ApplyFactoryOptions(ctx, FactoryOptions{true, false, 4})), FactoryResult::Applied);
  EXPECT_EQ(writtenHex(), QStringList{"5A5BFF150600"});
}

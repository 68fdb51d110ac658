// The device commands run from their requests alone (no window settings anywhere) against the
// built-in simulated line of virtual caption machines: the frames that reach the line, the
// result or report the caller gets back and what the operator saw, row by row. A port that
// cannot be opened comes back as a link failure value.
#include <gtest/gtest.h>

#include <QList>
#include <functional>
#include <ostream>

#include "device/admin.h"
#include "device/control.h"
#include "device/font_download.h"
#include "device/readback.h"
#include "lines/simulated_line.h"
#include "link/line_tap.h"
#include "link/link_errors.h"
#include "protocol/frames.h"
#include "protocol/replies.h"
#include "sim/device_answers.h"
#include "support/forwarding_port.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

// The simulated line behind a switch that makes the port fail to open, as a port that vanished.
class SwitchablePort final : public caption::testing::ForwardingPort {
 public:
  using ForwardingPort::ForwardingPort;
  // Zero lets the inner line open as usual. Any other value becomes the return value of open(),
  // and inner_ is not touched.
  int openError = 0;
  int open() override { return openError != 0 ? openError : inner_.open(); }
};

// Every write the link makes, as one entry each.
struct WriteLog final : LineTap {
  // Kept in the order the link made them, so index i pairs with the i-th expected frame and the
  // size at any moment tells how many writes came before it.
  QList<QByteArray> writes;
  void record(const LineEvent& event) override {
    // Events of other kinds are skipped. Otherwise the sizes and indexes the tests compare would
    // no longer count writes alone.
    if (event.kind == LineEvent::Kind::Write) writes.append(event.bytes);
  }
};

// What a row's command gave back, reduced to what every command has.
struct Ran {
  // Row::run fills this pair from whatever report type its command has, which lets one test body
  // check them all.
  Result result;
  QString text;  // a report's text (empty for commands without one)
};

// The defaults describe a command that succeeds without report text or message box, so a row names
// just what differs. The rows use designated initializers, which must follow the order of these
// fields; moving a field breaks the rows that name it.
struct Row {
  const char* name;
  // Called by the test body with the fixture's own context, so nothing runs while the table is
  // being built.
  std::function<Ran(const SendContext&)> run;
  // Left empty, it demands that no write reaches the line, because the test compares the number of
  // writes first.
  QList<QByteArray> frames{};
  Outcome outcome = Outcome::Done;
  // This is the result's own flag and not derived from the log. The status read of silent address
  // 9 expects one frame and still false, while the stored subtitle query to the same address
  // expects one frame and true.
  bool written = true;
  QString text{};        // the report text expected; empty: none
  // Compared only when openError is 0. A link failure is checked by the number in its box instead.
  QStringList shown{};   // the message boxes, in order
  // The same number is expected back in the result and in the one message box.
  int openError = 0;     // the port fails to open with this error
};

// GoogleTest finds this through the argument's namespace and prints the row's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// A target with no queue. The row for an unsaved display item passes kBroadcast here to get the
// target for everybody.
AddressTarget one(quint8 address) { return AddressTarget{address, {}}; }
// A queue target carries kBroadcast as its address and the devices beside it, in the order given.
AddressTarget queue(const QByteArray& addresses) { return AddressTarget{kBroadcast, addresses}; }

// Compared as a whole, so a change of the wording has to be made here and in
// device_request_test.cpp, which holds the same text.
const QString kQueueMessage = QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！");
// The 1 at the end belongs to the compared text; without it the row for the silent status read
// fails.
const QString kNoDevice = QStringLiteral("指定的设备不存在或没连接，请检查指定地址码是否有误或通信异常，请重试！1");

// The members are built in the order they are declared and refer to each other: the line takes the
// clock, the port wraps the line, the link drives the port and talks to op, and ctx carries link
// and op to the commands. Moving one above a member it refers to would hand over an object that is
// not built yet.
struct OnSimulatedLine : ::testing::Test {
  VirtualClock clock;
  // Devices 1 and 2 are on the line. The rows use 7 and 9 as addresses where nobody answers.
  SimulatedLine line{{1, 2}, clock};
  SwitchablePort port{line};
  RecordingOperator op{&clock};
  DeviceLink link{port, clock, op};
  SendContext ctx{link, op, QString()};
  WriteLog log;

  // Attached before any command runs, so the first entry in the log is the command's first write.
  OnSimulatedLine() { link.setTap(&log); }
};

// GoogleTest builds a new fixture for each row, so no port error, message or logged write carries
// over from one row to the next.
class DeviceCommandRows : public OnSimulatedLine, public ::testing::WithParamInterface<Row> {};

TEST_P(DeviceCommandRows, SendsTheFramesAndReturnsWhatHappened) {
  const Row& row = GetParam();
  // Set before the run, because the command opens the port itself.
  port.openError = row.openError;
  const Ran ran = row.run(ctx);

  // Stops the test on a different count, since the loop below reads both lists with the same index
  // and would run past the end of the shorter one.
  ASSERT_EQ(log.writes.size(), row.frames.size());
  // Comparing hex strings makes a differing frame readable in the failure message, and the
  // streamed index tells which frame it was.
  for (qsizetype i = 0; i < row.frames.size(); ++i) EXPECT_EQ(log.writes[i].toHex(), row.frames[i].toHex()) << i;
  EXPECT_EQ(ran.result.outcome, row.outcome);
  EXPECT_EQ(ran.result.written, row.written);
  EXPECT_EQ(ran.text, row.text);
  // A failed open has to reach the caller and the operator as the same number. The text of the box
  // is not compared here, so row.shown has no effect in this branch.
  if (row.openError != 0) {
    EXPECT_EQ(ran.result.linkError, row.openError);
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message.linkError, row.openError);
  } else {
    EXPECT_EQ(ran.result.linkError, 0);
    EXPECT_EQ(op.texts(), row.shown);
  }
  // Holds for every outcome: a command that opened the port has closed it again by the time it
  // returns.
  EXPECT_FALSE(port.isOpen());
}

// For commands that give back a bare Result. The empty text matches the default of Row::text.
Ran plain(const Result& result) { return Ran{result, {}}; }

// The lambda at the end names each test after its row, so names must be unique and keep to
// letters, digits and underscores, as GoogleTest demands. The expected frames come from the
// protocol's frame functions: the rows check which frame goes out, for whom and in what order, but
// do not pin the byte layout.
INSTANTIATE_TEST_SUITE_P(
    Commands, DeviceCommandRows,
    ::testing::Values(
        Row{.name = "DisplayFunctionToOneDevice",
            .run = [](const SendContext& c) { return plain(SendDisplayFunction(c, {TargetChoice::one(2), 13})); },
            .frames = {DisplayFunctionFrame(one(2), 13)}},
        Row{.name = "DisplayFunctionToAQueueIsOneWrite",
            .run =
                [](const SendContext& c) {
                  // A queue of two devices still costs one write here, whereas the restart row
                  // below expects a QueueBlock as a second write.
                  return plain(SendDisplayFunction(c, {TargetChoice::queueOf(QByteArray("\x01\x02", 2)), 16}));
                },
            .frames = {DisplayFunctionFrame(queue(QByteArray("\x01\x02", 2)), 16)}},
        Row{.name = "DisplayFunctionCodeOutsideEightToSeventeenSendsNothing",
            .run = [](const SendContext& c) { return plain(SendDisplayFunction(c, {TargetChoice::everybody(), 18})); },
            .outcome = Outcome::Stopped,
            .written = false},
        Row{.name = "DisplayFunctionOnAMissingPortIsALinkFailure",
            .run = [](const SendContext& c) { return plain(SendDisplayFunction(c, {TargetChoice::everybody(), 9})); },
            .outcome = Outcome::LinkFailed,
            .written = false,
            .openError = kNoSuchPort},
        Row{.name = "RestartWithTheQueueSecond",
            .run = [](const SendContext& c) { return plain(RestartDevices(c, {TargetChoice::queueOf(QByteArray("\x02\x01", 2))})); },
            .frames = {RestartFrame(queue(QByteArray("\x02\x01", 2))), QueueBlock(queue(QByteArray("\x02\x01", 2)))}},
        Row{.name = "RestartToAnEmptyQueueIsRefused",
            .run = [](const SendContext& c) { return plain(RestartDevices(c, {TargetChoice::queueOf({})})); },
            .outcome = Outcome::Stopped,
            .written = false,
            .shown = {kQueueMessage}},
        Row{.name = "DisplayItemsSavedEntry",
            .run = [](const SendContext& c) { return plain(SendDisplayItems(c, {TargetChoice::one(1), 3})); },
            .frames = {DisplayItemsFrame(one(1), true, 3)}},
        Row{.name = "DisplayItemsUnsavedEntryMasksMinusNine",
            .run = [](const SendContext& c) { return plain(SendDisplayItems(c, {TargetChoice::everybody(), 14})); },
            .frames = {DisplayItemsFrame(one(kBroadcast), false, 5)}},
        Row{.name = "DisplayItemsCancelEntrySendsNothing",
            .run = [](const SendContext& c) { return plain(SendDisplayItems(c, {TargetChoice::everybody(), 8})); },
            .outcome = Outcome::Stopped,
            .written = false},
        Row{.name = "CaptionsOffOnAMissingPortIsALinkFailure",
            .run = [](const SendContext& c) { return plain(SwitchCaptions(c, {TargetChoice::one(1), false})); },
            .outcome = Outcome::LinkFailed,
            .written = false,
            .openError = kNoSuchPort},
        Row{.name = "StatusOfADeviceThatIsThere",
            .run =
                [](const SendContext& c) {
                  const StatusReport r = ReadStatus(c, {quint8{2}, QString()});
                  // The wording of the report is not compared. Text of whatever content becomes
                  // the fixed word the row expects, and an empty text stays empty and fails the
                  // row.
                  return Ran{r.result, r.text.isEmpty() ? QString() : QStringLiteral("report")};
                },
            .frames = {StatusRequestFrame(2)},
            .text = QStringLiteral("report")},
        Row{.name = "StatusOfASilentAddressSaysSo",
            .run =
                [](const SendContext& c) {
                  // Address 9 is not on the line, so the request goes out, no answer comes, and
                  // the operator gets kNoDevice while the report text stays empty.
                  const StatusReport r = ReadStatus(c, {quint8{9}, QString()});
                  return Ran{r.result, r.text};
                },
            .frames = {StatusRequestFrame(9)},
            .outcome = Outcome::Stopped,
            .written = false,
            .shown = {kNoDevice}},
        Row{.name = "ScanSortsWhoAnswered",
            .run =
                [](const SendContext& c) {
                  // The addresses are asked as listed: 2, 7, 1. With 1 and 2 on the line, answered
                  // becomes 02 01 and silent becomes 07, so both lists keep the order of asking
                  // and are not sorted by number.
                  const ScanReport r = ScanAddresses(c, {QByteArray("\x02\x07\x01", 3)});
                  // Checked inside the lambda because Ran has no place for the two lists. A
                  // failure here still counts against this row's test.
                  EXPECT_EQ(r.answered.toHex(), QByteArray("\x02\x01", 2).toHex());
                  EXPECT_EQ(r.silent.toHex(), QByteArray("\x07", 1).toHex());
                  return Ran{r.result, r.text};
                },
            .frames = {PresenceQueryFrame(2), PresenceQueryFrame(7), PresenceQueryFrame(1)},
            .text = ScanReportText(3, QByteArray("\x02\x01", 2), QByteArray("\x07", 1))},
        Row{.name = "ScanOnAMissingPortIsALinkFailureWithoutAReport",
            .run =
                [](const SendContext& c) {
                  // A scan that could not open the port has no text at all, unlike a finished one,
                  // whose text also covers the addresses that stayed silent.
                  const ScanReport r = ScanAddresses(c, {QByteArray("\x01", 1)});
                  return Ran{r.result, r.text};
                },
            .outcome = Outcome::LinkFailed,
            .written = false,
            .openError = kNoSuchPort},
        Row{.name = "StoredSubtitleOfADeviceWithNothingStored",
            .run =
                [](const SendContext& c) {
                  // Device 1 does answer, so the outcome is Done. The expected text is the one
                  // made from a header of four zero bytes.
                  const StoredSubtitleReport r = FetchStoredSubtitle(c, {1});
                  return Ran{r.result, r.text};
                },
            .frames = {StoredSubtitleQuery(1)},
            .text = StoredSubtitleText(1, parseStoredSubtitleHeader(QByteArray(4, '\0')))},
        Row{.name = "StoredSubtitleOfASilentAddressIsTheFailureText",
            .run =
                [](const SendContext& c) {
                  // The failure comes back as the report's text and no message box is expected,
                  // where the status read of the same silent address shows one.
                  const StoredSubtitleReport r = FetchStoredSubtitle(c, {9});
                  return Ran{r.result, r.text};
                },
            .frames = {StoredSubtitleQuery(9)},
            .outcome = Outcome::Stopped,
            .text = storedSubtitleFailure(9)},
        Row{.name = "StoredSubtitleOnAMissingPortIsALinkFailure",
            .run =
                [](const SendContext& c) {
                  // The text is built the same way as for a silent address. The caller tells the
                  // two cases apart by the outcome and the link error.
                  const StoredSubtitleReport r = FetchStoredSubtitle(c, {1});
                  return Ran{r.result, r.text};
                },
            .outcome = Outcome::LinkFailed,
            .written = false,
            .text = storedSubtitleFailure(1),
            .openError = kNoSuchPort},
        Row{.name = "ServiceReadOutsideItsKindsSendsNothing",
            .run =
                [](const SendContext& c) {
                  // The kinds read in font_download_test.cpp are 0 to 4, so 5 is the first one
                  // above them. The reply is Err and no box appears.
                  const ServiceReadReport r = ServiceRead(c, {5});
                  return Ran{r.result, r.reply};
                },
            .outcome = Outcome::Stopped,
            .written = false,
            .text = QStringLiteral("Err")},
        Row{.name = "ServiceReadOnAMissingPortIsALinkFailure",
            .run =
                [](const SendContext& c) {
                  // Kind 1 is valid, so the command gets as far as the port. The reply is again
                  // Err, and the reason is found in the result alone.
                  const ServiceReadReport r = ServiceRead(c, {1});
                  return Ran{r.result, r.reply};
                },
            .outcome = Outcome::LinkFailed,
            .written = false,
            .text = QStringLiteral("Err"),
            .openError = kNoSuchPort},
        Row{.name = "BaudChangeWritesTheIndexAtTheOldRate",
            .run = [](const SendContext& c) { return plain(ChangeBaud(c, {3})); },
            .frames = {BaudChangeFrame(3)}},
        Row{.name = "BaudChangeOutsideTheListSendsNothing",
            .run = [](const SendContext& c) { return plain(ChangeBaud(c, {8})); },
            .outcome = Outcome::Stopped,
            .written = false},
        Row{.name = "BaudChangeOnAMissingPortIsALinkFailure",
            .run = [](const SendContext& c) { return plain(ChangeBaud(c, {3})); },
            .outcome = Outcome::LinkFailed,
            .written = false,
            .openError = kNoSuchPort},
        Row{.name = "AddressWriteAfterTheSingleDeviceQuestion",
            .run = [](const SendContext& c) { return plain(WriteAddress(c, {5})); },
            .frames = {AddressWriteFrame(5)},
            .shown = {QStringLiteral("向设备写入地址码时不能有多台设备连接\r\n\r\n确认只有单台设备连接吗？")}},
        Row{.name = "AddressWriteAbove62SendsNothingAndAsksNothing",
            .run = [](const SendContext& c) { return plain(WriteAddress(c, {63})); },
            .outcome = Outcome::Stopped,
            .written = false}),
    [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

using DeviceCommandRuns = OnSimulatedLine;

// The rate change moves the link to the new rate once the frame left; a failed one leaves it.
TEST_F(DeviceCommandRuns, TheBaudChangeMovesTheLinkOnlyWhenTheFrameWentOut) {
  // A starting rate that differs from the one expected below, so that 9600 can only come from the
  // change.
  line.setBaudRate(115200);
  ASSERT_TRUE(ChangeBaud(ctx, {3}).sent());
  // Index 3 selects 9600.
  EXPECT_EQ(port.baudRate(), 9600);
  // Success is told by a notice and not by a message box, which is why the table's row for index 3
  // lists no box.
  EXPECT_EQ(op.noticeTexts(), QStringList{QStringLiteral("操作完成")});
  port.openError = kNoSuchPort;
  // Index 0 instead of 3 again, so that a rate moved in spite of the failure would show in the
  // next check.
  EXPECT_EQ(ChangeBaud(ctx, {0}).outcome, Outcome::LinkFailed);
  EXPECT_EQ(port.baudRate(), 9600);
}

// The identity read hands each channel's findings to the caller before the next channel goes
// out, and shows the lines of all channels as one box.
TEST_F(DeviceCommandRuns, TheIdentityReadReportsEachChannelAsItGoes) {
  // The read asks the operator first, and a No ends it before anything is sent.
  op.answers = {Answer::Yes};
  QList<int> seenBeforeWrites;  // the number of writes when each channel was handed over
  // The callback runs while ReadChannels is still at work, so the size of the log at that moment
  // tells how many writes were already out.
  const ChannelIdentityReport report = ReadChannels(ctx, {{0, 1}}, [&](const ChannelIdentity&) {
    seenBeforeWrites.append(static_cast<int>(log.writes.size()));
  });
  ASSERT_EQ(report.channels.size(), 2);
  ASSERT_EQ(seenBeforeWrites.size(), 2);
  // The count has to grow between the two calls. If both channels were handed over at the end, the
  // two numbers would be equal.
  EXPECT_LT(seenBeforeWrites[0], seenBeforeWrites[1]);
  EXPECT_EQ(report.result.outcome, Outcome::Done);
  QString lines;
  for (const ChannelIdentity& c : report.channels) lines += channelLine(c.channel, c.text);
  EXPECT_EQ(report.text, lines);
  // The last box is taken, because the question to the operator comes before it.
  EXPECT_EQ(op.texts().last(), report.text);
}

TEST_F(DeviceCommandRuns, TheIdentityReadOnAMissingPortStopsAtTheFirstChannel) {
  op.answers = {Answer::Yes};
  port.openError = kNoSuchPort;
  int handed = 0;
  // Four channels are asked for, but the first failed open ends the read. Channel 0 is still
  // handed over, marked with portFailed, and channels 1 to 3 are not tried.
  const ChannelIdentityReport report = ReadChannels(ctx, {{0, 1, 2, 3}}, [&](const ChannelIdentity& c) {
    ++handed;
    EXPECT_TRUE(c.portFailed);
    EXPECT_FALSE(c.found());
  });
  EXPECT_EQ(handed, 1);
  EXPECT_EQ(report.result.outcome, Outcome::LinkFailed);
  EXPECT_EQ(report.result.linkError, kNoSuchPort);
  // The text stays empty even though one channel was handed to the callback.
  EXPECT_TRUE(report.text.isEmpty());
  EXPECT_TRUE(log.writes.isEmpty());
}

TEST_F(DeviceCommandRuns, AnIdentityRequestOutsideTheFourChannelsAsksAndSendsNothing) {
  // No channel, one valid channel with one too high, and one below zero. The list {0, 4} shows
  // that the whole list is checked first, since channel 0 alone would have been read.
  for (const QList<int>& channels : {QList<int>{}, QList<int>{0, 4}, QList<int>{-1}}) {
    const ChannelIdentityReport report = ReadChannels(ctx, {channels}, [](const ChannelIdentity&) { ADD_FAILURE(); });
    // The sizes 0, 2 and 1 differ, so the streamed number tells which list failed.
    EXPECT_EQ(report.result.outcome, Outcome::Stopped) << channels.size();
  }
  const ChannelIdentity single = IdentifyChannel(ctx, 4);
  EXPECT_TRUE(single.text.isEmpty());
  EXPECT_FALSE(single.found());
  // Looked at after all four calls, so it covers the question to the operator as well as error
  // boxes.
  EXPECT_TRUE(op.messages.isEmpty());
  EXPECT_TRUE(log.writes.isEmpty());
}

TEST_F(DeviceCommandRuns, NoToTheIdentityQuestionSendsNothing) {
  op.answers = {Answer::No};
  // Channel 0 is a valid request, so the operator's No is all that stops it.
  const ChannelIdentityReport report = ReadChannels(ctx, {{0}}, [](const ChannelIdentity&) { ADD_FAILURE(); });
  EXPECT_EQ(report.result.outcome, Outcome::Stopped);
  EXPECT_TRUE(log.writes.isEmpty());
}

// The factory options tell the caller the chosen rate after the eight writes and before the
// clear frame, and not at all when the port fails.
TEST_F(DeviceCommandRuns, TheFactoryOptionsTellTheCallerTheRateBetweenTheirWrites) {
  op.answers = {Answer::Yes};
  QList<int> told;
  // No count can be -1, so a callback that was not called is not mistaken for one that came before
  // the first write.
  qsizetype writesWhenTold = -1;
  const FactoryResult result = ApplyFactory(ctx, FactoryOptions{true, true, 4}, [&](int index) {
    told.append(index);
    writesWhenTold = log.writes.size();
  });
  EXPECT_EQ(result, FactoryResult::Applied);
  EXPECT_EQ(told, QList<int>{4});
  EXPECT_EQ(writesWhenTold, 8);
  // Eight equal rate frames and one clear frame. The count is asserted first because the lines
  // below read up to index 8.
  ASSERT_EQ(log.writes.size(), 9);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(log.writes[i].toHex(), BaudChangeFrame(4).toHex()) << i;
  EXPECT_EQ(log.writes[8].toHex(), FactoryClearFrame().toHex());
  EXPECT_EQ(port.baudRate(), baudRateOf(4));
}

TEST_F(DeviceCommandRuns, TheFactoryOptionsOnAMissingPortAreALinkFailure) {
  // Queued so that the command gets past the question and reaches the port.
  op.answers = {Answer::Yes};
  port.openError = kNoSuchPort;
  const FactoryResult result =
      ApplyFactory(ctx, FactoryOptions{false, true, 4}, [](int) { ADD_FAILURE() << "no rate was changed"; });
  EXPECT_EQ(result, FactoryResult::LinkFailed);
  EXPECT_TRUE(log.writes.isEmpty());
}

}  // namespace

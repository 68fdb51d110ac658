// Schedule content sent through the station's operations to virtual caption machines: what the
// devices received (as they log it) and what the schedule is told, one row per kind of content.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "lines/simulated_line.h"
#include "runner/operation_executor.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;
using schedule::Content;
using schedule::ContentKind;
using schedule::RunResult;
using schedule::Target;
using schedule::TargetKind;

namespace {

// One row of the table below. The rows use designated initialisers, which C++ accepts only in
// declaration order, so a new field has to be named in its proper place there. A row that leaves
// out verify, sent or failed expects an unchecked send that succeeds with nobody silent.
struct ExecutorRow {
  const char* name;
  Content content;
  Target target;
  bool verify = false;
  // The start of each line the devices logged, in order.
  QStringList logged;
  bool sent = true;
  // Addresses expected not to answer. They stand beside sent, not against it: the verified queue
  // row is sent and still reports 7.
  QList<int> failed{};
};

// Sets kind and text only and leaves the other fields at their defaults; the helpers further down
// start from this and fill in what their kind needs.
Content content(ContentKind kind, QString text = {}) {
  Content c;
  c.kind = kind;
  c.text = std::move(text);
  return c;
}

// The single address is a plain 0 here, since the queue list carries the receivers. Its order
// shows in the log: {1, 2, 7} is logged as queue [1,2,7], in one frame to 255.
Target queueOf(QList<int> q) { return Target{TargetKind::Queue, 0, std::move(q)}; }

// Member order matters: link is built from line, clock and op, and executor from link, op and the
// directory, so each must come after what it uses. GoogleTest makes a new fixture for every row,
// so each log starts empty.
struct OperationExecutorTest : ::testing::TestWithParam<ExecutorRow> {
  QTemporaryDir dir;
  VirtualClock clock;
  // Only 1 and 2 exist on this line, which is why 7 in the queue row and 5 in the presence row end
  // up in failed.
  SimulatedLine line{{1, 2}, clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  OperationExecutor executor{SendContext{link, op, dir.path()}};
};

TEST_P(OperationExecutorTest, SendsTheContentAndReportsWhatHappened) {
  const ExecutorRow& row = GetParam();
  const RunResult r = executor.run(row.content, row.target, row.verify);
  EXPECT_EQ(r.sent, row.sent) << r.message.toStdString();
  EXPECT_EQ(r.failedAddresses, row.failed);
  // A silent device is no link error: this stays 0 in the rows with failed addresses too.
  EXPECT_EQ(r.linkError, 0);
  const QStringList& log = line.line().log();
  // Has to stop the test on a mismatch, because the loop indexes row.logged by the log's length.
  // It also catches an extra frame that no prefix would show.
  ASSERT_EQ(log.size(), row.logged.size()) << log.join(QLatin1Char('\n')).toStdString();
  // Only prefixes are compared, so a row chooses how much it pins down: the auto-close row omits
  // the seconds, and the presence row's bare "0x" checks little more than that three frames went
  // out.
  for (qsizetype i = 0; i < log.size(); ++i)
    EXPECT_TRUE(log[i].startsWith(row.logged[i])) << log[i].toStdString() << "\n  expected: " << row.logged[i].toStdString();
  // The executor must leave the port closed after each run, including runs where an address
  // failed.
  EXPECT_FALSE(line.isOpen());
}

Content qr() {
  Content c = content(ContentKind::QrCode, QStringLiteral("欢迎光临"));
  c.qrData = QStringLiteral("https://example.org/");
  return c;
}

// The kind is Close itself; closes names the kind of content to take down, and the target says
// where.
Content closing(ContentKind kind) {
  Content c = content(ContentKind::Close);
  c.closes = kind;
  return c;
}

// The addresses to ask travel in the content, so the presence row leaves its target at the
// default.
Content presence(QList<int> addresses) {
  Content c = content(ContentKind::PresenceCheck);
  c.addresses = std::move(addresses);
  return c;
}

// Works on its own copy and leaves closeAt unset, so only the duration is given. The devices'
// close then appears as a second frame, 0x24, after the text.
Content withClose(Content c, int seconds) {
  c.closeAfterSeconds = seconds;
  return c;
}

// The name of each row becomes part of the test's name, so it must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, OperationExecutorTest,
    ::testing::Values(
        ExecutorRow{.name = "ScrollToAQueueVerified",
                    .content = content(ContentKind::ScrollReplace, QStringLiteral("早餐 7:00-9:30")),
                    .target = queueOf({1, 2, 7}),
                    .verify = true,
                    .logged = {QStringLiteral("0x22 scroll to 255 queue [1,2,7] replace big: 早餐 7:00-9:30"),
                               QStringLiteral("0xD2 delivery query to 1"), QStringLiteral("0xD2 delivery query to 2"),
                               QStringLiteral("0xD2 delivery query to 7")},
                    .failed = {7}},
        ExecutorRow{.name = "AppendWithTheDevicesOwnClose",
                    .content = withClose(content(ContentKind::ScrollAppend, QStringLiteral("探视时间")), 3600),
                    .target = Target{},
                    .logged = {QStringLiteral("0x22 scroll to 255 append big: 探视时间"),
                               QStringLiteral("0x24 auto-close to 255")}},
        ExecutorRow{.name = "StaticTextToOneAddress",
                    .content = content(ContentKind::StaticText, QStringLiteral("会议室")),
                    .target = Target{TargetKind::Address, 2, {}},
                    .logged = {QStringLiteral("0x23 static to 2 big spacing 5 x 0 y 0 brightness 0 background 6: 会议室")}},
        ExecutorRow{.name = "TextAsPicture",
                    .content = content(ContentKind::TextPicture, QStringLiteral("节日快乐")),
                    .target = Target{},
                    .logged = {QStringLiteral("0x88 picture to 255")}},
        ExecutorRow{.name = "QrCodeWithCaption",
                    .content = qr(),
                    .target = Target{},
                    .logged = {QStringLiteral("0x89 qr code to 255 96x128 at 720,470 style 0x87 every 0 s for 20 s"),
                               QStringLiteral("0x15 restart to 255")}},
        ExecutorRow{.name = "CaptionsOff",
                    .content = content(ContentKind::CaptionsOff),
                    .target = Target{},
                    .logged = {QStringLiteral("0x19 captions off to 255")}},
        ExecutorRow{.name = "PresenceCheckNamesTheSilent",
                    .content = presence({1, 5, 2}),
                    .target = Target{},
                    .logged = {QStringLiteral("0x"), QStringLiteral("0x"), QStringLiteral("0x")},
                    .failed = {5}},
        ExecutorRow{.name = "CloseOfAScrollingWindow",
                    .content = closing(ContentKind::ScrollReplace),
                    .target = queueOf({1, 2}),
                    .logged = {QStringLiteral("0x24 auto-close to 255 queue [1,2]")}}),
    [](const ::testing::TestParamInfo<ExecutorRow>& row) { return std::string(row.param.name); });

TEST(OperationExecutorFailures, AMissingPictureFileIsRefusedAndNothingIsSent) {
  QTemporaryDir dir;
  VirtualClock clock;
  SimulatedLine line{{1}, clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  OperationExecutor executor{SendContext{link, op, dir.path()}};
  Content c = content(ContentKind::PictureFile);
  // The directory is new and empty, so this path cannot exist.
  c.file = dir.filePath(QStringLiteral("no-such-picture.bmp"));
  const RunResult r = executor.run(c, Target{}, false);
  EXPECT_FALSE(r.sent);
  EXPECT_TRUE(line.line().log().isEmpty());
}

TEST(OperationExecutorFailures, APortThatWillNotOpenIsALinkErrorValue) {
  QTemporaryDir dir;
  VirtualClock clock;
  MemoryLine line{clock};
  line.openError = 8002;
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  OperationExecutor executor{SendContext{link, op, dir.path()}};
  const RunResult r = executor.run(content(ContentKind::ScrollReplace, QStringLiteral("x")), Target{}, false);
  EXPECT_FALSE(r.sent);
  EXPECT_EQ(r.linkError, 8002);
  // The run log gives the reason in words beside the number.
  EXPECT_EQ(r.message, QStringLiteral("该串口不存在！"));
  EXPECT_TRUE(line.written().isEmpty());
}

// The devices' close is counted to the planned end at the moment the auto-close frame goes out:
// the verification before it takes time, and the frame carries the seconds left then.
TEST(OperationExecutorClose, TheCloseCarriesTheSecondsLeftWhenItIsSent) {
  const struct {
    const char* what;
    ContentKind kind;
    bool verify;
  } rows[] = {
      {"scroll, verified", ContentKind::ScrollReplace, true},
      {"static text, verified", ContentKind::StaticText, true},
      {"scroll", ContentKind::ScrollReplace, false},
  };
  for (const auto& row : rows) {
    QTemporaryDir dir;
    VirtualClock clock;
    SimulatedLine line{{1, 2}, clock};
    RecordingOperator op{&clock};
    DeviceLink link{line, clock, op};
    // Wall-clock time in ms when the virtual clock reads 0. It is a whole number of seconds, so
    // base / 1000 below loses nothing.
    const qint64 base = 1765000000000;
    OperationExecutor executor{SendContext{link, op, dir.path()}, [&] { return base + clock.nowMs(); }};
    Content c = content(row.kind, QStringLiteral("早餐"));
    c.closeAfterSeconds = 60;
    // With the duration alone, a check of 2 s would put the close at 62 s, outside the range
    // tested below.
    c.closeAt = base / 1000 + 60;  // the planned end, a minute after the start of the send
    const RunResult r = executor.run(c, queueOf({1, 2, 7}), row.verify);  // 7 is silent: a timeout
    ASSERT_TRUE(r.sent) << row.what;
    const sim::DeviceState& d = line.line().device(1)->state();
    // Scrolling and static text have separate close times, so the row's kind decides which one to
    // read.
    const qint64 closeAtMs = row.kind == ContentKind::ScrollReplace ? d.scrollCloseAtMs : d.staticCloseAtMs;
    ASSERT_GE(closeAtMs, 0) << row.what;
    // Never before the planned end, and within the second the devices count in.
    EXPECT_GE(closeAtMs, 60000) << row.what;
    // Seconds left must be rounded up: if the close goes out at 2.3 s, 57.7 s remain, and 58
    // closes at 60.3 s, while 57 would close at 59.3 s, too early.
    EXPECT_LT(closeAtMs, 61000) << row.what;
    if (row.verify) {
      // Not asked of the unverified row: a send shorter than a second still rounds up to 60.
      EXPECT_LT(d.autoCloseSeconds, 60) << row.what;  // the check took its time first
    }
  }
}

TEST(TargetChoiceOf, MapsEachScheduleTarget) {
  EXPECT_EQ(targetChoiceOf(Target{}), TargetChoice::everybody());
  EXPECT_EQ(targetChoiceOf(Target{TargetKind::Address, 12, {}}), TargetChoice::one(quint8{12}));
  // 300 does not fit the one-byte address and becomes no address, not 44, its value modulo 256.
  EXPECT_EQ(targetChoiceOf(Target{TargetKind::Address, 300, {}}), TargetChoice::one(std::nullopt));
  // 999 is dropped from the queue, and the others keep their order as one byte each.
  EXPECT_EQ(targetChoiceOf(queueOf({3, 999, 12})), TargetChoice::queueOf(QByteArray("\x03\x0C", 2)));
}

}  // namespace

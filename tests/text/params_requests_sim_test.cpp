// The parameter sends from requests alone, with no settings model: scroll parameters (0x20) and
// picture parameter changes (0x8B) on the built-in simulated line. Each row checks the frames on
// the line, what the virtual devices took, the notices and messages, and the Result, including
// a link that fails as a value.
#include <gtest/gtest.h>

#include "lines/simulated_line.h"
#include "link/device_link.h"
#include "picture/picture_params_send.h"
#include "protocol/bytes.h"
#include "text/scroll_params.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

// Every write the link made, as upper-case hex.
class WriteRecorder final : public LineTap {
 public:
  void record(const LineEvent& event) override {
    // Opens, closes and other events are left out, so a row can compare its list with the frames
    // alone.
    if (event.kind == LineEvent::Kind::Write) writes.append(HexReply(event.bytes));
  }
  QStringList writes;
};

// How the line misbehaves in a row. The tap keeps a cut write's whole frame (with the count the
// port took beside it); the devices hear only the bytes before the cut.
enum class LineFault { None, OpenRefused, CutAfter6Bytes };

// One simulated line with devices 1, 2 and 3, in virtual time. The members are built in order,
// each from those above it: the line needs the clock, the link needs line, clock and operator, and
// the context needs link and operator.
struct SimLineFixture {
  VirtualClock clock;
  RecordingOperator op{&clock};
  SimulatedLine line{QList<int>{1, 2, 3}, clock};
  DeviceLink link{line, clock, op};
  WriteRecorder tap;
  SendContext ctx{link, op, QString()};

  // The fault is set before a request runs, so it meets the request's first open or write.
  explicit SimLineFixture(LineFault fault) {
    link.setTap(&tap);
    if (fault == LineFault::OpenRefused) line.memoryLine().openError = 8002;
    // Six bytes let the 5-byte scroll frame through and break the 14-byte block after it; the
    // 12-byte picture frame breaks at once.
    if (fault == LineFault::CutAfter6Bytes) line.memoryLine().cutAfterBytes = 6;
  }
  // The looked-up device is dereferenced unchecked, so only addresses 1, 2 and 3 may be asked for.
  const sim::DeviceState& device(quint8 address) const { return line.line().device(address)->state(); }
};

// The panel's initial values: count index 24, position 85, brightness 2, bar effect 3, bar 25
// above and 12 below, speed 11, offset index 1, external video, switch index 7, saved, 30 s.
ScrollParams initialParams() {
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
  p.pauseSeconds = 30;
  return p;
}

// Values at the ends of their ranges, such as position 590, offset 63 and switch index 18, against
// zeros for count, bar effect and lower bar. The pause of 60000 needs all 16 bits unsigned, and
// save is off.
ScrollParams otherParams() {
  ScrollParams p;
  p.scrollCount = 0;
  p.verticalPosition = 590;
  p.brightness = 4;
  p.barEffect = 0;
  p.barAbove = 45;
  p.barBelow = 0;
  p.speed = 15;
  p.horizontalOffset = 63;
  p.videoSource = 7;
  p.noVideoSwitch = 18;
  p.save = false;
  p.pauseSeconds = 60000;
  return p;
}

const QString kQueueMessage = QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！");

// What one row must leave behind. A device that misses the delivery check shows up twice, in
// `message` as the box text and in `failures` as part of the Result, so such a row fills both. A
// link failure leaves `message` empty and gives only `linkError`.
struct Expected {
  Outcome outcome;
  QStringList writes;
  QStringList notices;   // shown notice texts, in order
  QString message;       // the one message box's text; empty: none
  QString failures;      // the delivery check's list
  int linkError = 0;
  bool resolved = true;  // the result carries the target
};

// An empty `receivers` list is a check too: then none of the three devices may have taken
// parameters.
struct ScrollRow {
  const char* name;
  Delivery delivery;
  ScrollParams params;
  LineFault fault;
  Expected expected;
  QList<quint8> receivers;  // devices that must hold `params` afterwards
};

class ScrollParamsOnSimLine : public ::testing::TestWithParam<ScrollRow> {};

// Shared by both parameterized tests. A failed ASSERT leaves only this function, so the caller
// still goes on to look at the devices.
void checkResult(const SimLineFixture& f, const Result& result, const Expected& e) {
  EXPECT_EQ(result.outcome, e.outcome);
  EXPECT_EQ(f.tap.writes, e.writes);
  EXPECT_EQ(f.op.noticeTexts(), e.notices);
  // This has to be tested first: link-failure rows have an empty `message`, and the next branch
  // would then demand that no box was shown.
  if (e.linkError != 0) {
    // The link's own warning box, which carries the error number, then nothing else.
    ASSERT_EQ(f.op.messages.size(), 1);
    EXPECT_EQ(f.op.messages[0].message.title, QStringLiteral("警告！"));
    EXPECT_EQ(f.op.messages[0].message.linkError, e.linkError);
  } else if (e.message.isEmpty()) {
    EXPECT_TRUE(f.op.messages.isEmpty());
  } else {
    ASSERT_EQ(f.op.messages.size(), 1);
    EXPECT_EQ(f.op.messages[0].message.text, e.message);
    EXPECT_EQ(f.op.messages[0].message.linkError, 0);
  }
  EXPECT_EQ(result.failures, e.failures);
  EXPECT_EQ(result.linkError, e.linkError);
  EXPECT_EQ(result.target.has_value(), e.resolved);
  // Only a refused request is required to repeat its box text in the Result; for a delivery list
  // the text is in `failures`.
  if (e.outcome == Outcome::Stopped) {
    EXPECT_EQ(result.message, e.message);
  }
  // The port must be closed after every outcome, also after a failed open or a broken write.
  EXPECT_FALSE(f.line.isOpen());
}

TEST_P(ScrollParamsOnSimLine, FramesDevicesAndResult) {
  const ScrollRow& row = GetParam();
  SimLineFixture f(row.fault);
  const Result result = SendScrollParams(f.ctx, ScrollParamsRequest{row.delivery, row.params});
  checkResult(f, result, row.expected);
  for (const quint8 address : row.receivers) {
    SCOPED_TRACE(address);
    const sim::DeviceState& d = f.device(address);
    // Stops here if the device took nothing, so that untouched defaults are not compared. The
    // fields not compared below are covered by the hex block in the row.
    ASSERT_TRUE(d.scrollParamsSet);
    EXPECT_EQ(d.scrollParams.scrollCount, row.params.scrollCount);
    EXPECT_EQ(d.scrollParams.verticalPosition, row.params.verticalPosition);
    EXPECT_EQ(d.scrollParams.speed, row.params.speed);
    EXPECT_EQ(d.scrollParams.pauseSeconds, row.params.pauseSeconds);
    EXPECT_EQ(d.scrollParams.save, row.params.save);
  }
  if (row.receivers.isEmpty()) {
    for (const int address : {1, 2, 3}) EXPECT_FALSE(f.device(static_cast<quint8>(address)).scrollParamsSet) << address;
  }
}

// The 14 bytes for initialParams(). Count index 24 travels as 1A (26), position 85 as 0055, offset
// index 1 as 04, and the pause of 30 as 001E. The closing 35 is the XOR of the 13 bytes before it,
// so changing any one value changes the last byte as well.
const QString kInitialBlock = QStringLiteral("1A00550203190C0B04700F001E35");

// A broadcast goes to FF and gets no D2 query, even when verification is asked for. One address
// stands in the frame itself, while a queue keeps FF and appends its addresses. Each addressed
// device is then queried with D2: device 7 does not exist on this line, so it alone is listed as
// "7, ". The lambda turns `name` into the test name, so names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScrollParamsOnSimLine,
    ::testing::Values(
        ScrollRow{"BroadcastNotVerified", {TargetChoice::everybody(), false}, initialParams(), LineFault::None,
                  {Outcome::Done, {QStringLiteral("5A5BFF2000"), kInitialBlock}, {QStringLiteral("设置完成！")}, QString(), QString(), 0, true},
                  {1, 2, 3}},
        ScrollRow{"BroadcastIsNeverVerified", {TargetChoice::everybody(), true}, initialParams(), LineFault::None,
                  {Outcome::Done, {QStringLiteral("5A5BFF2000"), kInitialBlock}, {QStringLiteral("设置完成！")}, QString(), QString(), 0, true},
                  {1, 2, 3}},
        ScrollRow{"OneAddressVerified", {TargetChoice::one(quint8{2}), true}, otherParams(), LineFault::None,
                  {Outcome::Done, {QStringLiteral("5A5B022000"), QStringLiteral("02024E04002D000FFC2724EA601D"),
                                   QStringLiteral("5A5B02D2")},
                   {QStringLiteral("设置完成！")}, QString(), QString(), 0, true},
                  {2}},
        ScrollRow{"AQueueWithAnAbsentDeviceListsIt",
                  {TargetChoice::queueOf(QByteArray("\x01\x07", 2)), true}, initialParams(), LineFault::None,
                  {Outcome::Done,
                   {QStringLiteral("5A5BFF20020107"), kInitialBlock, QStringLiteral("5A5B01D2"), QStringLiteral("5A5B07D2")},
                   {QStringLiteral("设置完成！")}, QStringLiteral("7, "), QStringLiteral("7, "), 0, true},
                  {1}},
        ScrollRow{"AnEmptyQueueIsRefusedBeforeTheLine", {TargetChoice::queueOf(QByteArray()), true}, initialParams(),
                  LineFault::None, {Outcome::Stopped, {}, {}, kQueueMessage, QString(), 0, false}, {}},
        ScrollRow{"APortThatCannotOpenIsAValue", {TargetChoice::everybody(), false}, initialParams(),
                  LineFault::OpenRefused, {Outcome::LinkFailed, {}, {}, QString(), QString(), 8002, true}, {}},
        ScrollRow{"APortThatBreaksInTheBlockIsAValue", {TargetChoice::everybody(), false}, initialParams(),
                  LineFault::CutAfter6Bytes, {Outcome::LinkFailed, {QStringLiteral("5A5BFF2000"), kInitialBlock}, {},
                                               QString(), QString(), 8101, true}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

// The picture counterpart of ScrollRow; the request carries its target itself, so there is no
// separate delivery.
struct PictureRow {
  const char* name;
  PictureParamsRequest request;
  LineFault fault;
  Expected expected;
  QList<quint8> receivers;  // devices that must hold the change afterwards
};

class PictureParamsOnSimLine : public ::testing::TestWithParam<PictureRow> {};

TEST_P(PictureParamsOnSimLine, FramesDevicesAndResult) {
  const PictureRow& row = GetParam();
  SimLineFixture f(row.fault);
  const Result result = MovePicture(f.ctx, row.request);
  checkResult(f, result, row.expected);
  for (const quint8 address : row.receivers) {
    SCOPED_TRACE(address);
    const sim::PictureParamChange& c = f.device(address).pictureParams;
    // Exactly one change: a frame sent twice would leave the same values but a count of 2.
    EXPECT_EQ(c.count, 1);
    EXPECT_EQ(c.x, row.request.x);
    EXPECT_EQ(c.y, row.request.y);
    EXPECT_EQ(c.style, row.request.style);
    EXPECT_EQ(c.store, static_cast<quint8>(row.request.store));
  }
  if (row.receivers.isEmpty()) {
    for (const int address : {1, 2, 3}) EXPECT_EQ(f.device(static_cast<quint8>(address)).pictureParams.count, 0) << address;
  }
}

// In the first row x = 1 is 0001, y = 470 is 01D6 and StyleByte(1, 6) is 26; StyleByte(4, 7) gives
// 87. The queue's addresses go out as a second write, 0103, and the frame before it ends in 02 for
// two addresses, where the other rows end in 00. When the port cannot open, the result here
// carries no target, unlike the scroll send, whose result already has one.
INSTANTIATE_TEST_SUITE_P(
    Rows, PictureParamsOnSimLine,
    ::testing::Values(
        PictureRow{"TemporaryPictureAtOneAddress",
                   {TargetChoice::one(quint8{2}), 1, 470, StyleByte(1, 6), StoreKind::Temporary}, LineFault::None,
                   {Outcome::Done, {QStringLiteral("5A5B028B000101D626010100")}, {QStringLiteral("操作完成")}, QString(), QString(), 0, true}, {2}},
        PictureRow{"LogoEverywhere", {TargetChoice::everybody(), 720, 470, StyleByte(4, 7), StoreKind::LogoOrQr},
                   LineFault::None, {Outcome::Done, {QStringLiteral("5A5BFF8B02D001D687000100")}, {QStringLiteral("操作完成")}, QString(), QString(), 0, true},
                   {1, 2, 3}},
        PictureRow{"PowerOnPictureToAQueue",
                   {TargetChoice::queueOf(QByteArray("\x01\x03", 2)), 1, 470, StyleByte(1, 6), StoreKind::PowerOn},
                   LineFault::None,
                   {Outcome::Done, {QStringLiteral("5A5BFF8B000101D626020102"), QStringLiteral("0103")},
                    {QStringLiteral("操作完成")}, QString(), QString(), 0, true},
                   {1, 3}},
        PictureRow{"AnEmptyQueueIsRefusedBeforeTheLine",
                   {TargetChoice::queueOf(QByteArray()), 1, 470, StyleByte(1, 6), StoreKind::Temporary}, LineFault::None,
                   {Outcome::Stopped, {}, {}, kQueueMessage, QString(), 0, false}, {}},
        PictureRow{"APortThatCannotOpenIsAValue",
                   {TargetChoice::everybody(), 1, 470, StyleByte(1, 6), StoreKind::Temporary}, LineFault::OpenRefused,
                   {Outcome::LinkFailed, {}, {}, QString(), QString(), 8002, false}, {}},
        PictureRow{"APortThatBreaksInTheFrameIsAValue",
                   {TargetChoice::everybody(), 1, 470, StyleByte(1, 6), StoreKind::Temporary}, LineFault::CutAfter6Bytes,
                   {Outcome::LinkFailed, {QStringLiteral("5A5BFF8B000101D626010100")}, {}, QString(), QString(), 8101, true}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace

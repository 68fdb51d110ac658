// Captions off and on, and the scan, run from requests alone: no window settings behind them.
// The bytes on the line and the result the caller gets back, row by row.
#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "device/control.h"
#include "device/font_download.h"
#include "device/readback.h"
#include "link/memory_line.h"
#include "protocol/frames.h"
#include "protocol/replies.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

// Both the caption switch and the scan refuse an empty address list with this text.
const QString kQueueMessage = QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！");

// Everything here runs on a bare line in memory, where nothing answers unless onWrite delivers
// something. The members refer to those declared above them, so their order matters.
struct DeviceRequestTest : ::testing::Test {
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  SendContext ctx{link, op, QString()};
  // The answer byte of each address to the presence query; an address not listed is silent.
  QMap<int, char> present;

  // Plays the devices for the scan: a write that is a presence query for an address listed in
  // present gets that address's byte back 3 ms later. Other writes stay unanswered.
  DeviceRequestTest() {
    line.onWrite = [this](const QByteArray& bytes, qint64 atMs) {
      // The address is taken from byte 2 of the write itself. The size check guards that read for
      // short writes; those then differ from a whole query frame, and && skips the later reads of
      // byte 2.
      if (bytes == PresenceQueryFrame(static_cast<quint8>(bytes.size() > 2 ? bytes[2] : 0)) &&
          present.contains(static_cast<quint8>(bytes[2])))
        line.deliver(QByteArray(1, present[static_cast<quint8>(bytes[2])]), atMs + 3);
    };
  }
};

// The expected bytes are written out as hex and not built by a frame function, so these rows pin
// the layout of the switch frame.
struct SwitchRow {
  const char* name;
  CaptionSwitchRequest request{};
  int openError = 0;
  Outcome outcome = Outcome::Done;
  QByteArray written{};
  // The flag in the result, kept apart from the bytes found on the line, so a row checks that the
  // two agree.
  bool frameWritten = false;
  int linkError = 0;
  // Also empty for a missing port: the result then carries the number in linkError and no text.
  QString message{};
};

class CaptionSwitch : public DeviceRequestTest, public ::testing::WithParamInterface<SwitchRow> {};

TEST_P(CaptionSwitch, WritesTheSwitchAndReturnsWhatHappened) {
  const SwitchRow& row = GetParam();
  line.openError = row.openError;
  const Result result = SwitchCaptions(ctx, row.request);
  EXPECT_EQ(result.outcome, row.outcome);
  EXPECT_EQ(line.written().toHex(), row.written.toHex());
  EXPECT_EQ(result.written, row.frameWritten);
  EXPECT_EQ(result.linkError, row.linkError);
  EXPECT_EQ(result.message, row.message);
  // Without an expected text the boxes are not looked at, so the missing port row checks the
  // result alone. The scan test for a missing port below covers the box.
  if (!row.message.isEmpty()) {
    EXPECT_EQ(op.texts(), QStringList{row.message});
  }
  EXPECT_FALSE(line.isOpen());
}

// The two frames differ as their requests do: after 5A5BFF19 comes 00 for off or 01 for on, then
// the number of queued addresses and the addresses themselves. Everybody gives 00 00, and the
// queue of 3 and 12 gives 01 02 03 0C.
INSTANTIATE_TEST_SUITE_P(
    Rows, CaptionSwitch,
    ::testing::Values(
        SwitchRow{.name = "OffForEverybody",
                  .request = {TargetChoice::everybody(), false},
                  .written = QByteArray::fromHex("5A5BFF190000"),
                  .frameWritten = true},
        SwitchRow{.name = "OnAgainForAQueue",
                  .request = {TargetChoice::queueOf(QByteArray("\x03\x0C", 2)), true},
                  .written = QByteArray::fromHex("5A5BFF190102030C"),
                  .frameWritten = true},
        SwitchRow{.name = "MissingPortIsALinkFailureValue",
                  .request = {TargetChoice::one(7), false},
                  .openError = 8002,
                  .outcome = Outcome::LinkFailed,
                  .linkError = 8002},
        SwitchRow{.name = "EmptyQueueIsRefused",
                  .request = {TargetChoice::queueOf({}), true},
                  .outcome = Outcome::Stopped,
                  .message = kQueueMessage}),
    [](const ::testing::TestParamInfo<SwitchRow>& p) { return std::string(p.param.name); });

using ScanRequestTest = DeviceRequestTest;

TEST_F(ScanRequestTest, AsksEachAddressAndSortsTheAnswers) {
  // Address 2 answers with its own number, address 9 answers with 7, and address 1 is not listed
  // and stays silent.
  present[2] = '\x02';
  present[9] = '\x07';  // another address answered: not this device
  const ScanReport scan = ScanAddresses(ctx, ScanRequest{QByteArray("\x01\x02\x09", 3)});
  EXPECT_EQ(scan.result.outcome, Outcome::Done);
  // One query for each address in list order. The silence of address 1 does not end the scan.
  EXPECT_EQ(line.written().toHex(), (PresenceQueryFrame(1) + PresenceQueryFrame(2) + PresenceQueryFrame(9)).toHex());
  EXPECT_EQ(scan.answered.toHex(), QByteArray("\x02", 1).toHex());
  // An answer counts only when it repeats the address asked, so 9 lands among the silent ones
  // together with 1.
  EXPECT_EQ(scan.silent.toHex(), QByteArray("\x01\x09", 2).toHex());
  // The 3 is the number of addresses asked: one answered and two silent.
  EXPECT_EQ(scan.text, ScanReportText(3, scan.answered, scan.silent));
  EXPECT_TRUE(op.messages.isEmpty());
  // How far it is, after each address.
  EXPECT_EQ(op.progressTexts,
            (QStringList{QStringLiteral("已扫描 1/3 个地址"), QStringLiteral("已扫描 2/3 个地址"),
                         QStringLiteral("已扫描 3/3 个地址")}));
}

TEST_F(ScanRequestTest, AMissingPortIsALinkFailureValueWithoutAReport) {
  line.openError = 8002;
  const ScanReport scan = ScanAddresses(ctx, ScanRequest{QByteArray("\x01", 1)});
  EXPECT_EQ(scan.result.outcome, Outcome::LinkFailed);
  EXPECT_EQ(scan.result.linkError, 8002);
  EXPECT_TRUE(scan.text.isEmpty());
  EXPECT_TRUE(line.written().isEmpty());
  // Stops the test if there is no box, because the next line reads the first one.
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.linkError, 8002);
}

TEST_F(ScanRequestTest, AnEmptyListIsRefusedWithTheQueueMessage) {
  // A default request holds no addresses, so it is refused like an empty queue, before anything is
  // written.
  const ScanReport scan = ScanAddresses(ctx, ScanRequest{});
  EXPECT_EQ(scan.result.outcome, Outcome::Stopped);
  EXPECT_EQ(scan.result.message, kQueueMessage);
  EXPECT_EQ(op.texts(), QStringList{kQueueMessage});
  EXPECT_TRUE(line.written().isEmpty());
}

// The font library download refuses what it cannot send before anything goes out, and a missing
// port is a link failure value; each with the message the operator saw.
struct FontRow {
  const char* name;
  qint64 fileBytes = -1;  // -1: no file
  int openError = 0;
  // Each row sets another outcome than Done, since this test covers downloads that do not start.
  Outcome outcome = Outcome::Done;
  int linkError = 0;
  const char* message = "";  // %1: the file's path
};

class FontRequest : public DeviceRequestTest, public ::testing::WithParamInterface<FontRow> {};

TEST_P(FontRequest, StopsBeforeSendingAndSaysWhy) {
  const FontRow& row = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("font.bin"));
  // A negative size leaves the path without a file, whereas 0 would create an empty one.
  if (row.fileBytes >= 0) {
    // The file is closed when this block ends, which puts all its bytes on disk before
    // DownloadFont looks at the length.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(row.fileBytes, '\x11'));
  }
  line.openError = row.openError;
  const Result result = DownloadFont(ctx, FontDownloadRequest{path});
  EXPECT_EQ(result.outcome, row.outcome);
  EXPECT_EQ(result.linkError, row.linkError);
  // Checked twice, in the result's flag and on the line itself, since the caller sees only the
  // flag.
  EXPECT_FALSE(result.written);
  EXPECT_TRUE(line.written().isEmpty());
  QString message = QString::fromUtf8(row.message);
  // The temporary directory differs from run to run, so the table holds %1 in place of the path. A
  // text without %1 stays as it is.
  message.replace(QStringLiteral("%1"), path);
  EXPECT_EQ(result.message, message);
  ASSERT_EQ(op.messages.size(), 1);
  // A link failure has no text in its result, so its box is recognised by the number below.
  if (!message.isEmpty()) {
    EXPECT_EQ(op.messages[0].message.text, message);
  }
  EXPECT_EQ(op.messages[0].message.linkError, row.linkError);
}

// A file of 4096 bytes is too short for the 208896 needed. The missing port row has a file of
// exactly the needed length, so it passes the length check and the port alone stops it.
INSTANTIATE_TEST_SUITE_P(
    Rows, FontRequest,
    ::testing::Values(FontRow{.name = "MissingFile", .outcome = Outcome::Stopped, .message = "无法读取字库文件：%1"},
                      FontRow{.name = "ShortFile",
                              .fileBytes = 4096,
                              .outcome = Outcome::Stopped,
                              .message = "字库文件长度不足：需要 208896 字节，该文件只有 4096 字节，未下载。"},
                      FontRow{.name = "MissingPort",
                              .fileBytes = 208896,
                              .openError = 8002,
                              .outcome = Outcome::LinkFailed,
                              .linkError = 8002}),
    [](const ::testing::TestParamInfo<FontRow>& p) { return std::string(p.param.name); });

// A status read refuses an address it cannot ask before anything goes out; a missing port is a
// link error value.
struct StatusRow {
  const char* name;
  // No value stands for input that gave no usable address. The first row leaves it so and expects
  // the message about the range.
  std::optional<quint8> address{};
  int openError = 0;
  Outcome outcome = Outcome::Done;
  int linkError = 0;
  QString message{};
  Icon icon = Icon::Error;
};

class StatusRequestTest : public DeviceRequestTest, public ::testing::WithParamInterface<StatusRow> {};

TEST_P(StatusRequestTest, StopsBeforeAskingAndSaysWhy) {
  const StatusRow& row = GetParam();
  line.openError = row.openError;
  const StatusReport status = ReadStatus(ctx, StatusRequest{row.address, QString()});
  EXPECT_EQ(status.result.outcome, row.outcome);
  EXPECT_EQ(status.result.linkError, row.linkError);
  EXPECT_EQ(status.result.message, row.message);
  // None of these rows gets as far as an answer, so the report must stay without text.
  EXPECT_TRUE(status.text.isEmpty());
  EXPECT_TRUE(line.written().isEmpty());
  // A busy notice put up along the way has to be gone again when the read returns.
  EXPECT_FALSE(op.noticeVisible);
  ASSERT_EQ(op.messages.size(), 1);
  EXPECT_EQ(op.messages[0].message.icon, row.icon);
  EXPECT_EQ(op.messages[0].message.linkError, row.linkError);
  if (!row.message.isEmpty()) {
    EXPECT_EQ(op.messages[0].message.text, row.message);
  }
}

// 255 fits the type but is the broadcast address, which a status read refuses. Address 7 passes
// that check, so its row fails only at the port.
INSTANTIATE_TEST_SUITE_P(
    Rows, StatusRequestTest,
    ::testing::Values(StatusRow{.name = "NotANumber",
                                .outcome = Outcome::Stopped,
                                .message = QStringLiteral("地址码必须为0-255的十进制数")},
                      StatusRow{.name = "Broadcast",
                                .address = 255,
                                .outcome = Outcome::Stopped,
                                .message = QStringLiteral("这个操作不能为广播地址，只能指定特定设备，请修改指定地址码！")},
                      StatusRow{.name = "MissingPort",
                                .address = 7,
                                .openError = 8002,
                                .outcome = Outcome::LinkFailed,
                                .linkError = 8002}),
    [](const ::testing::TestParamInfo<StatusRow>& p) { return std::string(p.param.name); });

}  // namespace

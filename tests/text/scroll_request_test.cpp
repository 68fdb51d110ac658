// Scrolling messages sent from requests alone, with no window settings behind them: the bytes on
// the line and the result the caller gets back, row by row.
#include <gtest/gtest.h>

#include <QMap>

#include "link/memory_line.h"
#include "protocol/frames.h"
#include "protocol/gbk.h"
#include "text/scroll_send.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

// A queue goes beside TargetAddress, not in place of it: the queue row expects 255 together with
// its list, while a broadcast is 255 with an empty list.
AddressTarget targetOf(quint8 address, const QByteArray& queue = {}) {
  AddressTarget t;
  t.TargetAddress = address;
  t.AddressQueue = queue;
  return t;
}

// Expected bytes of a replace or append send: message frame, size block, text block, joined in the
// order they are written. They come from the builders in protocol/frames.h, so the rows test which
// blocks go out, with which arguments and in what order, while scroll_send_test.cpp pins the
// encoding as literal hex. The size block is also handed to ScrollTextBlock because the closing
// check byte covers it.
QByteArray scrollFrames(const AddressTarget& target, const QString& text, quint8 writeMode, quint8 font) {
  const QByteArray codes = EncodeScrollText(text);
  const QByteArray size = ScrollSizeBlock(font, static_cast<quint16>(codes.size()));
  return ScrollMessageFrame(target, writeMode) + size + ScrollTextBlock(size, codes);
}

QByteArray verifyFrames(std::initializer_list<quint8> addresses) {
  QByteArray out;
  for (const quint8 a : addresses) out += VerifyFrame(a);
  return out;
}

// The defaults give the plain send: replace, big font, no auto-close. Setting verify only asks for
// the delivery check; the broadcast row sets it and still expects no query on the line.
ScrollTextRequest request(const TargetChoice& target, bool verify, const QString& text, ScrollWrite write = ScrollWrite::Replace,
                          bool smallFont = false, quint16 autoClose = 0) {
  ScrollTextRequest r;
  r.delivery = Delivery{target, verify};
  r.text = text;
  r.write = write;
  r.smallFont = smallFont;
  r.autoCloseSeconds = autoClose;
  return r;
}

// A field left out of a row is still compared, against its default here. A refused row names only
// its outcome and message, and so also demands that no byte was written, no address failed and no
// target came back.
struct Row {
  const char* name;
  ScrollTextRequest request{};
  QMap<int, QByteArray> answers{};  // answers to the delivery query; an address not listed is silent
  int openError = 0;
  Outcome outcome = Outcome::Done;
  QByteArray written{};        // every byte on the line, in order
  QByteArray failed{};         // the delivery failures
  QString failures{};          // as listed to the operator
  int linkError = 0;
  QString message{};           // the refusal's text
  std::optional<AddressTarget> target{};
  bool countdown = false;
};

const QString kQueueMessage = QStringLiteral("你选择了“按地址队列”发送方式，但尚未编辑设备地址，或没有选择对象地址！");

// A single zero byte is the answer that confirms delivery. In the queue row 3 sends it, 12 sends
// 01 and 20 stays silent, so 12 and 20 count as failed: bytes 0C 14, text "12,20, ". In the
// power-on row the text encodes to 4 bytes and the frame is built with 4 + 4 = 8.
std::vector<Row> rows() {
  const QByteArray queue("\x03\x0C\x14", 3);
  const QByteArray codes = EncodeScrollText(QStringLiteral("开机"));
  const QByteArray zero(1, '\0');
  return {
      {.name = "BroadcastReplaceIsNeverVerified",
       .request = request(TargetChoice::everybody(), true, QStringLiteral("AB")),
       .outcome = Outcome::Done,
       .written = scrollFrames(targetOf(255), QStringLiteral("AB"), 0, 0),
       .target = targetOf(255)},
      {.name = "OneAddressConfirmed",
       .request = request(TargetChoice::one(7), true, QStringLiteral("早上好")),
       .answers = {{7, zero}},
       .outcome = Outcome::Done,
       .written = scrollFrames(targetOf(7), QStringLiteral("早上好"), 0, 0) + verifyFrames({7}),
       .target = targetOf(7)},
      {.name = "QueueAppendListsTheDevicesThatDidNotConfirm",
       .request = request(TargetChoice::queueOf(queue), true, QStringLiteral("ABC"), ScrollWrite::Append, true),
       .answers = {{3, zero}, {12, QByteArray(1, '\x01')}},
       .outcome = Outcome::Done,
       .written = scrollFrames(targetOf(255, queue), QStringLiteral("ABC"), 1, 1) + verifyFrames({3, 12, 20}),
       .failed = QByteArray("\x0C\x14", 2),
       .failures = QStringLiteral("12,20, "),
       .target = targetOf(255, queue)},
      {.name = "PowerOnWithAutoClose",
       .request = request(TargetChoice::one(5), false, QStringLiteral("开机"), ScrollWrite::PowerOn, false, 30),
       .outcome = Outcome::Done,
       .written = PowerOnScrollFrame(targetOf(5), 0, static_cast<quint16>(codes.size() + 4)) + PowerOnScrollBlock(codes) +
                  AutoCloseFrame(targetOf(5), 30, true),
       .target = targetOf(5),
       .countdown = true},
      {.name = "MissingPortIsALinkFailureValue",
       .request = request(TargetChoice::one(7), true, QStringLiteral("AB"), ScrollWrite::Replace, false, 30),
       .openError = 8002,
       .outcome = Outcome::LinkFailed,
       .linkError = 8002,
       .target = targetOf(7)},  // resolved before the port was found missing
      {.name = "EmptyQueueIsRefused",
       .request = request(TargetChoice::queueOf({}), false, QStringLiteral("AB")),
       .outcome = Outcome::Stopped,
       .message = kQueueMessage},
      {.name = "AddressThatIsNoNumberIsRefused",
       .request = request(TargetChoice::one(std::nullopt), true, QStringLiteral("AB")),
       .outcome = Outcome::Stopped,
       .message = QStringLiteral("地址码必须为0-255的十进制数")},
      {.name = "UnsendableCharacterIsRefused",
       .request = request(TargetChoice::everybody(), false, QStringLiteral("A\x01")),
       .outcome = Outcome::Stopped,
       .message = QStringLiteral("信息中有设备不能显示的字符“控制字符1”（第2个字符），请删除后再发送")},
      {.name = "BlankTextIsRefused",
       .request = request(TargetChoice::everybody(), false, QStringLiteral(" ")),
       .outcome = Outcome::Stopped,
       .message = QStringLiteral("输入信息不能为空")},
  };
}

// The members are constructed in declaration order from the ones above them, so clock has to stay
// first and ctx last.
class ScrollRequest : public ::testing::TestWithParam<Row> {
 protected:
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  SendContext ctx{link, op, QString()};
};

TEST_P(ScrollRequest, SendsTheFramesAndReturnsWhatHappened) {
  const Row& row = GetParam();
  line.openError = row.openError;
  // Plays the devices, and must be in place before the send starts. Only a delivery query, the
  // four bytes 5A 5B address D2, gets an answer, due 3 ms later in virtual time; an address
  // missing from the row stays silent.
  line.onWrite = [&](const QByteArray& bytes, qint64 atMs) {
    if (bytes.size() == 4 && bytes.startsWith("\x5A\x5B") && static_cast<quint8>(bytes[3]) == 0xD2) {
      const int address = static_cast<quint8>(bytes[2]);
      if (row.answers.contains(address)) line.deliver(row.answers[address], atMs + 3);
    }
  };

  const Result result = SendScrollMessage(ctx, row.request);

  EXPECT_EQ(result.outcome, row.outcome);
  // The whole record is compared, so a surplus query or auto-close frame fails the row as surely
  // as a missing one. Hex keeps a mismatch readable.
  EXPECT_EQ(line.written().toHex(), row.written.toHex());
  EXPECT_EQ(result.failedAddresses.toHex(), row.failed.toHex());
  EXPECT_EQ(result.failures, row.failures);
  EXPECT_EQ(result.linkError, row.linkError);
  EXPECT_EQ(result.message, row.message);
  EXPECT_EQ(result.target, row.target);
  EXPECT_EQ(result.countdownStarted, row.countdown);
  // The notice box has to be gone whatever the outcome, refusals and link failures included.
  EXPECT_FALSE(op.noticeVisible);
  // What the caller got back is what the operator was shown.
  const QStringList shown = op.texts();
  if (!row.message.isEmpty()) {
    EXPECT_TRUE(shown.contains(row.message)) << shown.join(QLatin1Char('|')).toStdString();
  }
  if (!row.failures.isEmpty()) {
    EXPECT_EQ(shown.last(), row.failures);
  }
  if (row.linkError != 0) {
    // Stops the test here if no box was shown, since last() needs a list that is not empty.
    ASSERT_FALSE(op.messages.isEmpty());
    EXPECT_EQ(op.messages.last().message.linkError, row.linkError);
  }
}

// The row's name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Rows, ScrollRequest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

}  // namespace

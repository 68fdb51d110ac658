// Picture and logo sends run from requests alone, with no window settings and no dialog: the
// bytes on the line and the result the caller gets back, row by row.
#include <gtest/gtest.h>

#include <QImage>
#include <QMap>
#include <QPainter>
#include <QTemporaryDir>

#include "link/memory_line.h"
#include "picture/device_bitmap.h"
#include "picture/picture_params_send.h"
#include "picture/qr_logo_send.h"
#include "picture/static_picture.h"
#include "protocol/frames.h"
#include "support/recording_operator.h"

using namespace caption;
using caption::testing::RecordingOperator;

namespace {

// Builds the address that a row expects to find in `result.target` and in the frames. For a queue
// the rows pair the address 255 with the queue bytes, as in `targetOf(255, queue)`; a single
// device has its own address and an empty queue.
AddressTarget targetOf(quint8 address, const QByteArray& queue = {}) {
  AddressTarget t;
  t.TargetAddress = address;
  t.AddressQueue = queue;
  return t;
}

enum class Kind { Picture, Logo };
enum class File { Good, Missing, None };

// The defaults describe a 40-pixel picture that is sent and ends in `Done`, so a row names only
// what differs. Designated initializers must follow the order of these fields, so moving a field
// means reordering the rows too.
struct Row {
  const char* name;
  Kind kind = Kind::Picture;
  Delivery delivery{};
  File file = File::Good;
  int height = 40;
  PictureShow show{};
  bool powerOn = false;
  QMap<int, QByteArray> answers{};  // answers to the delivery query; an address not listed is silent
  int openError = 0;
  Outcome outcome = Outcome::Done;
  // Compared with `result.target` in every row, whatever the outcome. Left empty, it demands that
  // the send stopped before it resolved an address.
  std::optional<AddressTarget> target{};  // sent to; the frames are expected for it
  // The raw bytes of the silent addresses; `failures` holds the same list as decimal text, so the
  // byte 0x0C goes with "12, ", trailing comma and space included.
  QByteArray failed{};
  QString failures{};
  int linkError = 0;
  QString message{};
};

const QString kUnreadable = QStringLiteral("__unreadable__");  // a message the row takes from the loader

std::vector<Row> rows() {
  const QByteArray queue("\x03\x0C", 2);
  // The answer is one zero byte. It is built by count, because a plain C string would end at the
  // zero and give an empty array.
  const QByteArray zero(1, '\0');
  return {
      {.name = "PictureToOneAddressConfirmed",
       .kind = Kind::Picture,
       .delivery = {TargetChoice::one(5), true},
       .show = {1, 470, StyleByte(0, 6), 0},
       .answers = {{5, zero}},
       .target = targetOf(5)},
      {.name = "PowerOnPictureToAQueueWithOneSilentDevice",
       .kind = Kind::Picture,
       .delivery = {TargetChoice::queueOf(queue), true},
       .show = {800, 620, StyleByte(2, 3), 10},
       .powerOn = true,
       .answers = {{3, zero}},
       .target = targetOf(255, queue),
       .failed = QByteArray(1, '\x0C'),
       .failures = QStringLiteral("12, ")},
      {.name = "LogoBroadcastRestartsTheDevices",
       .kind = Kind::Logo,
       .delivery = {TargetChoice::everybody(), true},
       .show = {720, 470, StyleByte(4, 7), 0},
       .target = targetOf(255)},
      {.name = "MissingPortIsALinkFailureValue",
       .kind = Kind::Picture,
       .delivery = {TargetChoice::one(5), true},
       .openError = 8002,
       .outcome = Outcome::LinkFailed,
       .target = targetOf(5),  // resolved before the port was found missing
       .linkError = 8002},
      {.name = "NoFileChosenStopsSilently",
       .kind = Kind::Logo,
       .delivery = {TargetChoice::everybody(), false},
       .file = File::None,
       .outcome = Outcome::Stopped},
      {.name = "AFileThatCannotBeReadIsRefused",
       .kind = Kind::Picture,
       .delivery = {TargetChoice::everybody(), false},
       .file = File::Missing,
       .outcome = Outcome::Stopped,
       .message = kUnreadable},
      {.name = "HeightZeroIsRefused",
       .kind = Kind::Logo,
       .delivery = {TargetChoice::everybody(), false},
       .height = 0,
       .outcome = Outcome::Stopped,
       .message = QStringLiteral("图片高度必须在1到310之间")},
  };
}

class PictureRequest : public ::testing::TestWithParam<Row> {
 protected:
  // Declaration order matters down to `ctx`: the line and the operator are built on the clock, the
  // link on all three, and the context on the link, the operator and the path of `dir`. Moving a
  // member above one it uses would hand it an object not yet constructed.
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  QTemporaryDir dir;
  SendContext ctx{link, op, dir.path()};
  WorkSurface surface;

  // A black frame on white, 64 × 40.
  QString savePicture() {
    QImage picture(64, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.fillRect(4, 4, 56, 4, Qt::black);
    painter.fillRect(4, 32, 56, 4, Qt::black);
    painter.end();
    const QString path = dir.filePath(QStringLiteral("frame.png"));
    // `EXPECT` and not `ASSERT`, because a fatal assertion returns without a value and cannot
    // stand in a function that returns a string.
    EXPECT_TRUE(picture.save(path));
    return path;
  }
};

// Runs one row through the send for its kind and checks the returned fields and the operator's
// messages. It then rebuilds the expected bytes from the frame builders and compares them with
// everything written to the line.
TEST_P(PictureRequest, SendsTheFramesAndReturnsWhatHappened) {
  const Row& row = GetParam();
  line.openError = row.openError;
  line.onWrite = [&](const QByteArray& bytes, qint64 atMs) {
    // Recognises the delivery query 5A 5B, address, D2. The size test comes first so that the
    // indexing stays in range, and the cast is needed because a signed `char` holding D2 would
    // compare as a negative number.
    if (bytes.size() == 4 && bytes.startsWith("\x5A\x5B") && static_cast<quint8>(bytes[3]) == 0xD2) {
      const int address = static_cast<quint8>(bytes[2]);
      // A listed address answers 3 ms after the query and an unlisted one gets no reply. In the
      // queue row 3 answers and 12 does not, which is how 12 ends up in the failed list.
      if (row.answers.contains(address)) line.deliver(row.answers[address], atMs + 3);
    }
  };
  // Stays empty for `File::None`, which is how a request says that no file was chosen.
  QString path;
  if (row.file == File::Good) path = savePicture();
  if (row.file == File::Missing) path = dir.filePath(QStringLiteral("not-there.png"));

  Result result;
  // Taken from the request's own gray value, so the conversion that builds the expected block uses
  // the threshold that belongs to this request.
  qint64 threshold = 0;
  LogoTiming timing{0, 20};
  if (row.kind == Kind::Picture) {
    PictureFileRequest request{row.delivery, path, row.height, 50, row.show, row.powerOn};
    threshold = pictureThreshold(request.gray);
    result = SendPictureFile(ctx, surface, request);
  } else {
    LogoRequest request{row.delivery, path, row.height, 0, row.show, timing};
    threshold = pictureThreshold(request.gray);
    result = SendLogo(ctx, surface, request);
  }

  EXPECT_EQ(result.outcome, row.outcome);
  EXPECT_EQ(result.linkError, row.linkError);
  EXPECT_EQ(result.failedAddresses.toHex(), row.failed.toHex());
  EXPECT_EQ(result.failures, row.failures);
  EXPECT_EQ(result.target, row.target);
  // A countdown is expected only after a completed send with a display time above zero; a stopped
  // or failed send must not report one.
  EXPECT_EQ(result.countdownStarted, row.outcome == Outcome::Done && row.show.displaySeconds > 0);
  if (row.message == kUnreadable) {
    EXPECT_FALSE(result.message.isEmpty());
    ASSERT_EQ(op.texts(), QStringList{result.message});
  } else {
    EXPECT_EQ(result.message, row.message);
    // With no text expected, the operator's texts are not compared here. The link failure row
    // returns an empty message, and its one operator message is checked by error number below.
    if (!row.message.isEmpty()) {
      EXPECT_EQ(op.texts(), QStringList{row.message});
    }
  }
  if (row.linkError != 0) {
    ASSERT_EQ(op.messages.size(), 1);
    EXPECT_EQ(op.messages[0].message.linkError, row.linkError);
  }
  if (row.file == File::None) {
    EXPECT_TRUE(op.messages.isEmpty());
  }

  // Stays empty unless the row ends in `Done`, so the last comparison also proves that refused,
  // cancelled and failed sends wrote nothing.
  QByteArray expected;
  if (row.outcome == Outcome::Done) {
    ASSERT_TRUE(row.target.has_value());
    const Conversion converted = convertPictureFile(path, row.height, threshold);
    ASSERT_TRUE(converted.message.isEmpty());
    PicturePlacement placement;
    placement.bytesPerRow = static_cast<quint8>(converted.bitmap.bytesPerRow());
    placement.height = static_cast<quint16>(converted.bitmap.height);
    placement.horizontalOffset = row.show.x;
    placement.verticalOffset = row.show.y;
    placement.style = row.show.style;
    placement.displaySeconds = row.show.displaySeconds;
    expected = row.kind == Kind::Picture
                   ? PictureDownloadFrame(*row.target, placement, row.powerOn ? StoreKind::PowerOn : StoreKind::Temporary)
                   : LogoDownloadFrame(*row.target, placement, timing.pause, timing.showTime);
    expected += BitmapBlock(converted.bitmap.rows);
    // One query is expected for each checked address, in order: 3 and then 12 for the queue. A
    // broadcast gets none even when `verify` is set, as in the logo row.
    if (row.delivery.verify && row.delivery.target.mode != AddressMode::Broadcast) {
      for (const char a : checkedTargets(row.delivery.target)) expected += VerifyFrame(static_cast<quint8>(a));
    }
    if (row.kind == Kind::Logo) expected += RestartFrame(*row.target);  // broadcast: no queue follows
  }
  EXPECT_EQ(line.written().toHex(), expected.toHex());
}

// The row names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, PictureRequest, ::testing::ValuesIn(rows()),
                         [](const ::testing::TestParamInfo<Row>& p) { return std::string(p.param.name); });

// Moving a stored picture: the frame for the request's store and place, the queue after it.
TEST(PictureMove, AQueueGetsTheFrameThenItsAddresses) {
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  DeviceLink link{line, clock, op};
  const SendContext ctx{link, op, QString()};
  const QByteArray queue("\x03\x0C", 2);
  const PictureParamsRequest request{TargetChoice::queueOf(queue), 800, 620, StyleByte(2, 3), StoreKind::PowerOn};
  const Result result = MovePicture(ctx, request);
  EXPECT_EQ(result.outcome, Outcome::Done);
  EXPECT_TRUE(result.written);
  // Frame and queue block are compared as one run of bytes, so this check does not fix where one
  // write ends and the next begins.
  EXPECT_EQ(line.written().toHex(),
            (PictureParamFrame(targetOf(255, queue), 800, 620, StyleByte(2, 3), StoreKind::PowerOn) + QueueBlock(targetOf(255, queue)))
                .toHex());
  EXPECT_EQ(op.noticeTexts(), QStringList{QStringLiteral("操作完成")});

  // The record is cleared so that the empty check at the end sees only what the second, failing
  // attempt wrote.
  line.clearRecord();
  line.openError = 8002;
  const Result failed = MovePicture(ctx, request);
  EXPECT_EQ(failed.outcome, Outcome::LinkFailed);
  EXPECT_EQ(failed.linkError, 8002);
  EXPECT_FALSE(failed.written);
  EXPECT_TRUE(line.written().isEmpty());
}

}  // namespace

// Virtual caption machines and the logo store (0x89) and picture parameter changes (0x8B):
// read whole however the bytes arrive, kept, answered by the delivery query, logged.
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "sim/sim_line.h"

using namespace caption;
using namespace caption::sim;

namespace {

// Sends logo downloads and picture parameter changes through SimLine, then reads the state of the
// devices and the answer to the delivery query, 00 for kept and 01 for refused. A download is a
// header followed by its BitmapBlock, and VerifyFrame must come after both, as it reports on the
// content before it. The store named in a parameter change decides whether the logo is altered.
// The last test feeds FrameReader directly and checks the text that describe makes.
AddressTarget target(int address, std::initializer_list<int> queue = {}) {
  AddressTarget t;
  t.TargetAddress = static_cast<quint8>(address);
  for (int a : queue) t.AddressQueue.append(static_cast<char>(a));
  return t;
}

// 2 bytes per row are 16 pixels, and 2 × 3 rows need the 6 bytes of kRows, so these sizes and
// kRows must change together.
PicturePlacement qrPlacement() {
  PicturePlacement p;
  p.bytesPerRow = 2;
  p.height = 3;
  p.horizontalOffset = 720;
  p.verticalOffset = 470;
  p.style = kQrStyleByte;
  p.displaySeconds = 0;
  return p;
}

const QByteArray kRows = bytesOf({0x81, 0x81, 0x70, 0x02, 0xFF, 0x00});

}  // namespace

TEST(LogoSim, ALogoSplitAnywhereIsKeptWithItsTimes) {
  const QByteArray stream = LogoDownloadFrame(target(5), qrPlacement(), 30, 20) + BitmapBlock(kRows) + VerifyFrame(5);
  // Both parts stay non-empty for all cuts, and a fresh line for each cut keeps a logo stored
  // earlier from hiding a failure.
  for (qsizetype cut = 1; cut < stream.size(); ++cut) {
    SimLine line({5, 6});
    QByteArray replies = line.receive(stream.left(cut));
    replies += line.receive(stream.mid(cut));
    // Machine 6 hears the same bytes but must not answer, so exactly one byte is expected.
    EXPECT_EQ(HexReply(replies), QStringLiteral("00")) << cut;
    const StoredLogo& logo = line.device(5)->state().logo;
    EXPECT_EQ(logo.picture.width, 16);
    EXPECT_EQ(logo.picture.height, 3);
    EXPECT_EQ(logo.picture.x, 720);
    EXPECT_EQ(logo.picture.y, 470);
    EXPECT_EQ(logo.picture.style, 0x87);
    EXPECT_EQ(logo.picture.rows, kRows);
    EXPECT_EQ(logo.pauseSeconds, 30);
    EXPECT_EQ(logo.showSeconds, 20);
    EXPECT_TRUE(line.device(6)->state().logo.picture.rows.isEmpty());
  }
}

TEST(LogoSim, ABadCheckByteIsAnsweredWithFailureAndNotKept) {
  QByteArray header = LogoDownloadFrame(target(5), qrPlacement(), 0, 20);
  // XOR with 1 makes the byte wrong whatever its value was. The bitmap still follows, so the
  // reader must stay in step to recognise the query behind it.
  header[21] = static_cast<char>(header[21] ^ 0x01);
  SimLine line({5});
  EXPECT_EQ(HexReply(line.receive(header + BitmapBlock(kRows) + VerifyFrame(5))), QStringLiteral("01"));
  EXPECT_TRUE(line.device(5)->state().logo.picture.rows.isEmpty());
}

TEST(LogoSim, AQueuedLogoReachesOnlyTheQueue) {
  SimLine line({3, 7, 12});
  line.receive(LogoDownloadFrame(target(255, {3, 12}), qrPlacement(), 0, 20) + BitmapBlock(kRows));
  EXPECT_EQ(line.device(3)->state().logo.picture.rows, kRows);
  EXPECT_TRUE(line.device(7)->state().logo.picture.rows.isEmpty());
  EXPECT_EQ(line.device(12)->state().logo.picture.rows, kRows);
}

TEST(PictureParamsSim, TheChangeAndItsQueueAsASecondWrite) {
  SimLine line({3, 7, 12});
  const AddressTarget t = target(255, {3, 12});
  line.receive(PictureParamFrame(t, 1, 470, StyleByte(1, 6), StoreKind::Temporary));
  line.receive(QueueBlock(t));
  for (quint8 a : {quint8{3}, quint8{12}}) {
    const PictureParamChange& c = line.device(a)->state().pictureParams;
    // The frame and its queue come in two writes but count as one change.
    EXPECT_EQ(c.count, 1) << a;
    EXPECT_EQ(c.x, 1);
    EXPECT_EQ(c.y, 470);
    // StyleByte(1, 6) is 1 × 32 + 6 = 38, or 0x26.
    EXPECT_EQ(c.style, 0x26);
    EXPECT_EQ(c.store, 1);
  }
  EXPECT_EQ(line.device(7)->state().pictureParams.count, 0);
}

TEST(PictureParamsSim, TheStoredLogoMovesAndTakesTheNewStyle) {
  SimLine line({5});
  line.receive(LogoDownloadFrame(target(5), qrPlacement(), 0, 20) + BitmapBlock(kRows));
  // A copy, not a reference: the next frame changes the stored logo, and the old rows are needed
  // for the comparison.
  const StoredPicture before = line.device(5)->state().logo.picture;
  line.receive(PictureParamFrame(target(5), 40, 300, StyleByte(2, 3), StoreKind::LogoOrQr));
  const StoredPicture& after = line.device(5)->state().logo.picture;
  EXPECT_EQ(after.x, 40);
  EXPECT_EQ(after.y, 300);
  EXPECT_EQ(after.style, StyleByte(2, 3));
  EXPECT_EQ(after.rows, before.rows);  // the bitmap stays
  // A change for the temporary picture leaves the logo where it is.
  line.receive(PictureParamFrame(target(5), 1, 2, StyleByte(0, 0), StoreKind::Temporary));
  // The temporary change asked for x = 1, so 40 shows that it did not reach the logo.
  EXPECT_EQ(line.device(5)->state().logo.picture.x, 40);
}

TEST(LogoSim, DescribesTheFrames) {
  const struct {
    QByteArray stream;
    const char* line;
  } rows[] = {
      {LogoDownloadFrame(target(255), qrPlacement(), 0, 20) + BitmapBlock(kRows),
       "0x89 qr code to 255 16x3 at 720,470 style 0x87 every 0 s for 20 s"},
      {PictureParamFrame(target(5), 720, 470, StyleByte(4, 7), StoreKind::LogoOrQr), "0x8B picture params to 5 store 0 at 720,470 style 0x87"},
  };
  for (const auto& row : rows) {
    FrameReader reader;
    // Header and bitmap must come out of the reader as one message, since describe gets a single
    // one.
    const QList<Message> messages = reader.feed(row.stream);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(describe(messages[0]), QString::fromUtf8(row.line));
  }
}

// Virtual caption machines and static pictures (0x88): the header and its block read whole
// however the bytes arrive, the picture kept with its place and style, the delivery answer.
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "sim/sim_line.h"

using namespace caption;
using namespace caption::sim;

namespace {

// Downloads static pictures to simulated machines and checks what they store, log and answer. A
// picture travels as a header and then its BitmapBlock, and a VerifyFrame after them returns 00 or
// 01 for the picture just sent. The store kind ends up as a number and a power-on flag.
// contentCount grows even for a refused picture, so a count of 0 means that nothing was addressed
// to the device.
AddressTarget target(int address, std::initializer_list<int> queue = {}) {
  AddressTarget t;
  t.TargetAddress = static_cast<quint8>(address);
  for (int a : queue) t.AddressQueue.append(static_cast<char>(a));
  return t;
}

PicturePlacement placement() {
  PicturePlacement p;
  p.bytesPerRow = 2;
  p.height = 3;
  p.horizontalOffset = 1;
  p.verticalOffset = 470;
  p.style = StyleByte(1, 6);
  p.displaySeconds = 10;
  return p;
}

const QByteArray kRows = bytesOf({0x81, 0x81, 0x70, 0x02, 0xFF, 0x00});

}  // namespace

TEST(PictureSim, APictureSplitAnywhereIsKeptWithItsPlaceAndStyle) {
  const QByteArray stream = PictureDownloadFrame(target(5), placement(), StoreKind::Temporary) + BitmapBlock(kRows) + VerifyFrame(5);
  // The cut moves through header, bitmap and query in turn, always with bytes on both sides.
  for (qsizetype cut = 1; cut < stream.size(); ++cut) {
    SimLine line({5, 6});
    QByteArray replies = line.receive(stream.left(cut));
    replies += line.receive(stream.mid(cut));
    EXPECT_EQ(HexReply(replies), QStringLiteral("00")) << cut;
    const StoredPicture& p = line.device(5)->state().picture;
    EXPECT_EQ(p.width, 16);
    EXPECT_EQ(p.height, 3);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.y, 470);
    EXPECT_EQ(p.style, 0x26);
    EXPECT_EQ(p.store, 1);
    EXPECT_FALSE(p.powerOn);
    EXPECT_EQ(p.seconds, 10);
    EXPECT_EQ(p.rows, kRows);
    EXPECT_EQ(line.device(6)->state().contentCount, 0);
  }
}

TEST(PictureSim, TheQueueAndThePowerOnStoreAndTheLogLine) {
  SimLine line({3, 4, 12});
  // PowerOn is stored as 2, where Temporary gives 1, and it also sets the powerOn flag.
  line.receive(PictureDownloadFrame(target(255, {3, 12}), placement(), StoreKind::PowerOn) + BitmapBlock(kRows));
  EXPECT_EQ(line.device(3)->state().picture.store, 2);
  EXPECT_TRUE(line.device(12)->state().picture.powerOn);
  EXPECT_EQ(line.device(4)->state().contentCount, 0);
  EXPECT_EQ(line.log(), QStringList{QStringLiteral("0x88 picture to 255 queue [3,12] power-on 16x3 at 1,470 style 0x26 for 10 s")});
}

TEST(PictureSim, AWrongCheckByteIsReportedByTheDeliveryQuery) {
  SimLine line({5});
  QByteArray block = BitmapBlock(kRows);
  // The last byte of the block is changed while the rows stay intact, so the check alone can
  // refuse the picture.
  block[block.size() - 1] = static_cast<char>(block.back() ^ 0x01);
  EXPECT_EQ(HexReply(line.receive(PictureDownloadFrame(target(5), placement(), StoreKind::Temporary) + block + VerifyFrame(5))),
            QStringLiteral("01"));
  EXPECT_TRUE(line.device(5)->state().picture.rows.isEmpty());

  QByteArray header = PictureDownloadFrame(target(5), placement(), StoreKind::Temporary);
  header[17] = static_cast<char>(header[17] ^ 0x40);
  EXPECT_EQ(HexReply(line.receive(header + BitmapBlock(kRows) + VerifyFrame(5))), QStringLiteral("01"));
  // Both refused pictures are counted, the one with the bad block and the one with the bad header.
  EXPECT_EQ(line.device(5)->state().contentCount, 2);
}

// Virtual caption machines: baud rates (each device hears only its own rate, 0x17 moves it),
// four-channel machines (identity queries 0x10 / 0x12, address write 0x11) and the log lines.
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "sim/sim_line.h"

using namespace caption;
using namespace caption::sim;

// Drives SimLine with a line rate for the write and a number of channels per machine. A machine
// takes in bytes sent at its own rate and can be moved by a 0x17 frame, after which the test has
// to pass the new rate to receive. With four channels a machine value m becomes the devices 4m to
// 4m + 3, which keep separate content. A 0x11 frame replaces these addresses, so later lookups and
// queries must use the new ones.
TEST(BaudSim, ADeviceAt9600IgnoresBytesAt115200) {
  SimLine line({1}, 1, 9600);
  EXPECT_TRUE(line.receive(PresenceQueryFrame(1)).isEmpty());  // the default line rate, 115200
  EXPECT_EQ(line.log().last(), QStringLiteral("0x16 presence to 1 [no device listens at 115200 baud]"));
  EXPECT_TRUE(line.receive(PresenceQueryFrame(1), 19200).isEmpty());
  EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(1), 9600)), QStringLiteral("01"));
  EXPECT_EQ(line.log().last(), QStringLiteral("0x16 presence to 1"));
}

// The presence frame has 6 bytes. Three arrive at 115200 and three at 9600; if they were joined
// across the rates, the second write would be answered. The whole frame sent afterwards shows that
// the leftovers do not spoil the next one.
TEST(BaudSim, AFrameBegunAtAnotherRateIsNotFinishedAtThisOne) {
  SimLine line({1}, 1, 9600);
  const QByteArray frame = PresenceQueryFrame(1);
  EXPECT_TRUE(line.receive(frame.left(3), 115200).isEmpty());
  EXPECT_TRUE(line.receive(frame.mid(3), 9600).isEmpty());
  EXPECT_EQ(HexReply(line.receive(frame, 9600)), QStringLiteral("01"));
}

TEST(BaudSim, OnlyTheDevicesAtTheLineRateHearAContent) {
  SimLine line({1, 2});
  // The query joined to the baud change still travels at 115200, and its reply is not checked
  // here.
  line.receive(BaudChangeFrame(3) + PresenceQueryFrame(1));  // both move to 9600 first
  EXPECT_EQ(line.device(1)->baudRate(), 9600);
  EXPECT_TRUE(line.receive(PresenceQueryFrame(2)).isEmpty());
  EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(2), 9600)), QStringLiteral("02"));
}

TEST(BaudSim, AfterABaudChangeTheDeviceAnswersOnlyAtTheNewRate) {
  const struct {
    quint8 index;
    qint32 rate;
  } rows[] = {{0, 1200}, {1, 2400}, {2, 4800}, {3, 9600}, {4, 19200}, {5, 38400}, {6, 57600}, {7, 115200}};
  for (const auto& row : rows) {
    // Starting at 57600 makes row 6 a change to the same rate, so the silence check at the old
    // rate has to be skipped for it.
    SimLine line({1, 2}, 1, 57600);
    EXPECT_TRUE(line.receive(BaudChangeFrame(row.index), 57600).isEmpty());
    EXPECT_EQ(line.log().last(), QStringLiteral("0x17 baud -> %1 (index %2)").arg(row.rate).arg(row.index));
    for (int a : {1, 2}) EXPECT_EQ(line.device(static_cast<quint8>(a))->baudRate(), row.rate) << row.index;
    EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(2), row.rate)), QStringLiteral("02")) << row.index;
    if (row.rate != 57600) {
      EXPECT_TRUE(line.receive(PresenceQueryFrame(2), 57600).isEmpty()) << row.index;
    }
  }
}

TEST(BaudSim, ABaudChangeWithoutItsMarkOrWithAnUnknownIndexChangesNothing) {
  SimLine line({1});
  // Index 3 would mean 9600 if this frame were accepted, so an unchanged 115200 proves the
  // refusal.
  line.receive(bytesOf({0x5A, 0x5B, 0xFF, 0x17, 0x76, 0x03}));
  // Indexes run from 0 to 7, so 8 is the first unknown one.
  line.receive(BaudChangeFrame(8));
  EXPECT_EQ(line.device(1)->baudRate(), 115200);
  EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(1))), QStringLiteral("01"));
}

TEST(ChannelSim, AFourChannelMachineAnswersAtFourAddresses) {
  SimLine line({5}, 4);
  EXPECT_EQ(line.addresses(), (QList<int>{20, 21, 22, 23}));
  for (quint8 c = 0; c < 4; ++c) {
    EXPECT_EQ(line.receive(ChannelAddressQuery(c)), QByteArray(1, static_cast<char>(20 + c))) << c;
    EXPECT_EQ(HexReply(line.receive(ChannelVersionQuery(c))), QStringLiteral("36")) << c;  // version 54
    EXPECT_EQ(line.receive(PresenceQueryFrame(static_cast<quint8>(20 + c))), QByteArray(1, static_cast<char>(20 + c)));
  }
  EXPECT_EQ(line.log().at(0), QStringLiteral("0x12 address of channel 0 to 255"));
  EXPECT_EQ(line.log().at(1), QStringLiteral("0x10 version of channel 0 to 255"));
}

TEST(ChannelSim, EachChannelKeepsItsOwnContent) {
  SimLine line({5}, 4);
  const QByteArray codes = bytesOf({0xA3, 0xC1});
  const QByteArray size = ScrollSizeBlock(0, 2);
  AddressTarget t;
  t.TargetAddress = 22;
  // Address 22 is channel 2 of machine 5 (4 × 5 + 2).
  line.receive(ScrollMessageFrame(t, 0) + size + ScrollTextBlock(size, codes));
  EXPECT_EQ(line.device(22)->state().scrollCodes, codes);
  EXPECT_TRUE(line.device(21)->state().scrollCodes.isEmpty());
}

// With one channel the constructor value is the address itself, 9 and not 36, and queries for
// higher channels stay unanswered.
TEST(ChannelSim, AOneChannelMachineAnswersOnlyForChannel0) {
  SimLine line({9});
  EXPECT_EQ(HexReply(line.receive(ChannelAddressQuery(0))), QStringLiteral("09"));
  EXPECT_TRUE(line.receive(ChannelAddressQuery(1)).isEmpty());
  EXPECT_TRUE(line.receive(ChannelVersionQuery(3)).isEmpty());
}

TEST(ChannelSim, MachineValuesThatDoNotFitAreLeftOut) {
  // 62 gives 248 to 251. 63 would put channel 3 on 4 × 63 + 3 = 255, the broadcast address, and -1
  // is negative; both are dropped without affecting 62.
  SimLine line({62, 63, -1}, 4);
  EXPECT_EQ(line.addresses(), (QList<int>{248, 249, 250, 251}));
}

TEST(AddressWriteSim, AFourChannelMachineTakesFourNewAddresses) {
  SimLine line({5}, 4);
  EXPECT_TRUE(line.receive(AddressWriteFrame(3)).isEmpty());
  EXPECT_EQ(line.addresses(), (QList<int>{12, 13, 14, 15}));
  EXPECT_EQ(line.log().last(), QStringLiteral("0x11 address write 3 (channels 12..15) to 255"));
  // device() returns null for an address the machine has given up.
  EXPECT_EQ(line.device(20), nullptr);
  EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(13))), QStringLiteral("0D"));
  EXPECT_TRUE(line.receive(PresenceQueryFrame(21)).isEmpty());
  EXPECT_EQ(HexReply(line.receive(ChannelAddressQuery(3))), QStringLiteral("0F"));
}

TEST(AddressWriteSim, AValueAbove62IsRefused) {
  SimLine line({5}, 4);
  line.receive(AddressWriteFrame(63));  // channel 3 would become 255, the broadcast address
  EXPECT_EQ(line.addresses(), (QList<int>{20, 21, 22, 23}));
  line.receive(AddressWriteFrame(62));
  EXPECT_EQ(line.addresses(), (QList<int>{248, 249, 250, 251}));
}

// The write gives 4 × 5 = 20 even though this machine has no channels 1 to 3, whereas the
// constructor takes its value as it stands.
TEST(AddressWriteSim, AOneChannelMachineBecomesChannel0OfTheValue) {
  SimLine line({9});
  line.receive(AddressWriteFrame(5));
  EXPECT_EQ(line.addresses(), (QList<int>{20}));
}

TEST(FontSim, OneAcknowledgementPerMachine) {
  SimLine line({1, 2}, 4);
  const QByteArray block(kFontBlockSize, '\x5A');
  // Eight devices store the block but two machines answer, so 55 comes twice and not eight times.
  EXPECT_EQ(HexReply(line.receive(FontBlockHeader(0) + block)), QStringLiteral("5555"));
  for (int a : {4, 5, 6, 7, 8, 9, 10, 11}) EXPECT_EQ(line.device(static_cast<quint8>(a))->state().fontBlocks.value(0), block);
}

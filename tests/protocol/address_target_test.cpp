/*
 * Checks how the device list and the address mode decide whom a send goes to. Ticked rows become
 * either a string of three-digit codes or a queue of single bytes, both in list order. Resolving
 * gives a target or a problem, so the tests look at ok() before reading the target's fields.
 */
#include <gtest/gtest.h>

#include "protocol/address_target.h"

using namespace caption;

namespace {
// Builds a device list from address and tick pairs; the middle field of each row stays empty.
QList<DeviceRow> rows(std::initializer_list<std::pair<const char*, bool>> list) {
  QList<DeviceRow> out;
  for (auto [address, checked] : list) out.append(DeviceRow{QString::fromUtf8(address), QString(), checked});
  return out;
}
}  // namespace

// Codes follow the list, not the numbers: 12, 3, 200 gives 012003200, and the unticked 7 is
// skipped.
TEST(CheckedAddressCodes, PadsToThreeDigitsInListOrder) {
  EXPECT_EQ(CheckedAddressCodes(rows({{"12", true}, {"7", false}, {"3", true}, {"200", true}})),
            QStringLiteral("012003200"));
  EXPECT_EQ(CheckedAddressCodes(rows({{"5", true}, {"45", true}, {"200", true}})),
            QStringLiteral("005045200"));
  EXPECT_EQ(CheckedAddressCodes({}), QString());
  EXPECT_EQ(CheckedAddressCodes(rows({{"5", false}})), QString());
}

TEST(ResolveTarget, TheThreeModes) {
  const auto list = rows({{"12", true}, {"3", true}, {"200", true}, {"9", false}});

  const TargetResolution broadcast = resolveTarget(AddressMode::Broadcast, QStringLiteral("7"), list);
  ASSERT_TRUE(broadcast.ok());
  EXPECT_EQ(broadcast.target.TargetAddress, 255);
  EXPECT_EQ(broadcast.target.QueueCount(), 0);

  const TargetResolution one = resolveTarget(AddressMode::Specified, QStringLiteral("7"), list);
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one.target.TargetAddress, 7);
  EXPECT_TRUE(one.target.AddressQueue.isEmpty());

  const TargetResolution queue = resolveTarget(AddressMode::Queue, QStringLiteral("7"), list);
  ASSERT_TRUE(queue.ok());
  // A queue also carries 255 as its address; the bytes 0C 03 C8 name the devices 12, 3 and 200.
  EXPECT_EQ(queue.target.TargetAddress, 255);
  EXPECT_EQ(queue.target.QueueCount(), 3);
  EXPECT_EQ(queue.target.AddressQueue, QByteArray("\x0C\x03\xC8", 3));
}

TEST(ResolveTarget, SpecifiedAddress255IsTheSameAsBroadcast) {
  const TargetResolution r = resolveTarget(AddressMode::Specified, QStringLiteral("255"), {});
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.target, AddressTarget{});
}

TEST(ResolveTarget, Problems) {
  EXPECT_EQ(resolveTarget(AddressMode::Queue, {}, {}).problem, TargetProblem::EmptyQueue);
  EXPECT_EQ(resolveTarget(AddressMode::Queue, {}, rows({{"4", false}})).problem, TargetProblem::EmptyQueue);
  EXPECT_EQ(resolveTarget(AddressMode::Specified, QString(), {}).problem, TargetProblem::NoAddress);
  // 255 is still accepted as an address, so 256 is the first number refused.
  EXPECT_EQ(resolveTarget(AddressMode::Specified, QStringLiteral("256"), {}).problem, TargetProblem::NoAddress);
  EXPECT_EQ(resolveTarget(AddressMode::Specified, QStringLiteral("x"), {}).problem, TargetProblem::NoAddress);

  QList<DeviceRow> many;
  // The remainder keeps every address within 0 to 254, so row 256 repeats address 0. The limit
  // therefore counts ticked rows, duplicates included, and 255 rows still fit.
  for (int i = 0; i < 256; ++i) many.append(DeviceRow{QString::number(i % 255), QString(), true});
  EXPECT_EQ(resolveTarget(AddressMode::Queue, {}, many).problem, TargetProblem::QueueTooLong);
  many.removeLast();
  EXPECT_EQ(resolveTarget(AddressMode::Queue, {}, many).target.QueueCount(), 255);
}

// Virtual caption machines with faults: silent, slow, a wrong or extra byte, garbage, one byte
// short, a cut line;
// and the caption-sim option text that names them.
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "protocol/frames.h"
#include "sim/sim_line.h"

using namespace caption;
using namespace caption::sim;

namespace {
AddressTarget one(int address) {
  AddressTarget t;
  t.TargetAddress = static_cast<quint8>(address);
  return t;
}

// A static text of `codes` in the small font for address 7, kept as its stored subtitle.
QByteArray staticText(const QByteArray& codes) {
  StaticTextFields f;
  f.font = 1;
  f.codeBytes = static_cast<quint16>(codes.size());
  return StaticTextFrame(one(7), f) + StaticTextBlock(codes);
}

// The whole answer to a query read in two counted parts: the first, then the held rest.
QByteArray ask(SimLine& line, const QByteArray& frame) {
  QByteArray reply = line.receive(frame);
  return reply + line.takeHeld();
}
}  // namespace

TEST(FaultSim, EachModeChangesThePresenceAnswer) {
  const struct {
    Fault fault;
    int delayMs;
    const char* hex;  // nullptr: no answer at all
  } rows[] = {
      {{Fault::Kind::None, 0}, 0, "07"},          {{Fault::Kind::Silent, 0}, 0, nullptr},
      {{Fault::Kind::Slow, 250}, 250, "07"},      {{Fault::Kind::WrongByte, 0}, 0, "F8"},
      {{Fault::Kind::ExtraByte, 0}, 0, "07EE"},   {{Fault::Kind::CutAfterBytes, 100}, 0, "07"},
      {{Fault::Kind::ShortByOne, 0}, 0, nullptr},  // the one byte is the byte lost
  };
  for (const auto& row : rows) {
    SimLine line({7, 8});
    ASSERT_TRUE(line.setFault(7, row.fault));
    const QList<Answer> answers = line.answer(PresenceQueryFrame(7));
    if (row.hex == nullptr) {
      EXPECT_TRUE(answers.isEmpty()) << static_cast<int>(row.fault.kind);
    } else {
      ASSERT_EQ(answers.size(), 1) << static_cast<int>(row.fault.kind);
      EXPECT_EQ(answers[0].delayMs, row.delayMs);
      EXPECT_EQ(HexReply(answers[0].bytes), QString::fromLatin1(row.hex));
    }
    // The other device keeps answering correctly.
    EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(8))), QStringLiteral("08"));
  }
}

// One byte short: the last byte of the whole answer is lost, so a two-part answer keeps its
// counted first part and loses the last byte of the second (the station waits for it in vain).
TEST(FaultSim, AShortAnswerLosesItsLastByteAndKeepsTheFirstPart) {
  const struct {
    const char* name;
    QByteArray before;  // frames the device takes first (it acts on them despite its fault)
    QByteArray query;
    const char* first;
    const char* rest;
  } rows[] = {
      {"status of an untouched machine", {}, StatusRequestFrame(7), "000000",
       "1A0055020B190C030B05"
       "0007"
       "00001E000000000000"
       "00000000000000"
       "00000000000000"
       "000000"},  // the last byte, 01 (pause function on), lost
      {"stored subtitle with a text", staticText(bytesOf({0xB0, 0xA1, 0xFF, 0xB0, 0xA2})), StoredSubtitleQuery(7),
       "01200005", "B0A1FFB0"},
      // Only the 4-byte head and no text: the head itself is short and nothing follows it.
      {"no stored subtitle", {}, StoredSubtitleQuery(7), "000000", ""},
      {"service read of 11 bytes", {}, ServiceReadFrame(0), "00010203040506070809", ""},
  };
  for (const auto& row : rows) {
    SimLine line({7});
    ASSERT_TRUE(line.setFault(7, {Fault::Kind::ShortByOne, 0}));
    if (!row.before.isEmpty()) line.receive(row.before);
    const QList<Answer> answers = line.answer(row.query);
    ASSERT_EQ(answers.size(), 1) << row.name;
    EXPECT_EQ(answers[0].delayMs, 0) << row.name;
    EXPECT_EQ(HexReply(answers[0].bytes), QString::fromLatin1(row.first)) << row.name;
    EXPECT_EQ(HexReply(answers[0].rest), QString::fromLatin1(row.rest)) << row.name;
  }
}

TEST(FaultSim, GarbageKeepsTheLengthAndIsNeverTheAnswer) {
  SimLine clean({7});
  const QByteArray status = ask(clean, StatusRequestFrame(7));
  SimLine line({7});
  line.setFault(7, {Fault::Kind::Garbage, 0});
  for (int i = 0; i < 300; ++i) {
    const QByteArray presence = line.receive(PresenceQueryFrame(7));
    ASSERT_EQ(presence.size(), 1);
    EXPECT_NE(presence[0], '\x07');
  }
  const QByteArray garbled = ask(line, StatusRequestFrame(7));
  EXPECT_EQ(garbled.size(), status.size());
  EXPECT_NE(garbled, status);
}

TEST(FaultSim, AFaultyDeviceStillActsOnFrames) {
  SimLine line({7});
  line.setFault(7, {Fault::Kind::Silent, 0});
  line.receive(DisplayFunctionFrame(AddressTarget{}, 8));
  EXPECT_EQ(line.device(7)->state().displayFunction, 8);
  EXPECT_TRUE(line.receive(VerifyFrame(7)).isEmpty());
}

TEST(FaultSim, TheLineGoesDeadAfterTheCutCount) {
  SimLine line({7});
  ASSERT_TRUE(line.setFault(7, {Fault::Kind::CutAfterBytes, 10}));
  EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(7))), QStringLiteral("07"));  // bytes 1..6
  EXPECT_FALSE(line.isCut());
  EXPECT_TRUE(line.receive(PresenceQueryFrame(7)).isEmpty());  // only bytes 7..10 arrive
  EXPECT_TRUE(line.isCut());
  EXPECT_EQ(line.received(), 10);
  EXPECT_TRUE(line.receive(PresenceQueryFrame(7)).isEmpty());
  EXPECT_EQ(line.received(), 10);
}

TEST(FaultSim, AFaultForAnAddressWithoutADeviceIsRefused) {
  SimLine line({7});
  EXPECT_FALSE(line.setFault(9, {Fault::Kind::Silent, 0}));
  EXPECT_FALSE(line.setFault(9, {Fault::Kind::CutAfterBytes, 1}));
  EXPECT_EQ(HexReply(line.receive(PresenceQueryFrame(7))), QStringLiteral("07"));
  EXPECT_FALSE(line.isCut());
}

TEST(FaultOption, TextsAndTheirFaults) {
  const struct {
    const char* text;
    bool ok;
    int address;
    Fault::Kind kind;
    int arg;
  } rows[] = {
      {"7:silent", true, 7, Fault::Kind::Silent, 0},
      {"0:slow:300", true, 0, Fault::Kind::Slow, 300},
      {"254:wrong", true, 254, Fault::Kind::WrongByte, 0},
      {"12:extra", true, 12, Fault::Kind::ExtraByte, 0},
      {"3:GARBAGE", true, 3, Fault::Kind::Garbage, 0},
      {"3:cut:4096", true, 3, Fault::Kind::CutAfterBytes, 4096},
      {"9:short", true, 9, Fault::Kind::ShortByOne, 0},
      {"9: Short ", true, 9, Fault::Kind::ShortByOne, 0},
      {"9:short:1", false, 0, Fault::Kind::None, 0},
      {"9:shor", false, 0, Fault::Kind::None, 0},
      {"255:silent", false, 0, Fault::Kind::None, 0},
      {"7:slow", false, 0, Fault::Kind::None, 0},
      {"7:slow:-5", false, 0, Fault::Kind::None, 0},
      {"7:slow:60001", false, 0, Fault::Kind::None, 0},
      {"7:cut:x", false, 0, Fault::Kind::None, 0},
      {"7:wrong:1", false, 0, Fault::Kind::None, 0},
      {"7:bogus", false, 0, Fault::Kind::None, 0},
      {"silent", false, 0, Fault::Kind::None, 0},
      {"x:silent", false, 0, Fault::Kind::None, 0},
  };
  for (const auto& row : rows) {
    const auto got = parseDeviceFault(QString::fromLatin1(row.text));
    ASSERT_EQ(got.has_value(), row.ok) << row.text;
    if (!got) continue;
    EXPECT_EQ(got->address, row.address) << row.text;
    EXPECT_EQ(got->fault.kind, row.kind) << row.text;
    EXPECT_EQ(got->fault.arg, row.arg) << row.text;
  }
}

TEST(FaultSim, ACutAndAnAnswerFaultCombine) {
  SimLine line({7});
  ASSERT_TRUE(line.setFault(7, {Fault::Kind::Slow, 300}));
  ASSERT_TRUE(line.setFault(7, {Fault::Kind::CutAfterBytes, 6}));
  const QList<Answer> answers = line.answer(PresenceQueryFrame(7));
  ASSERT_EQ(answers.size(), 1);
  EXPECT_EQ(answers[0].delayMs, 300);
  EXPECT_EQ(HexReply(answers[0].bytes), QStringLiteral("07"));
  EXPECT_TRUE(line.isCut());
}

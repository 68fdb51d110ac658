// The telnet layer of rfc2217:// lines: known answers for every byte it builds and reads.
#include <gtest/gtest.h>

#include "link/telnet_codec.h"

using namespace caption;

namespace {

QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

struct BuildRow {
  const char* name;
  QByteArray built;
  const char* expected;
};

}  // namespace

TEST(TelnetCodec, BuildsKnownBytes) {
  const BuildRow rows[] = {
      {"plain data", telnet::escapeData(hex("41420D")), "41420D"},
      {"0xFF doubled", telnet::escapeData(hex("01FF02FFFF")), "01FFFF02FFFFFFFF"},
      {"empty data", telnet::escapeData({}), ""},
      {"rate 9600", telnet::setBaudRate(9600), "FFFA2C0100002580FFF0"},
      {"rate 115200", telnet::setBaudRate(115200), "FFFA2C010001C200FFF0"},
      {"rate with 0xFF bytes escaped", telnet::setBaudRate(0xFFFF), "FFFA2C010000FFFFFFFFFFF0"},
      {"8 data bits", telnet::setDataSize(8), "FFFA2C0208FFF0"},
      {"no parity", telnet::setParity(telnet::kParityNone), "FFFA2C0301FFF0"},
      {"1 stop bit", telnet::setStopSize(telnet::kStopOne), "FFFA2C0401FFF0"},
      {"purge receive", telnet::purgeData(telnet::kPurgeReceive), "FFFA2C0C01FFF0"},
      {"purge both", telnet::purgeData(telnet::kPurgeBoth), "FFFA2C0C03FFF0"},
      {"line settings 1200",
       telnet::lineSettings(1200), "FFFA2C01000004B0FFF0" "FFFA2C0208FFF0" "FFFA2C0301FFF0" "FFFA2C0401FFF0"},
  };
  for (const BuildRow& row : rows) EXPECT_EQ(row.built.toHex().toUpper(), QByteArray(row.expected)) << row.name;
}

TEST(TelnetCodec, OpeningOffersBinaryGoAheadAndComPort) {
  telnet::Session s;
  EXPECT_EQ(s.opening().toHex().toUpper(), QByteArray("FFFB00FFFD00FFFB03FFFD03FFFB2C"));
  EXPECT_FALSE(s.comPortAgreed().has_value());
}

namespace {

struct FeedRow {
  const char* name;
  bool opened;           // opening() sent first
  const char* chunks[3];  // fed one after another (nullptr ends)
  const char* data;       // all data returned
  const char* answers;    // all answers due
};

}  // namespace

TEST(TelnetCodec, ReadsDataAndAnswersNegotiation) {
  const FeedRow rows[] = {
      {"plain data", true, {"414243", nullptr}, "414243", ""},
      {"doubled 0xFF is one data byte", true, {"41FFFF42", nullptr}, "41FF42", ""},
      {"IAC IAC split across reads", true, {"41FF", "FF42", nullptr}, "41FF42", ""},
      {"NOP and GA carry nothing", true, {"41FFF142FFF9", nullptr}, "4142", ""},
      {"refuses the server's echo", true, {"FFFB01", nullptr}, "", "FFFE01"},
      {"refuses to send a terminal type", true, {"FFFD18", nullptr}, "", "FFFC18"},
      {"agreement to our own offers is not answered", true, {"FFFD00FFFB00FFFD03FFFB03FFFD2C", nullptr}, "", ""},
      {"unasked binary from the server is accepted", false, {"FFFB00", nullptr}, "", "FFFD00"},
      {"unasked DO binary is accepted", false, {"FFFD00", nullptr}, "", "FFFB00"},
      {"a repeated WILL is not answered again", false, {"FFFB03", "FFFB03", nullptr}, "", "FFFD03"},
      {"WONT of an enabled option is acknowledged once", false, {"FFFB00", "FFFC00", "FFFC00"}, "", "FFFD00FFFE00"},
      {"verb split from its option", true, {"41FF", "FB", "0142"}, "4142", "FFFE01"},
      {"server reply between data", true, {"41FFFA2C6500002580FFF042", nullptr}, "4142", ""},
      {"subnegotiation split across reads", true, {"FFFA2C65", "0000", "2580FFF043"}, "43", ""},
  };
  for (const FeedRow& row : rows) {
    telnet::Session s;
    if (row.opened) s.opening();
    QByteArray data;
    QByteArray answers;
    for (const char* chunk : row.chunks) {
      if (chunk == nullptr) break;
      data += s.feed(hex(chunk));
      answers += s.takeAnswers();
    }
    EXPECT_EQ(data.toHex().toUpper(), QByteArray(row.data)) << row.name;
    EXPECT_EQ(answers.toHex().toUpper(), QByteArray(row.answers)) << row.name;
  }
}

TEST(TelnetCodec, RemembersTheServersComPortAnswers) {
  telnet::Session s;
  s.opening();
  s.feed(hex("FFFD2C"));
  EXPECT_EQ(s.comPortAgreed(), std::optional<bool>(true));
  EXPECT_TRUE(s.takeAnswers().isEmpty());  // agreeing to our offer needs no answer
  EXPECT_EQ(s.comPortReplies(), 0);
  // SET-BAUDRATE reply with escaped 0xFF bytes in the rate, then the other three replies.
  s.feed(hex("FFFA2C650000FFFFFFFFFFF0" "FFFA2C6608FFF0" "FFFA2C6701FFF0" "FFFA2C6801FFF0"));
  EXPECT_EQ(s.serverBaudRate(), std::optional<quint32>(0xFFFF));
  EXPECT_EQ(s.comPortReplies(), 4);
  s.feed(hex("FFFA2C6500009600FFF0"));
  EXPECT_EQ(s.serverBaudRate(), std::optional<quint32>(0x9600));
  // A client command echoed back is no reply; a broken subnegotiation is dropped.
  s.feed(hex("FFFA2C0100002580FFF0" "FFFA2C65FF41"));
  EXPECT_EQ(s.comPortReplies(), 5);
  s.feed(hex("FFFE2C"));
  EXPECT_EQ(s.comPortAgreed(), std::optional<bool>(false));
  // The option was on, so turning it off is acknowledged.
  EXPECT_EQ(s.takeAnswers().toHex().toUpper(), QByteArray("FFFC2C"));
}

// What a hostile server sends costs bounded memory: an endless subnegotiation keeps at most its
// first bytes and is dropped at its end, data after it is still read, and a flood of proposals
// leaves at most a bounded queue of answers.
TEST(TelnetCodec, HostileInputStaysBounded) {
  telnet::Session s;
  s.opening();
  EXPECT_FALSE(s.heardCommand());
  EXPECT_EQ(s.feed(QByteArray("plain data")), QByteArray("plain data"));
  EXPECT_FALSE(s.heardCommand());  // data alone is no telnet
  // A SET-BAUDRATE reply hidden behind a megabyte of subnegotiation is not taken.
  EXPECT_TRUE(s.feed(hex("FFFA2C65") + QByteArray(1 << 20, '\x01') + hex("FFF0") + "after").endsWith("after"));
  EXPECT_EQ(s.comPortReplies(), 0);
  EXPECT_TRUE(s.heardCommand());
  // A short one afterwards is read again.
  s.feed(hex("FFFA2C6500002580FFF0"));
  EXPECT_EQ(s.serverBaudRate(), std::optional<quint32>(9600));
  QByteArray flood;
  for (int i = 0; i < 10000; ++i) flood += hex("FFFD63");  // DO 99, refused each time
  EXPECT_TRUE(s.feed(flood).isEmpty());
  const QByteArray answers = s.takeAnswers();
  EXPECT_LE(answers.size(), telnet::Session::kMaxPendingAnswers);
  EXPECT_TRUE(answers.startsWith(hex("FFFC63")));
}

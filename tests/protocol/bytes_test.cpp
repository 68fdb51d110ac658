/*
 * Pins the byte helpers other protocol tests rely on: the XOR check, high-byte-first words, and
 * hex text in both directions.
 */
#include <gtest/gtest.h>

#include "protocol/bytes.h"

using namespace caption;

TEST(Bytes, XorCheckCoversTheStatedRun) {
  const QByteArray b = bytesOf({0x5A, 0x5B, 0xFF, 0x22, 0x02, 0x01});
  // Without an end the run goes to the last byte: 0x02 ^ 0x01 = 0x03.
  EXPECT_EQ(XorCheck(b, 4), 0x03);
  EXPECT_EQ(XorCheck(b, 0, 2), 0x5A ^ 0x5B);
  EXPECT_EQ(XorCheck(QByteArray()), 0);
}

TEST(Bytes, WordsAreHighByteFirst) {
  QByteArray b;
  appendWord(b, 470);
  EXPECT_EQ(b, bytesOf({0x01, 0xD6}));
  appendWord(b, 65535);
  EXPECT_EQ(wordAt(b, 2), 65535);
  EXPECT_EQ(wordAt(b, 0), 470);
}

TEST(Bytes, HexReplyIsUpperCaseWithLeadingZeros) {
  EXPECT_EQ(HexReply(bytesOf({0x5A, 0x0F, 0xFF})), QStringLiteral("5A0FFF"));
  EXPECT_EQ(HexReply(bytesOf({0x0A})), QStringLiteral("0A"));
  EXPECT_EQ(HexReply(bytesOf({0x00})), QStringLiteral("00"));
  EXPECT_EQ(HexReply(QByteArray()), QString());
}

TEST(Bytes, ParseHexAcceptsBlanksAndRejectsJunk) {
  EXPECT_EQ(parseHex(QStringLiteral("5A 5b ff")), bytesOf({0x5A, 0x5B, 0xFF}));
  // An odd digit or a bad one empties the whole result, never a part.
  EXPECT_TRUE(parseHex(QStringLiteral("5A 5")).isEmpty());
  EXPECT_TRUE(parseHex(QStringLiteral("5G")).isEmpty());
}

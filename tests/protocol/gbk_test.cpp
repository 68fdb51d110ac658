/*
 * Pins the conversion between text and the GBK bytes sent to the devices. EncodeScrollText gives
 * the scroll codes, in which single-byte characters are widened to A3 and the byte plus 0x80,
 * while toGbk and fromGbk convert plain file text and leave ASCII and line breaks as they are.
 * findUnsendable reports the first character the devices cannot take, with its position, and an
 * empty result means the text can be sent.
 */
#include <gtest/gtest.h>

#include "protocol/bytes.h"
#include "protocol/gbk.h"

using namespace caption;

struct EncodeRow {
  const char* name;
  const char* text;  // UTF-8
  const char* hex;   // expected code bytes
};

class EncodeScrollTextTable : public ::testing::TestWithParam<EncodeRow> {};

// Space and CR LF do not follow the A3 rule and become A1A1, while a lone LF becomes the single
// byte A1. Trailing ones are dropped, but a text of blanks alone is kept.
TEST_P(EncodeScrollTextTable, GivesTheDeviceCodes) {
  const EncodeRow& row = GetParam();
  EXPECT_EQ(HexReply(EncodeScrollText(QString::fromUtf8(row.text))), QString::fromLatin1(row.hex)) << row.name;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EncodeScrollTextTable,
    ::testing::Values(
        EncodeRow{"chinese_letter_space_digit", "中A 1", "D6D0A3C1A1A1A3B1"},
        EncodeRow{"comma_is_full_width", ",", "A3AC"},
        EncodeRow{"trailing_blanks_and_breaks_dropped", "AB \r\n \r\n", "A3C1A3C2"},
        EncodeRow{"inner_crlf_is_one_full_width_space", "A\r\nB", "A3C1A1A1A3C2"},
        EncodeRow{"lone_lf_is_one_byte", "A\nB", "A3C1A1A3C2"},
        EncodeRow{"only_blanks_kept_whole", "  ", "A1A1A1A1"},
        EncodeRow{"ideographic_space_kept", "\xE3\x80\x80", "A1A1"},
        EncodeRow{"code_17_is_the_first_sendable", "\x11", "A391"},
        EncodeRow{"tilde", "~", "A3FE"},
        EncodeRow{"gbk_extension_character", "\xE9\xBE\x98", "FD93"}),
    [](const ::testing::TestParamInfo<EncodeRow>& p) { return std::string(p.param.name); });

TEST(Gbk, UnsendableCharactersAreFound) {
  const auto emoji = findUnsendable(QString::fromUtf8("好\xF0\x9F\x98\x80"));
  ASSERT_TRUE(emoji.has_value());
  // Positions count UTF-16 units from 0. The emoji takes two units, and both are handed back as
  // one character.
  EXPECT_EQ(emoji->position, 1);
  EXPECT_EQ(emoji->character, QString::fromUtf8("\xF0\x9F\x98\x80"));

  const auto tab = findUnsendable(QStringLiteral("a\tb"));
  ASSERT_TRUE(tab.has_value());
  EXPECT_EQ(tab->position, 1);

  EXPECT_FALSE(findUnsendable(QString::fromUtf8("中文 ABC\r\n")).has_value());
  // The lower limit lies between 16 and 17; 17 itself is sent as A3 91.
  EXPECT_TRUE(findUnsendable(QString(QChar(16))).has_value());
  EXPECT_FALSE(findUnsendable(QString(QChar(17))).has_value());
}

// Code page 936 gives the euro sign the single byte 0x80; the devices have no form for a single
// byte above 0x7F (it would be sent as A3 and a wrapped byte), so it is refused like an emoji.
TEST(Gbk, SingleByteCodesAbove7FAreUnsendable) {
  EXPECT_EQ(gbkCodeOf(QString::fromUtf8("\xE2\x82\xAC")), QByteArray("\x80"));
  const auto euro = findUnsendable(QString::fromUtf8("价格10\xE2\x82\xAC"));
  ASSERT_TRUE(euro.has_value());
  EXPECT_EQ(euro->position, 4);
  EXPECT_EQ(euro->character, QString::fromUtf8("\xE2\x82\xAC"));
  EXPECT_FALSE(findUnsendable(QString(QChar(0x7F))).has_value());
}

TEST(Gbk, RoundTripOfFileText) {
  const QString text = QString::fromUtf8("欢迎使用多功能彩色滚动字幕机。\r\nABC");
  const auto bytes = toGbk(text);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(bytes->left(2), QByteArray("\xBB\xB6"));  // 欢
  EXPECT_EQ(fromGbk(*bytes), text);
  // One character without a GBK code makes the whole conversion fail, with no partial bytes.
  EXPECT_FALSE(toGbk(QString::fromUtf8("\xF0\x9F\x98\x80")).has_value());
}

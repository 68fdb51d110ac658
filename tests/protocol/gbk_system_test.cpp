// The system's GBK converter stands in front of ICU's (protocol/gbk_system.h): these tests hold
// the answers to ICU's, character by character and byte pair by byte pair, so the system's part
// can never change a byte a device receives or a text a settings file gives back.
#include <gtest/gtest.h>

#include <QStringDecoder>
#include <QStringList>
#include <QStringEncoder>

#include "protocol/bytes.h"
#include "protocol/gbk.h"
#include "protocol/gbk_system.h"

using namespace caption;

namespace {

// ICU's code of one character, with the round trip gbkCodeOf asks for.
QByteArray icuCodeOf(QStringView ch) {
  if (ch.size() == 1 && ch[0].unicode() < 0x80) return QByteArray(1, static_cast<char>(ch[0].unicode()));
  QStringEncoder encoder("GBK", QStringConverter::Flag::Stateless);
  const QByteArray bytes = encoder.encode(ch);
  if (encoder.hasError() || bytes.isEmpty()) return {};
  QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  const QString back = decoder.decode(bytes);
  if (decoder.hasError() || back != ch) return {};
  return bytes;
}

QString icuDecode(const QByteArray& bytes) {
  QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
  return decoder.decode(bytes);
}

QString character(char32_t code) { return QString::fromUcs4(&code, 1); }

bool systemHasGbk() { return gbk_system::encode(QString::fromUtf8("欢")).has_value(); }

}  // namespace

TEST(GbkSystem, EveryCharacterGetsIcusCode) {
  int systemCodes = 0;
  for (char32_t code = 0; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code < 0xE000) continue;
    const QString ch = character(code);
    const QByteArray icu = icuCodeOf(ch);
    ASSERT_EQ(gbkCodeOf(ch), icu) << "U+" << std::hex << static_cast<unsigned>(code);
    const auto system = gbk_system::encode(ch);
    if (!system) continue;
    ASSERT_EQ(*system, icu) << "the system's code of U+" << std::hex << static_cast<unsigned>(code);
    ++systemCodes;
  }
  // On a system with a converter it answers for the common characters, ICU for the rest.
  if (systemHasGbk()) {
    EXPECT_GT(systemCodes, 20000);
  }
}

TEST(GbkSystem, EveryByteAndBytePairDecodesAsIcuDecodesIt) {
  for (int lead = 0; lead < 256; ++lead) {
    const QByteArray one(1, static_cast<char>(lead));
    ASSERT_EQ(fromGbk(one), icuDecode(one)) << HexReply(one).toStdString();
    for (int trail = 0; trail < 256; ++trail) {
      QByteArray pair = one;
      pair += static_cast<char>(trail);
      ASSERT_EQ(fromGbk(pair), icuDecode(pair)) << HexReply(pair).toStdString();
      // Followed by more text: a bad pair must not swallow what comes after it differently.
      const QByteArray more = pair + QByteArray("A\xB0\xA1");
      ASSERT_EQ(fromGbk(more), icuDecode(more)) << HexReply(more).toStdString();
      const auto system = gbk_system::decode(pair);
      if (system) {
        ASSERT_EQ(*system, icuDecode(pair)) << HexReply(pair).toStdString();
      }
    }
  }
}

// The characters ICU alone knows (a user-defined code, a lone surrogate, an emoji) still come
// out as before, alone and inside a text the system could otherwise take whole.
TEST(GbkSystem, WhatTheSystemDeclinesGoesToIcu) {
  const QString userDefined = QString(QChar(0xE000));  // ICU: AA A1, in a user-defined area
  EXPECT_EQ(HexReply(gbkCodeOf(userDefined)), QStringLiteral("AAA1"));
  EXPECT_EQ(fromGbk(QByteArray("\xAA\xA1")), userDefined);
  const QString mixed = QString::fromUtf8("欢") + userDefined + QStringLiteral("A");
  const auto bytes = toGbk(mixed);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_EQ(HexReply(*bytes), QStringLiteral("BBB6AAA141"));
  EXPECT_EQ(fromGbk(*bytes), mixed);

  const QString emoji = QString::fromUtf8("好\xF0\x9F\x98\x80");
  EXPECT_FALSE(toGbk(emoji).has_value());
  EXPECT_FALSE(gbk_system::encode(emoji).has_value());
  const QString loneSurrogate = QString::fromUtf8("好") + QChar(0xD800);
  EXPECT_FALSE(toGbk(loneSurrogate).has_value());
  // A lead byte cut off at the end: what ICU makes of it, not a system error.
  EXPECT_EQ(fromGbk(QByteArray("A\xB0")), icuDecode(QByteArray("A\xB0")));
}

// A file's text: the system's bytes where it has every code, ICU's substitutes where it has not.
TEST(GbkSystem, FileBytesMatchIcusWithAndWithoutSubstitutes) {
  const QStringList texts{QString(), QStringLiteral("COM1"), QString::fromUtf8("欢迎使用多功能彩色滚动字幕机。\r\n价格10€"),
                          QString::fromUtf8("好\xF0\x9F\x98\x80好"), QString::fromUtf8("欢") + QChar(0xE000)};
  for (const QString& text : texts) {
    QStringEncoder icu("GBK");
    EXPECT_EQ(toGbkReplacing(text), icu.encode(text)) << text.toStdString();
  }
  if (systemHasGbk()) {  // the common texts are the system's work
    EXPECT_EQ(gbk_system::encode(QString::fromUtf8("欢迎")), QByteArray("\xBB\xB6\xD3\xAD"));
    EXPECT_EQ(gbk_system::decode(QByteArray("\xBB\xB6\xD3\xAD")), QString::fromUtf8("欢迎"));
  }
}

// The request bodies read strictly, without a server: what each reader makes of a body.

#include <gtest/gtest.h>

#include "service/api_input.h"

namespace caption::service {
namespace {

QJsonObject body(const char* json) { return parseObject(QByteArray(json)); }

TEST(ApiInputTest, TargetsAndTheDeliveryCheck) {
  struct Case {
    const char* json;
    AddressMode mode;
    // Built with an explicit length where it holds address 0, since a plain literal would end at
    // that byte.
    QByteArray queue;
    std::optional<quint8> address;
    bool verify;
  };
  // The expected `verify` shows the rule: a broadcast stays unchecked even when the body asks for
  // the check, a single address is checked when the body says nothing, and an explicit false is
  // honoured. The queue keeps the order given, 3, 0, 254, without sorting.
  const QList<Case> cases{
      {R"({"text":"a"})", AddressMode::Broadcast, {}, std::nullopt, false},
      {R"({"text":"a","target":"all","verify":true})", AddressMode::Broadcast, {}, std::nullopt, false},
      {R"({"text":"a","target":{"address":255}})", AddressMode::Specified, {}, quint8(255), true},
      {R"({"text":"a","target":{"queue":[3,0,254]},"verify":false})", AddressMode::Queue, QByteArray("\x03\x00\xFE", 3),
       std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const ScrollTextRequest r = readScroll(body(c.json));
    EXPECT_EQ(r.delivery.target.mode, c.mode);
    EXPECT_EQ(r.delivery.target.queue, c.queue);
    EXPECT_EQ(r.delivery.target.address, c.address);
    EXPECT_EQ(r.delivery.verify, c.verify);
  }
}

TEST(ApiInputTest, RefusalsNameTheFieldAndKeepTheirCode) {
  struct Case {
    const char* route;
    const char* json;
    const char* code;
    const char* message;
  };
  // Address 255 is refused inside a queue although the test above accepts it as a single address.
  // When `from` is 9 and `to` is 3, the refusal names `to`.
  const QList<Case> cases{
      {"scroll", R"({"text":"a","target":{"queue":[]}})", "out_of_range", "target.queue 的地址个数"},
      {"scroll", R"({"text":"a","target":{"queue":[1,255]}})", "out_of_range", "target.queue"},
      {"scroll", R"({"text":"a","target":{"address":1,"queue":[1]}})", "bad_field", "target"},
      {"scan", R"({"from":9,"to":3})", "out_of_range", "to"},
      {"scan", R"({"addresses":[1,1]})", "bad_field", "重复"},
      {"identity", R"({"channels":[4]})", "out_of_range", "channels"},
      {"notify", R"({"title":"t"})", "missing_field", "message"},
      {"notify", R"({"message":"m","priority":"high"})", "unknown_field", "priority"},
      {"qr", R"({"data":"x","gray":651})", "out_of_range", "gray"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // `acceptsBody` has to reach the same verdict as the reader that is called below with the same
    // body.
    EXPECT_FALSE(acceptsBody(QString::fromLatin1(c.route), QByteArray(c.json)));
    try {
      const QJsonObject o = body(c.json);
      const QString route = QString::fromLatin1(c.route);
      if (route == QStringLiteral("scroll")) readScroll(o);
      else if (route == QStringLiteral("scan")) readScan(o);
      else if (route == QStringLiteral("identity")) readIdentity(o);
      else if (route == QStringLiteral("notify")) readNotifyText(o);
      else readQrCode(o);
      // Reached only when the reader returned without throwing; otherwise control is already in
      // the handler.
      ADD_FAILURE() << "accepted";
    } catch (const ApiError& e) {
      EXPECT_EQ(e.code, QString::fromLatin1(c.code));
      // The table holds a fragment of the message, so the wording around the field name may change
      // without breaking the test.
      EXPECT_TRUE(e.message.contains(QString::fromUtf8(c.message))) << e.message.toStdString();
    }
  }
}

// The title goes in front with a full-width colon and the line feed becomes a space. A title of
// spaces alone counts as absent, so no colon is left behind.
TEST(ApiInputTest, ANotificationIsOneLineWithItsTitle) {
  EXPECT_EQ(readNotifyText(body(R"({"message":"门铃\n请开门","title":"前台"})")), QStringLiteral("前台：门铃 请开门"));
  EXPECT_EQ(readNotifyText(body(R"({"message":"m","title":"  "})")), QStringLiteral("m"));
  // What Home Assistant may add is taken and left alone.
  EXPECT_EQ(readNotifyText(body(R"({"message":"m","data":{"x":1},"target":["a"]})")), QStringLiteral("m"));
}

TEST(ApiInputTest, AScanWithoutAddressesAsksEveryOne) {
  // 255 addresses is the count from 0 to 254. The next case shows the upper end when `to` is
  // missing: 250 gives the five bytes FA to FE.
  EXPECT_EQ(readScan(body("{}")).addresses.size(), 255);
  EXPECT_EQ(readScan(body(R"({"from":250})")).addresses, QByteArray("\xFA\xFB\xFC\xFD\xFE"));
}

}  // namespace
}  // namespace caption::service

// The operator's page as the service hands it out (its files, without a token, under a strict
// Content-Security-Policy), and the routes made for it: the checks of a send without the send
// ("dry_run"), the window's checks of an entry box, and the schedule's next days.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

#include "service/page_files.h"
#include "service_fixture.h"

namespace caption::testing {
namespace {

class PageTest : public ServiceFixture {};

// The header is compared with this text byte for byte, so the order and spacing of the directives
// count. The adjacent literals join without a separator, hence the space at the end of the first.
constexpr const char* kPolicy =
    "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self' blob:; connect-src 'self'; "
    "base-uri 'none'; form-action 'none'; frame-ancestors 'none'";

TEST_F(PageTest, ThePageAndItsFilesComeWithoutATokenUnderTheirPolicy) {
  struct Case {
    const char* path;
    const char* type;
  };
  const QList<Case> cases{{"/", "text/html"},           {"/page.js", "text/javascript"}, {"/api.js", "text/javascript"},
                          {"/views.js", "text/javascript"}, {"/schedule.js", "text/javascript"},
                          {"/page.css", "text/css"},     {"/favicon.svg", "image/svg+xml"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The final `false` leaves the token out of the request; the same argument gives 401 on the
    // API route below.
    const HttpReply reply = request("GET", QString::fromLatin1(c.path), {}, {}, false);
    ASSERT_EQ(reply.status, 200);
    // Only the start of the type is compared, which leaves room for a charset after it.
    EXPECT_TRUE(reply.header("Content-Type").startsWith(c.type)) << reply.header("Content-Type").constData();
    EXPECT_EQ(reply.header("Content-Security-Policy"), QByteArray(kPolicy));
    EXPECT_EQ(reply.header("X-Content-Type-Options"), "nosniff");
    // "no-cache" lets a browser keep its copy but makes it ask before each use. The ETag request
    // below is that question, and 304 with an empty body is the cheap answer.
    EXPECT_EQ(reply.header("Cache-Control"), "no-cache");
    EXPECT_FALSE(reply.body.isEmpty());
    // Asked again with its ETag: not sent again.
    const QByteArray etag = reply.header("ETag");
    ASSERT_FALSE(etag.isEmpty());
    const HttpReply again = request("GET", QString::fromLatin1(c.path), {}, {{"If-None-Match", etag}}, false);
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.isEmpty());
  }
  // The API behind it still wants the token, and other paths are unknown.
  EXPECT_EQ(request("GET", QStringLiteral("/api/v1/devices"), {}, {}, false).status, 401);
  EXPECT_EQ(request("GET", QStringLiteral("/page.js.map"), {}, {}, false).status, 404);
  EXPECT_EQ(request("GET", QStringLiteral("/../tokens.json"), {}, {}, false).status, 404);
  // The page's path answers GET; another method there is reported as an unknown path, not as a
  // method that is not allowed.
  EXPECT_EQ(request("POST", QStringLiteral("/"), "{}", {}, false).status, 404);
  // The page is not an API route: the route table (and so the document) leaves it out.
  for (const service::RouteInfo& r : service::StationService::routes())
    EXPECT_TRUE(r.path.startsWith(QStringLiteral("/api/v1/"))) << r.path.toStdString();
}

TEST_F(PageTest, TheHtmlHoldsNoInlineScriptOrStyleAndEveryFileItNamesIsServed) {
  const HttpReply html = request("GET", QStringLiteral("/"), {}, {}, false);
  ASSERT_EQ(html.status, 200);
  const QString text = QString::fromUtf8(html.body);
  // A script element without src, a style element or attribute, an on... handler: the policy
  // would block them, so the page must not need them.
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("<script(?![^>]*\\bsrc=)[^>]*>"))));
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("<style\\b"))));
  // The white space required before the name keeps attributes such as data-style from matching;
  // the handler pattern below works the same way.
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\sstyle\\s*="))));
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\son[a-z]+\\s*="))));
  // Refuses absolute addresses anywhere in the HTML, visible text included, so a plain link to
  // another site would fail here as well.
  EXPECT_FALSE(text.contains(QStringLiteral("http://")) || text.contains(QStringLiteral("https://")));
  // The raw string needs the `re` delimiter because the pattern itself contains a closing
  // parenthesis followed by a quote. It finds only double-quoted paths that begin with a slash.
  static const QRegularExpression named(QStringLiteral(R"re((?:src|href)="(/[^"]*)")re"));
  int files = 0;
  for (auto m = named.globalMatch(text); m.hasNext(); ++files) {
    const QString path = m.next().captured(1);
    EXPECT_EQ(request("GET", path, {}, {}, false).status, 200) << path.toStdString();
  }
  // Without a minimum, a change in the HTML's quoting could leave the pattern with no matches and
  // the loop above would pass without testing anything.
  EXPECT_GE(files, 3);
  // Each module the scripts import is served too, and none puts text in as HTML.
  for (const QString& path : service::pagePaths()) {
    if (!path.endsWith(QStringLiteral(".js"))) continue;
    SCOPED_TRACE(path.toStdString());
    const QString script = QString::fromUtf8(request("GET", path, {}, {}, false).body);
    // Sees only imports written with single quotes, "./" and a name in lowercase letters. Any
    // other form would go by unchecked. The slash added below turns the module name into the path
    // that `pageFile` expects.
    static const QRegularExpression imported(QStringLiteral(R"re(from '\./([a-z]+\.js)')re"));
    for (auto m = imported.globalMatch(script); m.hasNext();) {
      const QString module = QLatin1Char('/') + m.next().captured(1);
      EXPECT_TRUE(service::pageFile(module).has_value()) << module.toStdString();
    }
    // Even a mention of one of these names in a script's comment fails the test, since the whole
    // text is searched.
    EXPECT_FALSE(script.contains(QRegularExpression(QStringLiteral("innerHTML|outerHTML|insertAdjacentHTML|document\\.write"))));
  }
}

TEST_F(PageTest, ADryRunMakesTheSendsChecksAndSendsNothing) {
  struct Case {
    const char* name;
    const char* path;
    QByteArray body;
    int status;
    const char* message;  // part of the refusal; empty: accepted
  };
  // One character over the limit of 2000.
  const QString tooLong = QString(2001, QChar(0x4E2D));
  // Text that cannot be sent gives 422, while a `dry_run` of the wrong type gives 400. The first
  // row is accepted although address 9 is missing: a dry run asks no device, so it cannot notice.
  const QList<Case> cases{
      {"a good scroll to a queue with a missing address", "/api/v1/scroll",
       R"({"text":"欢迎","target":{"queue":[1,2,9]},"dry_run":true})", 200, ""},
      {"a blank message", "/api/v1/scroll", R"({"text":" ","dry_run":true})", 422, "输入信息不能为空"},
      {"a character the devices cannot show", "/api/v1/scroll", R"({"text":"a\u0007b","dry_run":true})", 422,
       "信息中有设备不能显示的字符"},
      {"over 2000 codes", "/api/v1/scroll", R"({"text":")" + tooLong.toUtf8() + R"(","dry_run":true})", 422,
       "超出范围，最多能发送2000个字符"},
      {"a good static text", "/api/v1/static", R"({"text":"静止","target":{"address":2},"dry_run":true})", 200, ""},
      {"a blank static text", "/api/v1/static", R"({"text":"","dry_run":true})", 422, "输入信息不能为空"},
      {"a good QR code", "/api/v1/qr", R"({"data":"https://example.org","caption":"扫码","dry_run":true})", 200, ""},
      {"a good text picture", "/api/v1/text-picture", R"({"text":"图文","dry_run":true})", 200, ""},
      {"dry_run of the wrong type", "/api/v1/scroll", R"({"text":"a","dry_run":"yes"})", 400, "dry_run"},
  };
  // Discards whatever was written to the line before this point, so that the check after the loop
  // sees the dry runs' writes alone.
  takeWrites();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpReply reply = post(QString::fromLatin1(c.path), c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body.constData();
    if (c.status == 200) {
      EXPECT_TRUE(reply.json.value(QStringLiteral("checked")).toBool()) << reply.body.constData();
      EXPECT_TRUE(reply.json.value(QStringLiteral("dry_run")).toBool());
    } else {
      EXPECT_TRUE(reply.json.value(QStringLiteral("message")).toString().contains(QString::fromUtf8(c.message)))
          << reply.body.constData();
    }
  }
  // Nothing reached the line, no file was left in the program folder, no event said otherwise.
  EXPECT_TRUE(takeWrites().isEmpty());
  EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath(QStringLiteral("EWM.bmp"))));
  // The same body without dry_run is sent, and the missing address is named.
  const HttpReply sent = post(QStringLiteral("/api/v1/scroll"), R"({"text":"欢迎","target":{"queue":[1,2,9]}})");
  // The counterpart of the first row: a real send queries the devices and so finds that 9 does not
  // answer, yet the reply is still 200, with the address listed in `failed_addresses`.
  EXPECT_EQ(sent.status, 200) << sent.body.constData();
  EXPECT_EQ(sent.json.value(QStringLiteral("failed_addresses")).toArray(), QJsonArray({9}));
  // Shows that `takeWrites` does see a send's bytes, which gives the empty result after the dry
  // runs its meaning.
  EXPECT_FALSE(takeWrites().isEmpty());
}

TEST_F(PageTest, AnEntryBoxIsCheckedByTheWindowsOwnRule) {
  struct Case {
    const char* box;
    const char* text;
    bool accepted;
    const char* message;
    double value;  // what the window reads, when accepted
  };
  // Halves go to the even neighbour: 2.5 is read as 2 and 3.5 as 4. An empty timer box is accepted
  // as 0. Number and range errors have separate messages, so "x" and "256" in the same box are
  // refused with different words.
  const QList<Case> cases{
      {"Text18", "30", true, "", 30},
      {"Text18", "", true, "", 0},
      {"Text18", "2.5", true, "", 2},
      {"Text18", "3.5", true, "", 4},
      {"Text18", "abc", false, "定时时间必须为十进制数", 0},
      {"Text18", "60001", false, "定时时间不能大于60000秒(16.6小时)", 0},
      {"Text1", "254", true, "", 254},
      {"Text1", "256", false, "地址码不能大于255", 0},
      {"Text1", "x", false, "地址码必须为0-255的十进制数", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.box) + " " + c.text);
    const HttpReply reply = post(QStringLiteral("/api/v1/input-check"),
                                 QStringLiteral(R"({"box":"%1","text":"%2"})").arg(QLatin1String(c.box), QLatin1String(c.text)).toUtf8());
    // A refused text is still a successful check: the status is 200 and the verdict is in
    // `accepted`. Only a box the service does not know gives 400.
    ASSERT_EQ(reply.status, 200) << reply.body.constData();
    EXPECT_EQ(reply.json.value(QStringLiteral("accepted")).toBool(), c.accepted);
    EXPECT_EQ(reply.json.value(QStringLiteral("message")).toString(), QString::fromUtf8(c.message));
    // The fallback of -1 differs from every expected value, so a missing `value` cannot pass for
    // the 0 of the empty box.
    if (c.accepted) EXPECT_EQ(reply.json.value(QStringLiteral("value")).toDouble(-1), c.value);
    else EXPECT_FALSE(reply.json.contains(QStringLiteral("value")));
  }
  const HttpReply unknown = post(QStringLiteral("/api/v1/input-check"), R"({"box":"Text99","text":"1"})");
  EXPECT_EQ(unknown.status, 400);
  EXPECT_EQ(request("POST", QStringLiteral("/api/v1/input-check"), R"({"box":"Text1","text":"1"})", {}, false).status, 401);
}

TEST_F(PageTest, TheTimelineShowsTheNextDaysAsTheWindowDrawsThem) {
  const QDateTime now = QDateTime::currentDateTime();
  // Starting tomorrow puts both entries ahead of the current time at whatever hour the test runs.
  const QDate tomorrow = now.date().addDays(1);
  const QString start = tomorrow.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 08:00");
  ASSERT_EQ(post(QStringLiteral("/api/v1/schedule/entries"),
                 QStringLiteral(R"({"name":"早间","kind":"scroll-replace","text":"早上好","start":"%1","end":"09:30"})")
                     .arg(start)
                     .toUtf8())
                .status,
            201);
  // It has the same start as the entry above but no end, so it should appear as a mark at one
  // moment and not as a block.
  ASSERT_EQ(post(QStringLiteral("/api/v1/schedule/entries"),
                 QStringLiteral(R"({"name":"关灯","kind":"captions-off","start":"%1"})").arg(start).toUtf8())
                .status,
            201);
  const HttpReply reply = get(QStringLiteral("/api/v1/schedule/timeline?days=7"));
  ASSERT_EQ(reply.status, 200) << reply.body.constData();
  const QJsonArray days = reply.json.value(QStringLiteral("days")).toArray();
  ASSERT_EQ(days.size(), 7);
  // The first day begins at today's local midnight, not at the time of the request.
  EXPECT_EQ(days[0].toObject().value(QStringLiteral("start")).toInteger(), now.date().startOfDay().toSecsSinceEpoch());
  static const char* const kWeekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
  // `dayOfWeek` counts from 1 for Monday to 7 for Sunday, hence the -1. A Monday on 14 December
  // would be labelled "12-14 周一".
  EXPECT_EQ(days[1].toObject().value(QStringLiteral("label")).toString(),
            tomorrow.toString(QStringLiteral("MM-dd 周")) + QString::fromUtf8(kWeekdays[tomorrow.dayOfWeek() - 1]));
  const qint64 eight = QDateTime(tomorrow, QTime(8, 0)).toSecsSinceEpoch();
  const QJsonArray blocks = reply.json.value(QStringLiteral("blocks")).toArray();
  // A second block here would mean that the entry without an end was drawn as a span, or that the
  // window was split.
  ASSERT_EQ(blocks.size(), 1) << reply.body.constData();
  const QJsonObject block = blocks[0].toObject();
  EXPECT_EQ(block.value(QStringLiteral("entry")).toString(), QStringLiteral("早间"));
  // An index into `days`, where 0 is today.
  EXPECT_EQ(block.value(QStringLiteral("day")).toInt(), 1);
  EXPECT_EQ(block.value(QStringLiteral("from")).toInteger(), eight);
  // From 08:00 to 09:30 is 90 minutes, or 5400 seconds.
  EXPECT_EQ(block.value(QStringLiteral("to")).toInteger(), eight + 90 * 60);
  EXPECT_EQ(block.value(QStringLiteral("rank")).toString(), QStringLiteral("window"));
  const QJsonArray marks = reply.json.value(QStringLiteral("marks")).toArray();
  ASSERT_EQ(marks.size(), 1);
  EXPECT_EQ(marks[0].toObject().value(QStringLiteral("entry")).toString(), QStringLiteral("关灯"));
  EXPECT_EQ(marks[0].toObject().value(QStringLiteral("at")).toInteger(), eight);
  EXPECT_EQ(get(QStringLiteral("/api/v1/schedule/timeline?days=0")).status, 400);
  EXPECT_EQ(get(QStringLiteral("/api/v1/schedule/timeline?days=32")).status, 400);
}

TEST_F(PageTest, AnEntryWhoseNameHoldsASlashIsReachedByItsEncodedName) {
  // The page names an entry in the path with encodeURIComponent: "/" becomes "%2F".
  const QString name = QStringLiteral("</script>午/晚");
  // The encoded name has to stay one path segment. Decoded before the route is split, its slashes
  // would make extra segments and the entry would not be found.
  const QString path = QStringLiteral("/api/v1/schedule/entries/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
  // Guards the test itself: with no encoded slash in the path, the requests below would not
  // exercise the case.
  ASSERT_TRUE(path.contains(QStringLiteral("%2F")));
  // The name goes into the JSON unescaped, which works because it contains no quote or backslash.
  const QByteArray body = QStringLiteral(R"({"name":"%1","kind":"captions-on","start":"2030-01-01 08:00"})").arg(name).toUtf8();
  ASSERT_EQ(post(QStringLiteral("/api/v1/schedule/entries"), body).status, 201);
  const HttpReply got = get(path);
  EXPECT_EQ(got.status, 200) << got.body.constData();
  EXPECT_EQ(got.json.value(QStringLiteral("entry")).toObject().value(QStringLiteral("name")).toString(), name);
  // The slash before "run" is a real separator, so the service must tell it apart from the encoded
  // ones in the name.
  EXPECT_EQ(post(path + QStringLiteral("/run"), "{}").status, 200);
  EXPECT_EQ(request("DELETE", path).status, 204);
  // The same path that found the entry now finds nothing, so the deletion reached the entry with
  // this very name.
  EXPECT_EQ(get(path).status, 404);
}

}  // namespace
}  // namespace caption::testing

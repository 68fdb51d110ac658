// Every content route against the service on loopback: a good request puts on the line exactly
// the frames the same operation puts there when called directly, and answers with its result;
// a bad one is refused with its status, code and message, and nothing reaches the line.

#include <QFile>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>

#include "device/control.h"
#include "picture/qr_logo_send.h"
#include "picture/static_picture.h"
#include "picture/work_surface.h"
#include "service/api_input.h"
#include "service_fixture.h"
#include "text/scroll_send.h"
#include "text/static_send.h"
#include "window_model/save_files.h"
#include "window_model/scroll_params_panel.h"
#include "window_sends/scroll_params.h"

namespace caption::testing {
namespace {

// The writes of `job` called straight on a line of the same devices, for comparison.
QList<QByteArray> directWrites(const std::function<Result(const SendContext&)>& job) {
  // The line and clock are made afresh for each call, with the addresses 1, 2 and 3 that the
  // fixture also uses by default, so the recorded bytes depend on the job and not on anything sent
  // before.
  VirtualClock clock;
  SimulatedLine line({1, 2, 3}, clock);
  LineWorker worker(line, clock, LineWorker::Mode::Inline);
  LineRecorder recorder;
  // The worker runs inline here, so the tap can be set straight from the test's thread. The
  // fixture's worker has a thread of its own, and there the tap is set inside a worker call.
  worker.link().setTap(&recorder);
  QTemporaryDir dir;
  service::RequestOperator op(false);
  // The result is dropped: callers compare bytes, and the outcome is checked on the HTTP side.
  worker.call<Result>(op, dir.path(), job);
  // The recorder is declared after the worker and so is destroyed before it; the link has to let
  // go of it first.
  worker.link().setTap(nullptr);
  QList<QByteArray> writes;
  // Events of other kinds are left out. The writes keep their order, because callers compare whole
  // lists.
  for (const LineEvent& e : recorder.takeAll())
    if (e.kind == LineEvent::Kind::Write) writes.append(e.bytes);
  return writes;
}

// The second member asks for the delivery check, which is what a body without "verify" is expected
// to get.
Delivery toQueue(QByteArray queue) { return Delivery{TargetChoice::queueOf(queue), true}; }

// One request and the call it must equal: path and body travel over HTTP, direct runs in
// directWrites(), and both have to yield the same list of writes.
struct GoodCase {
  const char* name;
  const char* path;
  const char* body;
  std::function<Result(const SendContext&)> direct;
  QList<int> failed;  // addresses the delivery check found silent
};

class RoutesTest : public ServiceFixture {};

TEST_F(RoutesTest, GoodRequestsPutTheOperationsOwnFramesOnTheLine) {
  const QList<GoodCase> cases{
      {"scroll to a queue with a missing address", "/api/v1/scroll",
       R"({"text":"早餐 7:30","target":{"queue":[1,2,9]}})",
       [](const SendContext& ctx) {
         ScrollTextRequest r;
         r.text = QStringLiteral("早餐 7:30");
         // The JSON queue [1,2,9] becomes one raw byte per address in the order given. No device 9
         // is on the line, so this row expects 9 among the failed addresses while the reply is
         // still 200.
         r.delivery = toQueue(QByteArray("\x01\x02\x09", 3));
         return SendScrollMessage(ctx, r);
       },
       {9}},
      {"scroll appended, small font, closing after 30 s, one address", "/api/v1/scroll",
       R"({"text":"A\nB","mode":"append","font":"small","close_after":30,"target":{"address":2}})",
       [](const SendContext& ctx) {
         ScrollTextRequest r;
         // The body's single \n is expected to reach the operation as \r\n, so the route has to
         // convert line ends before it sends.
         r.text = QStringLiteral("A\r\nB");
         r.write = ScrollWrite::Append;
         r.smallFont = true;
         r.autoCloseSeconds = 30;
         r.delivery = Delivery{TargetChoice::one(2), true};
         return SendScrollMessage(ctx, r);
       },
       {}},
      {"static text with its row", "/api/v1/static",
       R"({"text":"静止","spacing":3,"x":10,"y":20,"brightness":1,"background":4,"verify":false,"target":{"address":1}})",
       [](const SendContext& ctx) {
         StaticTextRequest r;
         r.text = QStringLiteral("静止");
         r.layout.spacing = 3;
         r.layout.x = 10;
         r.layout.y = 20;
         // Brightness 1 and background 4 arrive as two JSON fields but go out packed in one style
         // byte.
         r.layout.style = StyleByte(1, 4);
         r.delivery = Delivery{TargetChoice::one(1), false};
         return SendStaticMessage(ctx, r);
       },
       {}},
      {"text as a picture", "/api/v1/text-picture", R"({"text":"图","size":24})",
       [](const SendContext& ctx) {
         TextPictureRequest r;
         r.text.text = QStringLiteral("图");
         r.text.size = 24;
         // A surface made for this one call, so nothing drawn earlier can show up in the expected
         // frames.
         WorkSurface surface;
         return SendTextPicture(ctx, surface, r);
       },
       {}},
      {"QR code with its caption", "/api/v1/qr", R"({"data":"https://example.org","caption":"扫码"})",
       [](const SendContext& ctx) {
         QrCodeRequest r;
         r.text = QStringLiteral("https://example.org");
         r.caption.text = QStringLiteral("扫码");
         // The body has no field for this: a request with a caption must come out as a caption of
         // one line.
         r.caption.lineCount = 1;
         WorkSurface surface;
         return SendQrCode(ctx, surface, r);
       },
       {}},
      {"captions off", "/api/v1/captions", R"({"on":false})",
       [](const SendContext& ctx) { return SwitchCaptions(ctx, CaptionSwitchRequest{TargetChoice::everybody(), false}); },
       {}},
      {"display function 9 to a queue", "/api/v1/display-function", R"({"code":9,"target":{"queue":[3,1]}})",
       [](const SendContext& ctx) {
         // The queue keeps the caller's order, 3 before 1; a route that sorted the addresses would
         // produce other bytes.
         return SendDisplayFunction(ctx, DisplayFunctionRequest{TargetChoice::queueOf(QByteArray("\x03\x01", 2)), 9});
       },
       {}},
      {"a Home Assistant notification", "/api/v1/notify", R"({"message":"门铃","title":"前台"})",
       [](const SendContext& ctx) {
         ScrollTextRequest r;
         // Title and message are joined into one text, title first, with a full-width colon
         // between them. No target is given, so the request keeps its default delivery.
         r.text = QStringLiteral("前台：门铃");
         return SendScrollMessage(ctx, r);
       },
       {}},
  };
  // The service and its line live through all the cases while each direct run starts afresh, so a
  // frame that depended on an earlier request would break the comparison.
  for (const GoodCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the recorder, so that the writes taken below belong to this case alone.
    takeWrites();
    const HttpReply reply = post(QString::fromLatin1(c.path), QByteArray(c.body));
    EXPECT_EQ(reply.status, 200) << reply.body.constData();
    EXPECT_TRUE(reply.json.value(QStringLiteral("sent")).toBool());
    EXPECT_EQ(reply.json.value(QStringLiteral("outcome")).toString(), QStringLiteral("done"));
    // Compared as a list, so the order of the addresses counts as well as their values.
    QList<int> failed;
    for (const QJsonValue& v : reply.json.value(QStringLiteral("failed_addresses")).toArray()) failed.append(v.toInt());
    EXPECT_EQ(failed, c.failed);
    EXPECT_FALSE(reply.header("X-Request-Id").isEmpty());
    const QList<QByteArray> writes = takeWrites();
    // Without this, a request that sent nothing would pass whenever the direct call sent nothing
    // either.
    EXPECT_FALSE(writes.isEmpty());
    EXPECT_EQ(writes, directWrites(c.direct));
  }
}

TEST_F(RoutesTest, ScrollParametersLeftOutKeepWhatThePanelOpensWith) {
  // Only speed is given, so the remaining parameters have to be filled in by the route.
  const HttpReply reply = post(QStringLiteral("/api/v1/scroll-params"), R"({"speed":3,"target":{"address":1}})");
  EXPECT_EQ(reply.status, 200) << reply.body.constData();
  const QList<QByteArray> writes = takeWrites();
  QTemporaryDir other;
  service::RequestOperator op(false);
  // The expected values start from what the panel opens with over an empty folder, matching the
  // fixture's folder, which holds no saved parameters either. Then speed is replaced by the 3 from
  // the body.
  ScrollParamsRequest expected{Delivery{TargetChoice::one(1), true}, openedScrollParams(op, SaveFiles(other.path()))};
  expected.params.speed = 3;
  // The body does not mention saving, yet the request is expected to carry the save flag, which is
  // part of what is compared on the line.
  expected.params.save = true;
  EXPECT_EQ(writes, directWrites([&](const SendContext& ctx) {
              return SendAndSaveScrollParams(ctx, SaveFiles(other.path()), expected);
            }));
}

struct BadCase {
  const char* name;
  const char* path;
  // A byte array and not a plain pointer, because the oversized body is put together at run time.
  QByteArray body;
  int status;
  const char* code;
  const char* message;  // contained in the reply's message
};

TEST_F(RoutesTest, BadRequestsAreRefusedWithTheirCodeAndMessageAndSendNothing) {
  // The rows go by status: 400 for a body that cannot be read or has a wrong field, 413 for size,
  // 422 for what the send itself refuses, 415 for the wrong media type. The large body carries 70
  // * 1024 = 71680 letters. In the tab row the raw string leaves \t as a JSON escape, so the
  // service decodes it to character 9, and the message must contain that number.
  const QList<BadCase> cases{
      {"no text", "/api/v1/scroll", "{}", 400, "missing_field", "缺少字段 text"},
      {"text of the wrong type", "/api/v1/scroll", R"({"text":5})", 400, "bad_field", "字段 text 应为文字"},
      {"an unknown field", "/api/v1/scroll", R"({"text":"a","colour":"red"})", 400, "unknown_field", "未知字段 colour"},
      {"not an object", "/api/v1/scroll", "[1]", 400, "bad_json", "JSON 对象"},
      {"broken JSON", "/api/v1/scroll", "{\"text\":", 400, "bad_json", "不是有效的 JSON"},
      {"an address twice in a queue", "/api/v1/scroll", R"({"text":"a","target":{"queue":[1,1]}})", 400, "bad_field",
       "重复"},
      {"an address out of range", "/api/v1/scroll", R"({"text":"a","target":{"address":256}})", 400, "out_of_range",
       "target.address"},
      {"a target of another shape", "/api/v1/scroll", R"({"text":"a","target":"everyone"})", 400, "bad_field", "target"},
      {"an unknown field inside the target", "/api/v1/scroll", R"({"text":"a","target":{"address":1,"x":2}})", 400,
       "unknown_field", "target.x"},
      {"a close time past the devices' limit", "/api/v1/scroll", R"({"text":"a","close_after":60001})", 400,
       "out_of_range", "close_after"},
      {"a fraction where a whole number goes", "/api/v1/static", R"({"text":"a","x":1.5})", 400, "bad_field", "整数"},
      {"an unknown mode", "/api/v1/scroll", R"({"text":"a","mode":"insert"})", 400, "bad_field", "replace"},
      {"display function 11", "/api/v1/display-function", R"({"code":11})", 400, "out_of_range", "code"},
      {"captions without on", "/api/v1/captions", "{}", 400, "missing_field", "on"},
      {"a body over the JSON limit", "/api/v1/scroll", "{\"text\":\"" + QByteArray(70 * 1024, 'a') + "\"}", 413,
       "too_large", "过大"},
      // The send's own checks, with the window's messages.
      {"a blank message", "/api/v1/scroll", R"({"text":" "})", 422, "refused", "输入信息不能为空"},
      {"a tab in the text", "/api/v1/scroll", R"({"text":"a\tb"})", 422, "refused", "9"},
      {"a picture as JSON", "/api/v1/picture", R"({"height":5})", 415, "unsupported_media_type", "multipart"},
  };
  // Emptied once for the whole loop: the check after it covers all the cases together, so a
  // failure there does not say which case wrote.
  takeWrites();
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    const HttpReply reply = post(QString::fromLatin1(c.path), c.body);
    EXPECT_EQ(reply.status, c.status) << reply.body.constData();
    EXPECT_EQ(reply.json.value(QStringLiteral("code")).toString(), QString::fromLatin1(c.code));
    // The message holds Chinese text and is decoded as UTF-8; the codes are plain ASCII, for which
    // Latin-1 is enough.
    EXPECT_TRUE(reply.json.value(QStringLiteral("message")).toString().contains(QString::fromUtf8(c.message)))
        << reply.json.value(QStringLiteral("message")).toString().toStdString();
  }
  EXPECT_TRUE(takeWrites().isEmpty());
}

TEST_F(RoutesTest, UnknownPathsAndMethodsAreNamed) {
  EXPECT_EQ(get(QStringLiteral("/api/v1/nothing")).status, 404);
  // The path exists but takes POST, so the answer must be 405 and not the 404 of an unknown path.
  const HttpReply wrongMethod = get(QStringLiteral("/api/v1/scroll"));
  EXPECT_EQ(wrongMethod.status, 405);
  EXPECT_EQ(wrongMethod.json.value(QStringLiteral("code")).toString(), QStringLiteral("method_not_allowed"));
  // Both paths have the shape of a real route but carry a value it does not accept in the variable
  // part; that counts as not found, not as a bad request.
  EXPECT_EQ(get(QStringLiteral("/api/v1/screens/255.png")).status, 404);
  EXPECT_EQ(get(QStringLiteral("/api/v1/devices/x/status")).status, 404);
}

}  // namespace
}  // namespace caption::testing

namespace caption::testing {
namespace {

class UploadTest : public ServiceFixture {
 protected:
  // Posts a multipart form with a part named "file" and, unless options is empty, a JSON part
  // named "options". The file name goes between quotes unescaped, so it must not contain a quote
  // itself. A timeout gives a failure and a reply with status 0.
  HttpReply upload(const QString& path, const QByteArray& file, const QByteArray& fileName, const QByteArray& options) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart filePart;
    filePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QByteArray("form-data; name=\"file\"; filename=\"") + fileName + '"');
    filePart.setBody(file);
    form->append(filePart);
    if (!options.isEmpty()) {
      QHttpPart optionsPart;
      optionsPart.setHeader(QNetworkRequest::ContentDispositionHeader, QByteArray("form-data; name=\"options\""));
      optionsPart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
      optionsPart.setBody(options);
      form->append(optionsPart);
    }
    QNetworkRequest r(url(path));
    // No content type is set here: Qt adds the multipart type with its boundary when it posts the
    // form.
    r.setRawHeader("Authorization", "Bearer " + token_);
    QNetworkReply* reply = net_.post(r, form);
    // The form is read while the upload runs, so it has to live as long as the reply; as its child
    // it is deleted together with it.
    form->setParent(reply);
    HttpReply out;
    if (!spinUntil([reply] { return reply->isFinished(); }, 30000)) {
      ADD_FAILURE() << "no reply";
      return out;
    }
    out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    out.body = reply->readAll();
    out.json = QJsonDocument::fromJson(out.body).object();
    reply->deleteLater();
    return out;
  }
};

TEST_F(UploadTest, APictureUploadSendsWhatTheSameFileSendsAndGetsTheFilesChecks) {
  QImage picture(64, 40, QImage::Format_RGB32);
  picture.fill(Qt::white);
  // Draws a diagonal that starts again at the top after 40 columns: x = 39 lands in row 39, x = 40
  // in row 0 and x = 63 in row 23. Each of the 40 rows gets a black dot, so a lost or shifted row
  // would change the frames.
  for (int x = 0; x < 64; ++x) picture.setPixel(x, x % 40, qRgb(0, 0, 0));
  const QString saved = dir_.filePath(QStringLiteral("menu.png"));
  ASSERT_TRUE(picture.save(saved, "PNG"));
  QFile file(saved);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The upload carries the very bytes of the file that the direct call opens by path, so both
  // sides decode the same picture.
  const QByteArray png = file.readAll();

  takeWrites();
  const HttpReply sent = upload(QStringLiteral("/api/v1/picture"), png, "menu.png",
                                R"({"height":40,"x":100,"y":200,"target":{"address":2}})");
  EXPECT_EQ(sent.status, 200) << sent.body.constData();
  PictureFileRequest direct;
  direct.path = saved;
  direct.height = 40;
  direct.show.x = 100;
  direct.show.y = 200;
  direct.delivery = Delivery{TargetChoice::one(2), true};
  const QList<QByteArray> writes = takeWrites();
  EXPECT_FALSE(writes.isEmpty());
  EXPECT_EQ(writes, directWrites([&](const SendContext& ctx) {
              WorkSurface surface;
              return SendPictureFile(ctx, surface, direct);
            }));

  // Not a picture: the send's own check refuses it, and nothing goes out.
  const HttpReply notPicture = upload(QStringLiteral("/api/v1/picture"), "plain text", "notes.png", {});
  // The name ends in .png but the content is text, so the refusal has to come from the content.
  EXPECT_EQ(notPicture.status, 422) << notPicture.body.constData();
  EXPECT_FALSE(notPicture.json.value(QStringLiteral("message")).toString().isEmpty());
  // A form without its file, and an unknown part.
  EXPECT_EQ(upload(QStringLiteral("/api/v1/logo"), png, "x.png", R"({"colour":1})").status, 400);
  // The writes of the good upload were taken above, so anything found here would come from the two
  // refused ones.
  EXPECT_TRUE(takeWrites().isEmpty());
}

}  // namespace
}  // namespace caption::testing

// The service beyond the content routes: the token at the door, devices and jobs, the schedule
// file, the event stream, the live view, the queue's limit and the published document.

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>
#include <atomic>
#include <thread>

#include "schedule/schedule_file.h"
#include "service_fixture.h"

namespace caption::testing {
namespace {

class ServiceTest : public ServiceFixture {};

TEST_F(ServiceTest, EveryRequestNeedsAValidToken) {
  struct Case {
    const char* name;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool withToken;
  };
  // Each row leaves out the fixture's own token, so the Authorization header is either absent or
  // exactly the one listed.
  const QList<Case> refused{
      {"no token", {}, false},
      {"a wrong token", {{"Authorization", "Bearer cs_wrong"}}, false},
      {"another scheme", {{"Authorization", "Basic dXNlcjpwYXNz"}}, false},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const HttpReply reply = request("GET", QStringLiteral("/api/v1/devices"), {}, c.headers, c.withToken);
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.json.value(QStringLiteral("code")).toString(), QStringLiteral("unauthorized"));
    EXPECT_TRUE(reply.header("WWW-Authenticate").startsWith("Bearer"));
  }
  // Failures are logged with the peer and answered later each time.
  EXPECT_EQ(log_.filter(QStringLiteral("认证失败")).size(), 3);
  // The three refused requests above count together: the third failure is logged as number 3 with
  // a delay of 1000 ms. Another refused row would change both this text and the count before it.
  EXPECT_TRUE(log_.filter(QStringLiteral("认证失败")).last().contains(QStringLiteral("第 3 次，1000 ms")));
  // A valid token still gets in right after the failures, so they do not lock the client out.
  EXPECT_EQ(get(QStringLiteral("/api/v1/devices")).status, 200);
  // A revoked token is refused from then on.
  ASSERT_FALSE(tokens_.revoke(QStringLiteral("tester")).has_value());
  // The service shares tokens_ with the test, so revoking takes effect without a restart while the
  // client goes on sending the same token.
  EXPECT_EQ(get(QStringLiteral("/api/v1/devices")).status, 401);
  // The document needs none.
  EXPECT_EQ(request("GET", QStringLiteral("/api/v1/openapi.json"), {}, {}, false).status, 200);
}

TEST_F(ServiceTest, TheDocumentDescribesExactlyTheRoutes) {
  const HttpReply reply = get(QStringLiteral("/api/v1/openapi.json"));
  ASSERT_EQ(reply.status, 200);
  EXPECT_TRUE(reply.json.value(QStringLiteral("openapi")).toString().startsWith(QStringLiteral("3.")));
  const QJsonObject paths = reply.json.value(QStringLiteral("paths")).toObject();
  QSet<QString> documented;
  // Builds one string per operation, such as "GET /api/v1/devices". The document has its methods
  // as keys, so they are put in upper case to match the route table.
  for (auto p = paths.begin(); p != paths.end(); ++p)
    for (const QString& method : p->toObject().keys()) documented.insert(method.toUpper() + QLatin1Char(' ') + p.key());
  QSet<QString> served;
  for (const service::RouteInfo& r : service::StationService::routes()) served.insert(r.method + QLatin1Char(' ') + r.path);
  // Comparing whole sets works in both directions: a route missing from the document fails, and so
  // does a documented path that is not served.
  EXPECT_EQ(documented, served);
  // Every reference in it resolves.
  const QJsonObject schemas = reply.json.value(QStringLiteral("components")).toObject().value(QStringLiteral("schemas")).toObject();
  // The pattern expects no space after the colon and names made of letters alone, so the loop
  // depends on the document being served as compact JSON.
  static const QRegularExpression ref(QStringLiteral(R"re("\$ref":"#/components/schemas/([A-Za-z]+)")re"));
  for (auto m = ref.globalMatch(QString::fromUtf8(reply.body)); m.hasNext();) {
    const QString name = m.next().captured(1);
    EXPECT_TRUE(schemas.contains(name)) << name.toStdString();
  }
}

TEST_F(ServiceTest, AScanIsAJobWhoseEndComesOnTheStreamAndTellsTheDeviceList) {
  QFile data(dir_.filePath(QStringLiteral("data.txt")));
  ASSERT_TRUE(data.open(QIODevice::WriteOnly));
  // The file holds pairs of lines, an address and then its description, with \r\n ends. Device 2
  // is on the simulated line and 7 is not, which gives the scan one answer and one silence.
  data.write("2\r\nfront desk\r\n7\r\nbar\r\n");
  data.close();
  const HttpReply started = post(QStringLiteral("/api/v1/devices/scan"), R"({"addresses":[2,7]})");
  // 202 means accepted and not yet done: the reply names the job, and its result has to be fetched
  // later.
  ASSERT_EQ(started.status, 202) << started.body.constData();
  const QString id = started.json.value(QStringLiteral("job")).toObject().value(QStringLiteral("id")).toString();
  ASSERT_FALSE(id.isEmpty());
  EXPECT_EQ(started.header("Location"), "/api/v1/jobs/" + id.toLatin1());
  HttpReply job;
  // Each round of the wait is a full HTTP request, so job keeps the last reply, the one with the
  // state "done", for the checks below.
  ASSERT_TRUE(spinUntil([&] {
    job = get(QStringLiteral("/api/v1/jobs/") + id);
    return job.json.value(QStringLiteral("job")).toObject().value(QStringLiteral("state")).toString() == QStringLiteral("done");
  }));
  const QJsonObject result = job.json.value(QStringLiteral("job")).toObject().value(QStringLiteral("result")).toObject();
  EXPECT_EQ(job.json.value(QStringLiteral("job")).toObject().value(QStringLiteral("progress")).toString(),
            QStringLiteral("已扫描 2/2 个地址"));
  EXPECT_EQ(result.value(QStringLiteral("answered")).toArray(), QJsonArray({2}));
  EXPECT_EQ(result.value(QStringLiteral("silent")).toArray(), QJsonArray({7}));
  const QJsonArray devices = get(QStringLiteral("/api/v1/devices")).json.value(QStringLiteral("devices")).toArray();
  // The list has the two devices from the data file; the scan adds presence to them and does not
  // drop the silent one.
  ASSERT_EQ(devices.size(), 2);
  EXPECT_EQ(devices[0].toObject().value(QStringLiteral("description")).toString(), QStringLiteral("front desk"));
  EXPECT_TRUE(devices[0].toObject().value(QStringLiteral("present")).toBool());
  EXPECT_FALSE(devices[1].toObject().value(QStringLiteral("present")).toBool());
  // The silent device carries a time as well, although its present flag is false.
  EXPECT_TRUE(devices[1].toObject().value(QStringLiteral("seen_at")).isString());
  EXPECT_EQ(get(QStringLiteral("/api/v1/jobs/nope")).status, 404);
}

TEST_F(ServiceTest, AJobCancelledWhileItWaitsNeverReachesTheLine) {
  // The worker is held by a request of someone else until released.
  std::atomic<bool> release{false};
  worker_.post([&release](DeviceLink&) {
    // Holds the worker for at most 5000 rounds of at least 1 ms each, so the wait ends even if the
    // flag is never set.
    for (int i = 0; i < 5000 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  // Here the addresses are given as a range, 1 to 3. With the worker held, the job can do no more
  // than wait in the queue.
  const HttpReply started = post(QStringLiteral("/api/v1/devices/scan"), R"({"from":1,"to":3})");
  ASSERT_EQ(started.status, 202);
  const QString id = started.json.value(QStringLiteral("job")).toObject().value(QStringLiteral("id")).toString();
  const HttpReply cancelled = request("DELETE", QStringLiteral("/api/v1/jobs/") + id);
  // Cancelling is also answered with 202: the job takes on its final state later, which the wait
  // below looks for.
  EXPECT_EQ(cancelled.status, 202);
  // Emptied while the worker is still held, so a write found after the release could only come
  // from the cancelled scan. Releasing before the DELETE would let the scan start.
  takeWrites();
  release = true;
  HttpReply job;
  ASSERT_TRUE(spinUntil([&] {
    job = get(QStringLiteral("/api/v1/jobs/") + id);
    return job.json.value(QStringLiteral("job")).toObject().value(QStringLiteral("state")).toString() == QStringLiteral("cancelled");
  }));
  // All three addresses of the range have a device that would answer, so an empty record means
  // that the scan did not run.
  EXPECT_TRUE(takeWrites().isEmpty());
  // The line works for the next request.
  EXPECT_EQ(post(QStringLiteral("/api/v1/captions"), R"({"on":true})").status, 200);
}

TEST_F(ServiceTest, AQuestionWantsConfirmInTheRequest) {
  // Without "confirm", the question that a person would be asked at the window comes back as a 409
  // carrying its text.
  const HttpReply asked = post(QStringLiteral("/api/v1/devices/identity"), R"({"channels":[0]})");
  EXPECT_EQ(asked.status, 409) << asked.body.constData();
  EXPECT_EQ(asked.json.value(QStringLiteral("code")).toString(), QStringLiteral("confirm_required"));
  EXPECT_FALSE(asked.json.value(QStringLiteral("question")).toString().isEmpty());
  // The same body with the answer added: the client repeats the whole request and does not reply
  // to the earlier one.
  const HttpReply confirmed = post(QStringLiteral("/api/v1/devices/identity"), R"({"channels":[0],"confirm":true})");
  // Checks just that the question no longer stops the request; whether the operation then succeeds
  // on the line is left open. The reply must still list one result for the one channel asked for.
  EXPECT_NE(confirmed.status, 409) << confirmed.body.constData();
  EXPECT_EQ(confirmed.json.value(QStringLiteral("channels")).toArray().size(), 1);
}

TEST_F(ServiceTest, TheStatusOfOneDevice) {
  const HttpReply reply = get(QStringLiteral("/api/v1/devices/2/status"));
  EXPECT_EQ(reply.status, 200) << reply.body.constData();
  EXPECT_EQ(reply.json.value(QStringLiteral("address")).toInt(), 2);
  // The wording of the report is left open; it just has to be there.
  EXPECT_FALSE(reply.json.value(QStringLiteral("report")).toString().isEmpty());
}

TEST_F(ServiceTest, TheQueueIsBoundedAndAFullOneSaysWhenToComeBack) {
  // Replaces the fixture's service by one with room for a single queued request. The old one is
  // gone before the new one takes over the same worker, tokens and screens.
  service_.reset();
  service::ServiceConfig config;
  config.programDir = dir_.path();
  config.maxQueued = 1;
  service_ = std::make_unique<service::StationService>(worker_, tokens_, shadow_, config);
  // The new service gets a port of its own; storing it in port_ makes url() and post() reach this
  // one.
  port_ = service_->listenPlain(QHostAddress::LocalHost, 0);
  std::atomic<bool> release{false};
  // With the worker held, the first request stays queued and fills the limit of 1 for as long as
  // the test needs.
  worker_.post([&release](DeviceLink&) {
    for (int i = 0; i < 5000 && !release.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  QNetworkRequest r(url(QStringLiteral("/api/v1/captions")));
  r.setRawHeader("Authorization", "Bearer " + token_);
  r.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
  // Sent by hand because post() waits for the reply, and this one cannot come before the worker is
  // released further down.
  QNetworkReply* first = net_.post(r, QByteArray(R"({"on":true})"));
  // The second request may go out only when the first is counted; sent earlier, it could take the
  // one free place itself.
  ASSERT_TRUE(spinUntil([&] { return service_->queued() == 1; }));
  // This may use the waiting post(): a refusal is answered at once and does not need the worker.
  const HttpReply second = post(QStringLiteral("/api/v1/captions"), R"({"on":false})");
  EXPECT_EQ(second.status, 503);
  EXPECT_EQ(second.json.value(QStringLiteral("code")).toString(), QStringLiteral("busy"));
  EXPECT_FALSE(second.header("Retry-After").isEmpty());
  release = true;
  ASSERT_TRUE(spinUntil([&] { return first->isFinished(); }));
  // Refusing the second request must not harm the first, which still completes normally.
  EXPECT_EQ(first->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  first->deleteLater();
}

// Used by several tests below. The name is not ASCII, so it has to be percent-encoded wherever it
// appears in a path. The end is a time without a date, while the start has both.
const char* kEntry = R"({"name":"早餐","start":"2026-12-14 07:30","end":"09:30","rrule":"FREQ=DAILY","kind":"scroll-replace","text":"早餐 7:30-9:30","target":"queue 1,2"})";

TEST_F(ServiceTest, ScheduleEntriesAreAddedChangedAndRemovedOnTheFileWithItsChecks) {
  const HttpReply empty = get(QStringLiteral("/api/v1/schedule/entries"));
  ASSERT_EQ(empty.status, 200);
  EXPECT_TRUE(empty.json.value(QStringLiteral("entries")).toArray().isEmpty());
  // The empty schedule has a version too; the ETag is kept as the right version for the first
  // change and, after that, as a stale one.
  const QByteArray etag0 = empty.header("ETag");

  const HttpReply added = request("POST", QStringLiteral("/api/v1/schedule/entries"), kEntry, {{"If-Match", etag0}});
  ASSERT_EQ(added.status, 201) << added.body.constData();
  EXPECT_EQ(added.json.value(QStringLiteral("entry")).toObject().value(QStringLiteral("text")).toString(),
            QStringLiteral("早餐 7:30-9:30"));
  // Read back with the schedule's own file class and not over HTTP, which shows that the entry is
  // really on disk.
  const schedule::ScheduleFile::Loaded onDisk = schedule::ScheduleFile(dir_.path()).load();
  ASSERT_EQ(onDisk.entries.size(), 1);
  EXPECT_EQ(onDisk.entries[0].name, QStringLiteral("早餐"));
  // The same name twice, a stale version, and the file's own checks.
  EXPECT_EQ(post(QStringLiteral("/api/v1/schedule/entries"), kEntry).status, 409);
  // The body repeats a name that is taken and the version is old as well. 412 and not 409 shows
  // that the version is compared before the name.
  EXPECT_EQ(request("POST", QStringLiteral("/api/v1/schedule/entries"), kEntry, {{"If-Match", etag0}}).status, 412);
  const HttpReply badKind = post(QStringLiteral("/api/v1/schedule/entries"),
                                 R"({"name":"x","start":"2026-12-14 07:30","kind":"dance"})");
  EXPECT_EQ(badKind.status, 422);
  EXPECT_FALSE(badKind.json.value(QStringLiteral("message")).toString().isEmpty());
  // The text contains lines that look like the start of another entry in the file. They must be
  // stored as text: the file then holds two entries, the breakfast one and y, and none named z.
  const HttpReply injected = post(QStringLiteral("/api/v1/schedule/entries"),
                                  R"({"name":"y","start":"2026-12-14 07:30","kind":"scroll-replace","text":"a\n[entry]\nname = z"})");
  EXPECT_EQ(injected.status, 201) << injected.body.constData();
  EXPECT_EQ(schedule::ScheduleFile(dir_.path()).load().entries.size(), 2);

  // PUT is idempotent: the same body twice leaves the same file.
  const QString path = QStringLiteral("/api/v1/schedule/entries/%1").arg(QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("早餐"))));
  // The search text includes the times, so it matches the text field and leaves the name, which is
  // the first word alone, unchanged.
  QByteArray changed = QByteArray(kEntry).replace("早餐 7:30-9:30", "早餐 7:00-9:00");
  EXPECT_EQ(request("PUT", path, changed).status, 200);
  QFile file(schedule::ScheduleFile(dir_.path()).path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Keeps the bytes after the first PUT. The second must leave them identical, so even a changed
  // order or spacing in the file would fail.
  const QByteArray once = file.readAll();
  file.close();
  EXPECT_EQ(request("PUT", path, changed).status, 200);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), once);
  file.close();
  EXPECT_EQ(get(path).json.value(QStringLiteral("entry")).toObject().value(QStringLiteral("text")).toString(),
            QStringLiteral("早餐 7:00-9:00"));

  EXPECT_EQ(request("DELETE", path).status, 204);
  // The first DELETE removed the entry, so the name is no longer found.
  EXPECT_EQ(request("DELETE", path).status, 404);
  // Of the two entries, y is the one left, so deleting took just the named one.
  EXPECT_EQ(schedule::ScheduleFile(dir_.path()).load().entries.size(), 1);
}

TEST_F(ServiceTest, ADamagedScheduleFileIsRefusedAndNeverWrittenOver) {
  const QString path = schedule::ScheduleFile(dir_.path()).path();
  // The service has not written a schedule in this test, so the folder may not exist yet.
  QDir().mkpath(QFileInfo(path).path());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // Written straight to disk, because the API would not accept such an entry. The key "colour" is
  // what makes the file unreadable for the service.
  file.write("[entry]\nname = a\ncolour = red\n");
  file.close();
  const HttpReply list = get(QStringLiteral("/api/v1/schedule/entries"));
  EXPECT_EQ(list.status, 409);
  EXPECT_EQ(list.json.value(QStringLiteral("code")).toString(), QStringLiteral("schedule_damaged"));
  // Adding is refused too, although the entry itself is good: saving would mean writing the file
  // anew without the part that could not be read.
  EXPECT_EQ(post(QStringLiteral("/api/v1/schedule/entries"), kEntry).status, 409);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // Byte for byte what the test wrote, so neither the GET nor the POST touched the file.
  EXPECT_EQ(file.readAll(), QByteArray("[entry]\nname = a\ncolour = red\n"));
}

TEST_F(ServiceTest, RunNowSendsTheEntrysContentAndTheLogIsPagedNewestFirst) {
  ASSERT_EQ(post(QStringLiteral("/api/v1/schedule/entries"), kEntry).status, 201);
  // Adding an entry may not be mistaken for sending it, so the recorder is emptied before the run.
  takeWrites();
  const HttpReply run = post(QStringLiteral("/api/v1/schedule/entries/%1/run")
                                 .arg(QString::fromUtf8(QUrl::toPercentEncoding(QStringLiteral("早餐")))),
                             {});
  EXPECT_EQ(run.status, 200) << run.body.constData();
  EXPECT_TRUE(run.json.value(QStringLiteral("sent")).toBool());
  EXPECT_FALSE(takeWrites().isEmpty());
  // The run is in the log as the window's run now writes it.
  const QJsonArray logged = get(QStringLiteral("/api/v1/schedule/log")).json.value(QStringLiteral("lines")).toArray();
  ASSERT_EQ(logged.size(), 1);
  // A log line is split at its tabs; the fields are trimmed below in case they are padded. Field 1
  // is the entry's name and field 3 the result.
  const QStringList fields = logged[0].toString().split(QLatin1Char('\t'));
  // Stops the test here if fields are missing, because the lines below index up to 3.
  ASSERT_GE(fields.size(), 4) << logged[0].toString().toStdString();
  EXPECT_EQ(fields[1].trimmed(), QStringLiteral("早餐"));
  EXPECT_EQ(fields[3].trimmed(), QStringLiteral("立即运行：已发送"));

  QFile log(dir_.filePath(QStringLiteral("schedule-log.txt")));
  // Opening for writing empties the log, so the line of the run above is gone and the paging works
  // on five known lines.
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  for (int i = 1; i <= 5; ++i) log.write(QStringLiteral("line %1\n").arg(i).toUtf8());
  log.close();
  const HttpReply page = get(QStringLiteral("/api/v1/schedule/log?page=2&per_page=2"));
  EXPECT_EQ(page.status, 200);
  EXPECT_EQ(page.json.value(QStringLiteral("lines")).toArray(), QJsonArray({QStringLiteral("line 3"), QStringLiteral("line 2")}));
  EXPECT_EQ(page.json.value(QStringLiteral("total")).toInt(), 5);
  EXPECT_EQ(get(QStringLiteral("/api/v1/schedule/log?per_page=0")).status, 400);
}

TEST_F(ServiceTest, TheEventStreamTellsStartsResultsLineRowsAndChangedScreens) {
  // A plain socket, because the event stream does not end and get() would wait for a finished
  // reply until it timed out.
  QTcpSocket stream;
  stream.connectToHost(QHostAddress::LocalHost, port_);
  ASSERT_TRUE(spinUntil([&] { return stream.state() == QAbstractSocket::ConnectedState; }));
  stream.write("GET /api/v1/events HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token_ + "\r\n\r\n");
  QByteArray seen;
  ASSERT_TRUE(spinUntil([&] {
    // Data arrives in pieces, so it is added up and the whole is searched; an event may be split
    // between two reads.
    seen += stream.readAll();
    return seen.contains("\r\n\r\n");
  }));
  EXPECT_TRUE(seen.startsWith("HTTP/1.1 200"));
  EXPECT_TRUE(seen.contains("text/event-stream"));
  // The stream must be counted as a client before anything is sent, or the first events could pass
  // with nobody listening.
  ASSERT_TRUE(spinUntil([&] { return service_->streamClients() == 1; }));
  // Address 1 has a device and 9 has none, so the one request gives both a changed screen and a
  // missing device to report.
  ASSERT_EQ(post(QStringLiteral("/api/v1/scroll"), R"({"text":"直播","target":{"queue":[1,9]}})").status, 200);
  // The test itself turns the recorded events into rows and publishes them, so "event: line"
  // appears because of this call and not through the request alone.
  LineRowMaker rows;
  QList<LineRow> made;
  for (const LineEvent& e : recorder_.takeAll()) made.append(rows.make(e));
  service_->publishLineRows(made);
  // Waits for two kinds of event that may come in either order; the rest is looked up afterwards
  // in everything received so far.
  ASSERT_TRUE(spinUntil([&] {
    seen += stream.readAll();
    return seen.contains("event: line") && seen.contains("event: screens");
  }));
  EXPECT_TRUE(seen.contains("event: operation\ndata: {"));
  EXPECT_TRUE(seen.contains("\"phase\":\"finished\""));
  EXPECT_TRUE(seen.contains("event: presence"));
  EXPECT_TRUE(seen.contains("\"address\":9,\"present\":false") || seen.contains("\"present\":false"));
  EXPECT_TRUE(seen.contains("\"addresses\":[1"));
}

TEST_F(ServiceTest, TheLiveViewShowsWhatTheStationSentAtAnyScale) {
  const HttpReply before = get(QStringLiteral("/api/v1/screens/1.png"));
  ASSERT_EQ(before.status, 200);
  EXPECT_EQ(before.header("Content-Type"), "image/png");
  QImage image;
  ASSERT_TRUE(image.loadFromData(before.body, "PNG"));
  // The full size is the reference for the scaled view below.
  EXPECT_EQ(image.size(), QSize(720, 576));
  // Unchanged: 304 for the same ETag.
  EXPECT_EQ(request("GET", QStringLiteral("/api/v1/screens/1.png"), {}, {{"If-None-Match", before.header("ETag")}}).status,
            304);
  // The delivery check is off here, so the request is about the text alone.
  ASSERT_EQ(post(QStringLiteral("/api/v1/static"), R"({"text":"欢迎","target":{"address":1},"verify":false})").status, 200);
  const HttpReply after = get(QStringLiteral("/api/v1/screens/1.png"));
  // Both the tag and the bytes must change: with an old tag, a client asking with If-None-Match
  // would go on showing the old picture.
  EXPECT_NE(after.header("ETag"), before.header("ETag"));
  EXPECT_NE(after.body, before.body);
  // Device 2 was not addressed: unchanged.
  EXPECT_EQ(get(QStringLiteral("/api/v1/screens/2.png")).body, before.body);
  const HttpReply half = get(QStringLiteral("/api/v1/screens/1.png?scale=50"));
  ASSERT_TRUE(image.loadFromData(half.body, "PNG"));
  // 50 percent of 720 x 576 is 360 x 288.
  EXPECT_EQ(image.size(), QSize(360, 288));
  // A scale of 5 is below what the route accepts and is refused, not rounded up to the nearest
  // allowed value.
  EXPECT_EQ(get(QStringLiteral("/api/v1/screens/1.png?scale=5")).status, 400);
}

TEST_F(ServiceTest, AnOversizedBodyIsRefusedBeforeItIsRead) {
  QTcpSocket raw;
  raw.connectToHost(QHostAddress::LocalHost, port_);
  ASSERT_TRUE(spinUntil([&] { return raw.state() == QAbstractSocket::ConnectedState; }));
  // Announces 999999999 bytes and sends three, so an answer can come only from a service that
  // decides on the header. There is no token either: the size is refused before the token is asked
  // for.
  raw.write("POST /api/v1/picture HTTP/1.1\r\nHost: x\r\nContent-Length: 999999999\r\n\r\nabc");
  QByteArray answer;
  ASSERT_TRUE(spinUntil([&] {
    answer += raw.readAll();
    // Also stops when the service closes the connection, so the check below runs on whatever had
    // arrived by then.
    return answer.contains("\r\n\r\n") || raw.state() == QAbstractSocket::UnconnectedState;
  }));
  EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.constData();
}

}  // namespace
}  // namespace caption::testing

namespace caption::testing {
namespace {

// HTTPS with a certificate made for the test by openssl: the client trusts only that certificate.
TEST_F(ServiceTest, HttpsWithASelfSignedCertificate) {
  QProcess openssl;
  openssl.setWorkingDirectory(dir_.path());
  openssl.start(QStringLiteral("openssl"),
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                 QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                 QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"), QStringLiteral("cert.pem"),
                 QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                 QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
  ASSERT_TRUE(openssl.waitForFinished(30000));
  ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().constData();
  QFile certFile(dir_.filePath(QStringLiteral("cert.pem")));
  QFile keyFile(dir_.filePath(QStringLiteral("key.pem")));
  ASSERT_TRUE(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));
  const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
  // The algorithm has to match the elliptic-curve key requested from openssl; with another one the
  // key would be null.
  const QSslKey key(keyFile.readAll(), QSsl::Ec, QSsl::Pem);
  ASSERT_FALSE(chain.isEmpty());
  ASSERT_FALSE(key.isNull());
  QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
  tls.setLocalCertificateChain(chain);
  tls.setPrivateKey(key);
  // A second listener on the service that already serves plain HTTP, with a port of its own that
  // is again picked by the system.
  const quint16 securePort = service_->listenTls(QHostAddress::LocalHost, 0, tls);
  ASSERT_NE(securePort, 0);

  // Written out in full because url() builds http addresses on the plain port.
  QNetworkRequest r(QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1/devices").arg(securePort)));
  r.setRawHeader("Authorization", "Bearer " + token_);
  QSslConfiguration client = QSslConfiguration::defaultConfiguration();
  // Replaces the system's list of authorities, so the connection succeeds because of this
  // certificate and nothing else. Errors are not ignored, so the NoError check below covers the
  // certificate as well.
  client.setCaCertificates(chain);
  r.setSslConfiguration(client);
  QNetworkReply* reply = net_.get(r);
  ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }, 30000));
  EXPECT_EQ(reply->error(), QNetworkReply::NoError) << reply->errorString().toStdString();
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  reply->deleteLater();

  // Plain HTTP to the HTTPS port gets no answer from the API.
  QNetworkRequest plain(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/devices").arg(securePort)));
  plain.setRawHeader("Authorization", "Bearer " + token_);
  QNetworkReply* refused = net_.get(plain);
  ASSERT_TRUE(spinUntil([&] { return refused->isFinished(); }, 30000));
  // When no HTTP answer came at all, the attribute is empty and reads as 0, which passes here too.
  EXPECT_NE(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
  refused->deleteLater();
}

}  // namespace
}  // namespace caption::testing

/*
 * Turns parsed HTTP requests into replies, with one table deciding which handler a path and method
 * reach. handleRequest checks the token and calls the handler, which answers at once from files
 * and memory or gives a job to onLine. runOnLine waits for the line worker, builds the JSON and
 * either replies or completes a Job record. Progress, presence, screens and line traffic reach the
 * open event streams through publish. Handlers validate first and move the request into shared
 * ownership last, because an ApiError thrown after that move could no longer be answered.
 */
#include "service/station_service.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "device/font_download.h"
#include "link/clock.h"
#include "link/memory_line.h"
#include "device/control.h"
#include "device/readback.h"
#include "picture/qr_logo_send.h"
#include "picture/static_picture.h"
#include "picture/work_surface.h"
#include "runner/operation_executor.h"
#include "schedule/schedule_file.h"
#include "schedule/timeline.h"
#include "service/api_input.h"
#include "service/multipart.h"
#include "service/page_files.h"
#include "text/scroll_send.h"
#include "text/static_send.h"
#include "window_model/device_list.h"
#include "window_model/save_files.h"
#include "window_model/scroll_params_panel.h"
#include "window_model/numbers.h"
#include "window_model/validation.h"
#include "window_sends/scroll_params.h"

// The API's document, compiled into this library (a static library's resources are set up by hand).
static void initServiceResources() { Q_INIT_RESOURCE(service); }

namespace caption::service {

// One request as the routes see it.
struct StationService::Incoming {
  QString id;  // the request id of the log and of the X-Request-Id header
  QHttpServerRequest::Method method = QHttpServerRequest::Method::Unknown;
  QString methodName;
  QString path;
  QUrlQuery query;
  QList<QPair<QByteArray, QByteArray>> headers;
  QByteArray body;
  // Turns null by itself when the socket is deleted, which can happen while the request waits for
  // the line or for a delayed refusal; reply tests it before writing.
  QPointer<QTcpSocket> socket;
  QString peer;
  QByteArray origin;  // allowed for CORS: echoed back
  bool close = false;  // the client asked for the connection to end after the reply
  QElapsedTimer started;
  // Guards against a second answer. A handler that moves the request away sets this on the emptied
  // original, while the moved copy still carries false and can be answered once.
  bool replied = false;

  // Compares the received names in lower case, so the name asked for has to be lower case already.
  // The first match wins when a header is repeated, and a missing header looks the same as an
  // empty one.
  QByteArray header(const QByteArray& lowerName) const {
    for (const auto& [name, value] : headers)
      if (name.toLower() == lowerName) return value;
    return {};
  }
};

// A long operation, answered 202 at once; its end is kept here and sent on the event stream.
struct StationService::Job {
  QString id;
  QString operation;
  QString state = QStringLiteral("queued");  // queued | running | done | failed | cancelled
  // 0 until the worker's queue has given the request its number; deleteJob can cancel only once
  // this is set.
  quint64 seq = 0;                            // the worker's number of the request
  QString progress;
  int status = 0;  // the HTTP status the result would have had
  QJsonObject result;
  qint64 createdMs = 0;

  // The JSON of the job as it stands now, used for the 202 reply, for getJob and for the "job"
  // events. The result appears only once runOnLine has stored one; the HTTP status is not shown.
  QJsonObject json() const {
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("operation"), operation},
                  {QStringLiteral("state"), state},
                  {QStringLiteral("progress"), progress},
                  {QStringLiteral("created"), QDateTime::fromMSecsSinceEpoch(createdMs, Qt::UTC).toString(Qt::ISODateWithMs)}};
    if (!result.isEmpty()) o.insert(QStringLiteral("result"), result);
    return o;
  }
};

namespace {

using Method = QHttpServerRequest::Method;

// One line of the API. The address of `path`, not its text, is the key under which handleRequest
// keeps the compiled pattern, so it has to be a literal or something else that lives as long as
// the program.
struct RouteRow {
  Method method;
  const char* name;
  const char* path;  // OpenAPI form
  StationService::Handler handler;
  bool open;  // answered without a token (the document only)
};

// A status without a case, such as the 500 of readUpload, goes out with the word "Status". HTTP
// clients go by the number, so the phrase is only for people reading the traffic.
QByteArray reasonOf(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 412: return "Precondition Failed";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 428: return "Precondition Required";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
  }
}

// Takes milliseconds since the epoch and writes UTC; callers that hold seconds have to multiply by
// 1000 first, as publishRunRecord does.
QString isoTime(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs); }

// These words are part of the API, and runOnLine compares the body's "outcome" with "cancelled" to
// choose a job's final state. Without a default case a compiler can warn when Outcome gains a
// value.
QString outcomeName(Outcome o) {
  switch (o) {
    case Outcome::Done: return QStringLiteral("done");
    case Outcome::Stopped: return QStringLiteral("stopped");
    case Outcome::LinkFailed: return QStringLiteral("link_failed");
    case Outcome::Cancelled: return QStringLiteral("cancelled");
  }
  return QStringLiteral("done");
}

// Goes through quint8 because char may be signed: address 254 is stored as byte 0xFE and would
// otherwise come out as -2.
QJsonArray addressArray(const QByteArray& bytes) {
  QJsonArray a;
  for (const char b : bytes) a.append(static_cast<quint8>(b));
  return a;
}

QJsonArray addressArray(const QList<int>& list) {
  QJsonArray a;
  for (const int v : list) a.append(v);
  return a;
}

// The result of an operation as the API gives it, with the HTTP status it deserves: 200 when it
// ran to its end (the delivery check's failures listed), 422 when it was refused, 502 when the
// line failed, 409 when it was cancelled or waited for a confirmation.
QJsonObject resultJson(const Result& r, const RequestOperator& op, int& status) {
  // A send that ran to its end carries its delivery failures as the message. If addresses 3 and 7
  // did not confirm, the reply is still 200, with "failed_addresses" [3,7] and the failure text in
  // "message".
  QJsonObject o{{QStringLiteral("sent"), r.sent()},
                {QStringLiteral("outcome"), outcomeName(r.outcome)},
                {QStringLiteral("message"), r.outcome == Outcome::Done ? r.failures : r.message},
                {QStringLiteral("failed_addresses"), addressArray(r.failedAddresses)},
                {QStringLiteral("link_error"), r.linkError},
                {QStringLiteral("frames_written"), r.framesWritten},
                {QStringLiteral("said"), QJsonArray::fromStringList(op.said())}};
  status = 200;
  // An unanswered question is looked at before the outcome, since the operation was told No and
  // its own ending would hide the reason. The client gets the question back and can send the
  // request again with "confirm": true.
  if (!op.unanswered().isEmpty()) {
    status = 409;
    o.insert(QStringLiteral("code"), QStringLiteral("confirm_required"));
    o.insert(QStringLiteral("question"), op.unanswered());
    o.insert(QStringLiteral("message"), op.unanswered());
    return o;
  }
  switch (r.outcome) {
    case Outcome::Done: break;
    case Outcome::Stopped:
      status = 422;
      o.insert(QStringLiteral("code"), QStringLiteral("refused"));
      break;
    case Outcome::LinkFailed:
      status = 502;
      o.insert(QStringLiteral("code"), QStringLiteral("link_failed"));
      break;
    case Outcome::Cancelled:
      status = 409;
      o.insert(QStringLiteral("code"), QStringLiteral("cancelled"));
      // Replaces the message taken from the result, so that a cancelled operation reads the same
      // whatever it had reported by then.
      o.insert(QStringLiteral("message"), QStringLiteral("操作已取消"));
      break;
  }
  // A refusal's text: the box that refused, else the last thing the operator was told.
  if (status != 200 && o.value(QStringLiteral("message")).toString().isEmpty() && !op.said().isEmpty())
    o.insert(QStringLiteral("message"), op.said().constLast());
  return o;
}

// The entry of the schedule file as JSON: its keys and values as the file writes them (values
// without the file's escapes).
QJsonObject entryJson(const schedule::Entry& e) {
  // Formats the entry as a one-entry schedule file and reads the lines back, so the JSON shows the
  // keys and values that a save would write. Whatever stands before the "[entry]" line is passed
  // over.
  QJsonObject o;
  const QStringList lines = schedule::formatSchedule({e}).split(QLatin1Char('\n'));
  bool inEntry = false;
  for (const QString& line : lines) {
    if (line.trimmed() == QStringLiteral("[entry]")) {
      inEntry = true;
      continue;
    }
    if (!inEntry || line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    // Splits at the first " = " only, so a value that itself contains " = " stays whole.
    const qsizetype eq = line.indexOf(QStringLiteral(" = "));
    if (eq < 0) continue;
    QString value = line.mid(eq + 3);
    // Undoes the escapes entryFromJson puts in: backslash and n give a line break, backslash and r
    // a carriage return, and a backslash before another character gives that character. A lone
    // backslash at the end of the value is kept.
    QString plain;
    for (qsizetype i = 0; i < value.size(); ++i) {
      if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) {
        const QChar c = value[++i];
        plain += c == QLatin1Char('n') ? QStringLiteral("\n") : c == QLatin1Char('r') ? QStringLiteral("\r") : QString(c);
      } else {
        plain += value[i];
      }
    }
    o.insert(line.left(eq).trimmed(), plain);
  }
  return o;
}

// An entry from JSON: every value a string as the file writes it (true/false for yes/no, and
// whole numbers, are taken too), read by the schedule file's own parser, with its checks.
schedule::Entry entryFromJson(const QJsonObject& o) {
  // Builds the text of a one-entry schedule file from the object and lets the file's parser judge
  // it, so that the API and the file accept the same entries. Errors in the JSON give 400; an
  // entry the schedule rules refuse gives 422.
  QString text = QStringLiteral("[entry]\n");
  for (auto it = o.begin(); it != o.end(); ++it) {
    // Keys go into the text as they are, without escapes. Limiting them to lower-case letters
    // keeps a key from holding the " = " separator or starting with "#".
    static const QRegularExpression keyPattern(QStringLiteral("^[a-z]{1,16}$"));
    if (!keyPattern.match(it.key()).hasMatch())
      throw ApiError{400, QStringLiteral("unknown_field"), QStringLiteral("未知字段 %1").arg(it.key())};
    QString value;
    // toInt gives 0 for a number that is not whole or does not fit an int, so the comparison
    // refuses it: 30 becomes "30", while 2.5 and 3000000000 are compared with 0 and end as a bad
    // field. A real 0 passes as "0".
    if (it->isString()) value = it->toString();
    else if (it->isBool()) value = it->toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    else if (it->isDouble() && it->toDouble() == static_cast<double>(it->toInt())) value = QString::number(it->toInt());
    else throw badField(it.key(), QStringLiteral("文字"));
    if (value.size() > kMaxTextChars)
      throw ApiError{400, QStringLiteral("too_long"), QStringLiteral("字段 %1 过长（最多 %2 个字符）").arg(it.key()).arg(kMaxTextChars)};
    // Backslashes have to be doubled first. In the other order the backslash added for a line
    // break would be doubled too, and the value would be read back as a backslash and an n. The
    // escapes also keep the value on one line, so it cannot add a key of its own.
    value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('\n'), QStringLiteral("\\n"))
        .replace(QLatin1Char('\r'), QStringLiteral("\\r"));
    text += it.key() + QStringLiteral(" = ") + value + QLatin1Char('\n');
  }
  const schedule::ParsedSchedule parsed = schedule::parseSchedule(text);
  if (parsed.problem) throw ApiError{422, QStringLiteral("bad_entry"), parsed.problem->reason};
  // The parser reads any number of entries; exactly one may come out before first() is taken.
  if (parsed.entries.size() != 1) throw ApiError{422, QStringLiteral("bad_entry"), QStringLiteral("条目有误")};
  schedule::Entry e = parsed.entries.first();
  const QString problem = schedule::entryProblem(e);
  if (!problem.isEmpty()) throw ApiError{422, QStringLiteral("bad_entry"), problem};
  // The entry was parsed from text made up above, so a line number from there would say nothing
  // about the schedule file.
  e.line = 0;
  return e;
}

// The whole API in one list, built on first use. handleRequest takes the first row whose path and
// method both match, and a path found only under other methods gives 405 instead of 404. The
// routes() list follows the same order.
const QList<RouteRow>& routeTable() {
  static const QList<RouteRow> table{
      {Method::Get, "openapi", "/api/v1/openapi.json", &StationService::getOpenApi, true},
      {Method::Post, "scroll", "/api/v1/scroll", &StationService::postScroll, false},
      {Method::Post, "static", "/api/v1/static", &StationService::postStatic, false},
      {Method::Post, "text-picture", "/api/v1/text-picture", &StationService::postTextPicture, false},
      {Method::Post, "picture", "/api/v1/picture", &StationService::postPicture, false},
      {Method::Post, "logo", "/api/v1/logo", &StationService::postLogo, false},
      {Method::Post, "qr", "/api/v1/qr", &StationService::postQr, false},
      {Method::Post, "captions", "/api/v1/captions", &StationService::postCaptions, false},
      {Method::Post, "display-function", "/api/v1/display-function", &StationService::postDisplayFunction, false},
      {Method::Post, "scroll-params", "/api/v1/scroll-params", &StationService::postScrollParams, false},
      {Method::Post, "notify", "/api/v1/notify", &StationService::postNotify, false},
      {Method::Get, "devices", "/api/v1/devices", &StationService::getDevices, false},
      {Method::Post, "scan", "/api/v1/devices/scan", &StationService::postScan, false},
      {Method::Get, "status", "/api/v1/devices/{address}/status", &StationService::getStatus, false},
      {Method::Post, "identity", "/api/v1/devices/identity", &StationService::postIdentity, false},
      {Method::Post, "font-download", "/api/v1/devices/font-download", &StationService::postFontDownload, false},
      {Method::Get, "schedule", "/api/v1/schedule/entries", &StationService::getSchedule, false},
      {Method::Post, "schedule-add", "/api/v1/schedule/entries", &StationService::postScheduleEntry, false},
      {Method::Get, "schedule-entry", "/api/v1/schedule/entries/{name}", &StationService::getScheduleEntry, false},
      {Method::Put, "schedule-put", "/api/v1/schedule/entries/{name}", &StationService::putScheduleEntry, false},
      {Method::Delete, "schedule-delete", "/api/v1/schedule/entries/{name}", &StationService::deleteScheduleEntry, false},
      {Method::Post, "schedule-run", "/api/v1/schedule/entries/{name}/run", &StationService::postScheduleRun, false},
      {Method::Get, "schedule-log", "/api/v1/schedule/log", &StationService::getScheduleLog, false},
      {Method::Get, "schedule-timeline", "/api/v1/schedule/timeline", &StationService::getScheduleTimeline, false},
      {Method::Post, "input-check", "/api/v1/input-check", &StationService::postInputCheck, false},
      {Method::Get, "job", "/api/v1/jobs/{id}", &StationService::getJob, false},
      {Method::Delete, "job-cancel", "/api/v1/jobs/{id}", &StationService::deleteJob, false},
      {Method::Get, "events", "/api/v1/events", &StationService::getEvents, false},
      {Method::Get, "screen", "/api/v1/screens/{address}.png", &StationService::getScreen, false},
  };
  return table;
}

QString methodName(Method m) {
  switch (m) {
    case Method::Get: return QStringLiteral("GET");
    case Method::Post: return QStringLiteral("POST");
    case Method::Put: return QStringLiteral("PUT");
    case Method::Delete: return QStringLiteral("DELETE");
    case Method::Options: return QStringLiteral("OPTIONS");
    case Method::Head: return QStringLiteral("HEAD");
    case Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("OTHER");
  }
}

// A path template as a pattern: each {param} one path segment (without "/").
QRegularExpression patternOf(const char* path) {
  // Escaping comes first so that the dot in ".png" matches only a dot. It also turns "{id}" into
  // "\{id\}", which is the form the next line looks for.
  QString p = QRegularExpression::escape(QString::fromLatin1(path));
  // "/api/v1/jobs/{id}" ends as a pattern that accepts "/api/v1/jobs/abc" and captures "abc", but
  // does not match "/api/v1/jobs/a/b".
  p.replace(QRegularExpression(QStringLiteral(R"(\\\{[a-z]+\\\})")), QStringLiteral("([^/]+)"));
  return QRegularExpression(QLatin1Char('^') + p + QLatin1Char('$'));
}

// Accepts one to three digits with a value up to 254, leading zeros included: "007" is 7, while
// "255", "1000", "-1" and an empty text give nothing.
std::optional<int> addressParam(const QString& text) {
  static const QRegularExpression digits(QStringLiteral("^[0-9]{1,3}$"));
  if (!digits.match(text).hasMatch()) return std::nullopt;
  const int a = text.toInt();
  if (a > 254) return std::nullopt;
  return a;
}

}  // namespace

// Method and path template of the table's rows, in table order.
QList<RouteInfo> StationService::routes() {
  QList<RouteInfo> list;
  for (const RouteRow& r : routeTable()) list.append({methodName(r.method), QString::fromLatin1(r.path)});
  return list;
}

// The guard's limit lies 64 KiB above kMaxUploadBody. A body that is only slightly too large
// therefore still gets here and is refused by readUpload with a JSON error, while a larger one is
// cut off by the guard before it is buffered.
StationService::StationService(LineWorker& line, TokenStore& tokens, ScreenShadow& shadow, ServiceConfig config,
                               QObject* parent)
    : QAbstractHttpServer(parent), line_(line), tokens_(tokens), shadow_(shadow), config_(std::move(config)),
      guard_(kMaxUploadBody + 64 * 1024, this) {
  initServiceResources();
  // Filled in before anything can use it, since the other methods call wallMs without testing
  // whether it is set.
  if (!config_.wallMs) config_.wallMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // Six random hex digits chosen at each start. The request counter begins again at 1 with every
  // run, and the prefix tells request 12 of one run from request 12 of another in the log.
  idPrefix_ = QByteArray::number(QRandomGenerator::system()->generate() & 0xFFFFFF, 16).rightJustified(6, '0');
  // The guard refuses before a request exists, so its log line has "-" in place of a request id.
  guard_.onRefused = [this](int status, const QString& peer) {
    if (log) log(QStringLiteral("[-] 拒绝来自 %1 的请求：%2").arg(peer).arg(status));
  };
  // The event stream's heartbeat keeps idle connections open through proxies.
  heartbeat_.setInterval(15000);
  // An empty event name makes publish send a comment line. The same call also sweeps out streams
  // whose client has gone, even when nothing else happens.
  connect(&heartbeat_, &QTimer::timeout, this, [this] { publish({}, {}); });
  heartbeat_.start();
  // The first look only records the screens and reports no change. Taking it here means that the
  // first send afterwards is reported instead of being swallowed as the starting state.
  shadow_.changedSinceLastLook();
  // When each token was last used is written once a minute, not on every request.
  usage_.setInterval(60000);
  // authorized notes each accepted token, and this writes the notes together. A failed save is
  // only logged, and the next tick tries again if the store still has something pending.
  connect(&usage_, &QTimer::timeout, this, [this] {
    if (!tokens_.usagePending()) return;
    if (const auto problem = tokens_.saveUsage(); problem && log) log(QStringLiteral("[-] %1").arg(*problem));
  });
  usage_.start();
  // The starting stamp of the token file. authorized loads the file again only when its time or
  // size differs from these two values.
  const QFileInfo file(tokens_.path());
  tokensModified_ = file.exists() ? file.lastModified() : QDateTime();
  tokensSize_ = file.size();
}

StationService::~StationService() {
  // Uses noted since the last tick would be lost otherwise, as the timer will not fire again.
  if (tokens_.usagePending()) tokens_.saveUsage();
  // What still runs on the line is dropped: its task is destroyed and the worker's hand-back
  // finds nobody.
  running_.clear();
}

// Returns the port really in use, so asking for port 0 gives back the one the system chose; a
// return of 0 means that listening failed. The server is bound only once it listens, as
// QAbstractHttpServer expects.
quint16 StationService::listenPlain(const QHostAddress& address, quint16 port) {
  auto* server = new GuardedTcpServer(guard_, this);
  if (!server->listen(address, port)) {
    delete server;
    return 0;
  }
  bind(server);
  return server->serverPort();
}

// The same as listenPlain for TLS, with the same meaning of the returned port. Both kinds of
// server can run side by side and share one guard and one set of routes.
quint16 StationService::listenTls(const QHostAddress& address, quint16 port, const QSslConfiguration& tls) {
  auto* server = new GuardedSslServer(guard_, this);
  // Set before listening, so that the very first connection already finds the configuration.
  server->setSslConfiguration(tls);
  if (!server->listen(address, port)) {
    delete server;
    return 0;
  }
  bind(server);
  return server->serverPort();
}

// ---- replies ----

void StationService::reply(Incoming& in, int status, const QByteArray& type, const QByteArray& body,
                           const QList<QPair<QByteArray, QByteArray>>& extra) {
  // The first reply wins and later ones are dropped without a word. The log line is written before
  // the socket is tested, so a request whose client has left still appears with its status and
  // duration.
  if (in.replied) return;
  in.replied = true;
  if (log)
    log(QStringLiteral("[%1] %2 %3 → %4 (%5 ms)")
            .arg(in.id, in.methodName, in.path)
            .arg(status)
            .arg(in.started.elapsed()));
  if (!in.socket || in.socket->state() != QAbstractSocket::ConnectedState) return;
  QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) + "\r\n";
  if (!type.isEmpty()) head += "Content-Type: " + type + "\r\n";
  head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
  head += "X-Request-Id: " + in.id.toLatin1() + "\r\n";
  head += "X-Content-Type-Options: nosniff\r\n";
  bool cacheSet = false;
  // Handlers may replace the default "no-store" by passing their own Cache-Control. The name is
  // compared exactly, so another spelling of it would send both headers.
  for (const auto& [name, value] : extra) {
    head += name + ": " + value + "\r\n";
    cacheSet = cacheSet || name == "Cache-Control";
  }
  if (!cacheSet) head += "Cache-Control: no-store\r\n";
  // Vary tells caches that the reply depends on the Origin header; without it a copy made for one
  // site could be handed to another.
  if (!in.origin.isEmpty()) head += "Access-Control-Allow-Origin: " + in.origin + "\r\nVary: Origin\r\n";
  if (in.close) head += "Connection: close\r\n";
  head += "\r\n";
  // Written straight to the socket, not through a responder of the server, which is what allows a
  // reply to come long after handleRequest has returned.
  in.socket->write(head + body);
  // disconnectFromHost lets the bytes already written go out before it closes, which abort would
  // not do.
  if (in.close) in.socket->disconnectFromHost();
}

// Adds the request id to the body as well, the same one as in X-Request-Id, so a client that keeps
// only the JSON can still be matched with the log. A "request_id" already in the body is
// overwritten.
void StationService::replyJson(Incoming& in, int status, const QJsonObject& body,
                               const QList<QPair<QByteArray, QByteArray>>& extra) {
  QJsonObject o = body;
  o.insert(QStringLiteral("request_id"), in.id);
  reply(in, status, "application/json; charset=utf-8", QJsonDocument(o).toJson(QJsonDocument::Compact), extra);
}

// `more` may carry further keys, but "code" and "message" are set last and win over the same keys
// in it. The log gets a line of its own with the reason, before the line reply writes.
void StationService::replyError(Incoming& in, int status, const QString& code, const QString& message, QJsonObject more) {
  more.insert(QStringLiteral("code"), code);
  more.insert(QStringLiteral("message"), message);
  if (log) log(QStringLiteral("[%1] %2：%3").arg(in.id, code, message));
  // A busy line or a full stream: the client may come back in a moment.
  QList<QPair<QByteArray, QByteArray>> extra;
  if (status == 503) extra.append(qMakePair(QByteArray("Retry-After"), QByteArray("2")));
  replyJson(in, status, more, extra);
}

// ---- the door ----

bool StationService::authorized(Incoming& in) {
  // A token made or revoked by captionctl meanwhile counts from the next request on.
  const QFileInfo file(tokens_.path());
  // A missing file gives an invalid time, so deleting the token file counts as a change just as
  // editing it does.
  const QDateTime modified = file.exists() ? file.lastModified() : QDateTime();
  // The size is compared too, since two writes close together can leave the same time stamp. The
  // new stamp is stored before loading, so a file that cannot be read is reported once and tried
  // again only after it changes.
  if (modified != tokensModified_ || file.size() != tokensSize_) {
    tokensModified_ = modified;
    tokensSize_ = file.size();
    if (const auto problem = tokens_.load(); problem && log) log(QStringLiteral("[%1] %2").arg(in.id, *problem));
  }
  const QByteArray header = in.header("authorization");
  // The scheme is matched exactly, with its capital B and one space. Any other form is handled
  // like a missing token.
  if (!header.startsWith("Bearer ")) return false;
  const QByteArray presented = header.mid(7).trimmed();
  const std::optional<QString> name = tokens_.check(presented);
  if (!name) return false;
  tokens_.noteUsed(*name, QDateTime::currentDateTimeUtc());
  // One good token forgets the failures of that address, so a client that mistyped its token does
  // not keep paying the longer delay.
  failures_.remove(in.peer);
  return true;
}

void StationService::refuseLogin(Incoming& in) {
  // Each failure from the same address waits longer before its answer: 0.25 s doubling up to 8 s,
  // forgotten after 10 quiet minutes. Nothing blocks meanwhile.
  const qint64 now = config_.wallMs();
  // Counted by peer address, so clients that share one address also share the delay.
  Failures& f = failures_[in.peer];
  if (now - f.lastMs > 10 * 60 * 1000) f.count = 0;
  ++f.count;
  f.lastMs = now;
  // The first failure waits 250 ms, the second 500, the third 1000 and the sixth 250 << 5 = 8000.
  // The inner limit stops the shift at 5, so a long row of failures cannot overflow it.
  const int delayMs = static_cast<int>(qMin<qint64>(8000, 250LL << qMin(f.count - 1, 5)));
  if (log)
    log(QStringLiteral("[%1] 认证失败：来自 %2 的 %3 %4（第 %5 次，%6 ms 后答复）")
            .arg(in.id, in.peer, in.methodName, in.path)
            .arg(f.count)
            .arg(delayMs));
  // The request moves to shared ownership because the timer fires after the caller's local one is
  // gone. The original is marked as replied so that nothing answers in its place meanwhile.
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  // With `this` as the timer's context the reply is dropped if the service is destroyed during the
  // wait.
  QTimer::singleShot(delayMs, this, [this, held] {
    replyJson(*held, 401,
              QJsonObject{{QStringLiteral("code"), QStringLiteral("unauthorized")},
                          {QStringLiteral("message"), QStringLiteral("需要有效的访问令牌")}},
              {{"WWW-Authenticate", "Bearer realm=\"caption-station\""}});
  });
}

// Every path through here answers the request or arranges its answer, errors included, and returns
// true to tell the base class that it is taken. The order is preflight, page files, then API
// routes; only the last of these asks for a token.
bool StationService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  Incoming in;
  in.started.start();
  in.id = QString::fromLatin1(idPrefix_) + QLatin1Char('-') + QString::number(++requestCount_);
  in.method = request.method();
  in.methodName = methodName(in.method);
  // Matched as it came, still encoded: a "/" inside a name ("%2F") stays part of that segment. The
  // parameters are decoded after the match.
  in.path = request.url().path(QUrl::FullyEncoded);
  in.query = request.query();
  in.headers = request.headers();
  in.body = request.body();
  in.socket = socket;
  in.peer = request.remoteAddress().toString();
  // Only the exact value "close", in any letter case, ends the connection after the reply.
  in.close = in.header("connection").toLower() == "close";
  const QByteArray origin = in.header("origin");
  // An origin that is not listed does not stop the request. Its reply merely lacks the CORS
  // header, and the browser then keeps the answer from the calling script.
  if (!origin.isEmpty() && config_.corsOrigins.contains(QString::fromUtf8(origin))) in.origin = origin;

  // Answered before any token check, because browsers send a preflight without the Authorization
  // header. The path is not looked at: the reply is the same for known and unknown addresses.
  if (in.method == Method::Options) {
    if (in.origin.isEmpty()) {
      replyError(in, 403, QStringLiteral("cors_refused"), QStringLiteral("不允许跨站请求"));
    } else {
      reply(in, 204, {}, {},
            {{"Access-Control-Allow-Methods", "GET, POST, PUT, DELETE"},
             {"Access-Control-Allow-Headers", "Authorization, Content-Type, If-Match"},
             {"Access-Control-Max-Age", "600"}});
    }
    return true;
  }

  if (servePage(in)) return true;

  // Remembers that some row had this path, which separates 405 (wrong method) from 404 (no such
  // address) after the loop.
  bool pathKnown = false;
  for (const RouteRow& row : routeTable()) {
    // Compiled once for each template on its first use and kept for the life of the program;
    // compiling some thirty patterns for every request would be wasted work.
    static QHash<const char*, QRegularExpression> patterns;
    auto pattern = patterns.find(row.path);
    if (pattern == patterns.end()) pattern = patterns.insert(row.path, patternOf(row.path));
    const QRegularExpressionMatch match = pattern->match(in.path);
    if (!match.hasMatch()) continue;
    pathKnown = true;
    if (row.method != in.method) continue;
    // The token is asked for only once path and method both fit, so a wrong address or method gets
    // 404 or 405 without one and does not count as a failed login.
    if (!row.open && !authorized(in)) {
      refuseLogin(in);
      return true;
    }
    // Entry 0 of the captures is the whole path and is dropped, so handlers find their first
    // {param} at params.value(0).
    QStringList params = match.capturedTexts().mid(1);
    // Decoded only after the match: "a%2Fb" was one segment to the pattern and reaches the handler
    // as "a/b".
    for (QString& p : params) p = QUrl::fromPercentEncoding(p.toUtf8());
    // ApiError is how handlers refuse a request, and the only exception turned into a reply here.
    // It has to be thrown while `in` still holds the request; after the move into shared ownership
    // replyError would find `replied` set and send nothing.
    try {
      (this->*row.handler)(in, params);
    } catch (const ApiError& e) {
      replyError(in, e.status, e.code, e.message);
    }
    return true;
  }
  if (pathKnown) replyError(in, 405, QStringLiteral("method_not_allowed"), QStringLiteral("此地址不支持该请求方法"));
  else replyError(in, 404, QStringLiteral("not_found"), QStringLiteral("没有这个地址"));
  return true;
}

// Fills only what the 404 needs. The id comes from the same counter as in handleRequest, so ids
// stay unique within a run.
void StationService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  Incoming in;
  in.started.start();
  in.id = QString::fromLatin1(idPrefix_) + QLatin1Char('-') + QString::number(++requestCount_);
  in.socket = socket;
  in.path = request.url().path();
  replyError(in, 404, QStringLiteral("not_found"), QStringLiteral("没有这个地址"));
}

// Returns false for anything that is not a GET of a page file, and handleRequest then goes on to
// the API routes.
bool StationService::servePage(Incoming& in) {
  if (in.method != Method::Get) return false;
  const std::optional<PageFile> file = pageFile(in.path);
  if (!file) return false;
  const auto headers = pageHeaders(*file);
  // Compared as one whole value, so a header that lists several tags gets the full file. The 304
  // carries the same headers as the 200, the ETag among them.
  if (in.header("if-none-match") == file->etag) reply(in, 304, {}, {}, headers);
  else reply(in, 200, file->type, file->body, headers);
  return true;
}

// ---- the line ----

template <class R>
void StationService::onLine(std::shared_ptr<Incoming> in, const QString& operation, bool confirm,
                            std::function<R(const SendContext&)> job,
                            std::function<QJsonObject(const R&, const RequestOperator&, int& status)> done, bool asJob) {
  // Refused before a Job is recorded or anything is counted, so a busy answer leaves no trace in
  // the job list. queued_ covers the operation on the line as well as those waiting behind it.
  if (queued_ >= config_.maxQueued) {
    replyError(*in, 503, QStringLiteral("busy"), QStringLiteral("线路忙：已有 %1 个请求在排队，请稍后再试").arg(queued_),
               {});
    return;
  }
  std::shared_ptr<Job> record;
  if (asJob) {
    record = std::make_shared<Job>();
    // A random 64-bit number in base 36 needs at most 13 digits, and shorter ones are padded with
    // zeros, so every job id has the same length.
    record->id = QString::fromLatin1(
        QByteArray::number(QRandomGenerator::system()->generate64(), 36).rightJustified(13, '0'));
    record->operation = operation;
    record->createdMs = config_.wallMs();
    jobs_.insert(record->id, record);
    jobOrder_.append(record->id);
    // The newest 100 jobs are kept; a running one is never dropped.
    while (jobOrder_.size() > 100) {
      // Stops at the oldest job while it is still queued or running, even if later ones have
      // ended. The list can therefore grow past 100 for a while; it shrinks again when a new job
      // arrives after the old one is finished.
      const auto oldest = jobs_.value(jobOrder_.first());
      if (oldest && (oldest->state == QStringLiteral("queued") || oldest->state == QStringLiteral("running"))) break;
      jobs_.remove(jobOrder_.takeFirst());
    }
  }
  const quint64 key = ++nextKey_;
  // Counted before the coroutine starts, because runOnLine takes the count back when its result
  // arrives, and that must not come first.
  ++queued_;
  Task<void> task = runOnLine<R>(in, key, operation, confirm, std::move(job), std::move(done), record);
  // The Task owns the coroutine's frame, so it has to be kept until the work ends; runOnLine later
  // erases it by the same key. A task that is already done is not stored, and the later erase then
  // finds nothing.
  if (!task.done()) running_.emplace(key, std::move(task));
  // A job is answered here with its id, before its work is finished. For the other operations
  // nothing is sent yet: runOnLine replies when the result is there.
  if (record) {
    replyJson(*in, 202, QJsonObject{{QStringLiteral("job"), record->json()}},
              {{"Location", "/api/v1/jobs/" + record->id.toLatin1()}});
  }
}

template <class R>
Task<void> StationService::runOnLine(std::shared_ptr<Incoming> in, quint64 key, QString operation, bool confirm,
                                     std::function<R(const SendContext&)> job,
                                     std::function<QJsonObject(const R&, const RequestOperator&, int& status)> done,
                                     std::shared_ptr<Job> record) {
  // The parameters come by value because the coroutine outlives the call in onLine, and a
  // reference to a local there would dangle after the first suspension. The operator is made here
  // too, as the worker's job refers to it until the value is back.
  auto op = std::make_shared<RequestOperator>(confirm);
  if (record) {
    // Set before the job is submitted, so that the first progress text is not missed. Each new
    // text replaces the one before, and getJob shows the latest.
    op->onProgress = [this, record](const QString& text) {
      record->progress = text;
      publish("job", record->json());
    };
  }
  publish("operation", QJsonObject{{QStringLiteral("request_id"), in->id},
                                   {QStringLiteral("operation"), operation},
                                   {QStringLiteral("phase"), QStringLiteral("queued")}});
  // The job's state is changed through invokeMethod on this object and not directly from the job,
  // because the records belong to the service's thread and have no lock.
  auto call = line_.submit<R>(*op, config_.programDir, [job, this, record, in, operation](const SendContext& ctx) {
    if (record) QMetaObject::invokeMethod(this, [record] { record->state = QStringLiteral("running"); });
    return job(ctx);
  });
  call.onQueued([record](quint64 seq) {
    if (record) record->seq = seq;
  });
  // The coroutine sleeps here until the worker hands the value back, and the rest is the
  // completion. Members such as queued_, streams_ and presence_ are used below without a lock, so
  // this part has to run on the service's thread.
  R value = co_await call;
  --queued_;
  int status = 200;
  // `done` turns the value into the body and may change `status` through its reference. It is also
  // where the handlers note presence.
  QJsonObject body = done(value, *op, status);
  // The link error known to the call is used only where the result names none, so a more exact one
  // from the operation itself is not overwritten.
  if (call.linkError() != 0 && body.value(QStringLiteral("link_error")).toInt() == 0)
    body.insert(QStringLiteral("link_error"), call.linkError());
  body.insert(QStringLiteral("operation"), operation);
  publish("operation", QJsonObject{{QStringLiteral("request_id"), in->id},
                                   {QStringLiteral("operation"), operation},
                                   {QStringLiteral("phase"), QStringLiteral("finished")},
                                   {QStringLiteral("status"), status},
                                   {QStringLiteral("result"), body}});
  // A job had its HTTP answer, the 202, in onLine; its end goes into the record and onto the
  // stream. The others are answered now, on the connection kept in `in`.
  if (record) {
    record->status = status;
    record->result = body;
    // The outcome is asked before the status because 409 has two meanings: a cancelled operation
    // ends as "cancelled", while one that lacked its confirmation has another outcome and ends as
    // "failed".
    record->state = body.value(QStringLiteral("outcome")).toString() == QStringLiteral("cancelled")
                        ? QStringLiteral("cancelled")
                        : status == 200 ? QStringLiteral("done") : QStringLiteral("failed");
    publish("job", record->json());
  } else {
    replyJson(*in, status, body);
  }
  // The shadow devices have heard what was written by now, so screens changed by this operation
  // are announced right after its result.
  publishScreens();
  // The task's frame ends after this; it is destroyed once control is back in the event loop.
  QMetaObject::invokeMethod(this, [this, key] { running_.erase(key); }, Qt::QueuedConnection);
}

// Replies with a Result that is already at hand. `more` may be empty; when given, it runs last and
// can add to the body or replace keys in it.
void StationService::sendResult(Incoming& in, const QString& operation, const Result& r, const RequestOperator& op,
                                const std::function<void(QJsonObject&)>& more) {
  int status = 200;
  QJsonObject body = resultJson(r, op, status);
  body.insert(QStringLiteral("operation"), operation);
  if (more) more(body);
  replyJson(in, status, body);
}

void StationService::checkOnly(Incoming& in, const QString& operation,
                               const std::function<Result(const SendContext&)>& job) {
  // A dry run executes the real send on the spot, against a line in memory with a clock of its
  // own. It does not touch line_ or the queue, so it works while the line is busy and counts
  // nowhere.
  VirtualClock clock;
  MemoryLine nowhere(clock);
  nowhere.keepRecord = false;
  // Confirms nothing, so a send that would ask a question ends here with 409 and the question, not
  // with "checked".
  RequestOperator op(false);
  DeviceLink link(nowhere, clock, op);
  // Files a send leaves behind (the last QR symbol) go to a folder of its own, thrown away.
  QTemporaryDir scratch;
  const Result r = job(SendContext{link, op, scratch.path()});
  int status = 200;
  QJsonObject body = resultJson(r, op, status);
  if (status == 200) {
    // It went through every check and would have been sent: what the silent line answered
    // afterwards means nothing here.
    body = QJsonObject{{QStringLiteral("checked"), true}};
  }
  // These keys are set on both kinds of answer. The removals matter only for a refusal, whose body
  // still comes from resultJson and keeps its code and message.
  body.insert(QStringLiteral("operation"), operation);
  body.insert(QStringLiteral("dry_run"), true);
  body.remove(QStringLiteral("said"));
  body.remove(QStringLiteral("frames_written"));
  replyJson(in, status, body);
}

// ---- events ----

void StationService::publish(const QByteArray& event, const QJsonObject& data) {
  // The chunk is built once and shared by all streams. Compact JSON escapes line breaks inside
  // strings, so the data fits the single "data:" line that an event has here. A line starting with
  // a colon is a comment, which event stream clients ignore.
  const QByteArray chunk = event.isEmpty()
                               ? QByteArray(": keep-alive\n\n")
                               : "event: " + event + "\ndata: " + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
  for (auto it = streams_.begin(); it != streams_.end();) {
    QTcpSocket* s = it->socket;
    // A reader that stopped reading (over 1 MiB waiting) is let go rather than buffered for.
    if (s == nullptr || s->state() != QAbstractSocket::ConnectedState || s->bytesToWrite() > 1024 * 1024) {
      // abort drops the bytes still waiting; a polite disconnect would keep them until a reader
      // that no longer reads had taken them.
      if (s != nullptr) s->abort();
      it = streams_.erase(it);
      continue;
    }
    s->write(chunk);
    ++it;
  }
}

void StationService::publishLineRows(const QList<LineRow>& rows) {
  // Nothing is built when nobody listens, as line traffic can be heavy and each row becomes an
  // object of its own.
  if (streams_.empty()) return;
  for (const LineRow& row : rows) {
    QJsonObject o{{QStringLiteral("time"), isoTime(row.epochMs)},
                  {QStringLiteral("direction"), row.direction},
                  {QStringLiteral("port"), row.port},
                  {QStringLiteral("kind"), row.kind},
                  {QStringLiteral("meaning"), row.meaning},
                  {QStringLiteral("hex"), row.hex},
                  {QStringLiteral("pause_ms"), row.pauseMs},
                  {QStringLiteral("damaged"), row.damaged}};
    // A negative address means that the row has none. Like "queue" and "to_all", the key is then
    // left out, not sent as null.
    if (row.address >= 0) o.insert(QStringLiteral("address"), row.address);
    if (!row.queue.isEmpty()) {
      QJsonArray queue;
      for (int a : row.queue) queue.append(a);
      o.insert(QStringLiteral("queue"), queue);
    }
    if (row.toAll) o.insert(QStringLiteral("to_all"), true);
    publish("line", o);
  }
}

void StationService::publishRunRecord(const schedule::RunRecord& r) {
  // The record's time is in whole seconds, hence the factor of 1000 for isoTime.
  publish("schedule", QJsonObject{{QStringLiteral("time"), isoTime(r.time * 1000)},
                                  {QStringLiteral("entry"), r.entry},
                                  {QStringLiteral("targets"), r.targets},
                                  {QStringLiteral("result"), r.result},
                                  {QStringLiteral("failed_addresses"), addressArray(r.failed)}});
}

void StationService::lineChanged() { publishScreens(); }

void StationService::publishScreens() {
  // Asking also marks the changes as seen, so each change is announced once. A client that
  // connects later has to fetch the screens it wants by itself.
  const QList<int> changed = shadow_.changedSinceLastLook();
  if (changed.isEmpty()) return;
  publish("screens", QJsonObject{{QStringLiteral("addresses"), addressArray(changed)}});
}

// Remembers the last known presence of an address and when it was learned. An event goes out for
// the first news of an address and when its state flips; a repeated state only refreshes the time.
void StationService::notePresence(int address, bool present) {
  const qint64 now = config_.wallMs();
  const auto before = presence_.constFind(address);
  // Worked out before the insert, which overwrites the old value that `before` points at.
  const bool changed = before == presence_.constEnd() || before->present != present;
  presence_.insert(address, Presence{present, now});
  if (changed)
    publish("presence", QJsonObject{{QStringLiteral("address"), address},
                                    {QStringLiteral("present"), present},
                                    {QStringLiteral("seen_at"), isoTime(now)}});
}

// Only a send that ran to its end says something about its targets: those asked are present unless
// they are among the failed ones. After a refusal, a cancellation or a line failure the presence
// stays as it was.
void StationService::noteDelivery(const TargetChoice& target, const Result& r) {
  if (r.outcome != Outcome::Done) return;
  const QByteArray asked = checkedTargets(target);
  for (const char a : asked) notePresence(static_cast<quint8>(a), !r.failedAddresses.contains(a));
}

// ---- the routes: content ----

void StationService::getOpenApi(Incoming& in, const QStringList&) {
  QFile file(QStringLiteral(":/service/openapi.json"));
  if (!file.open(QIODevice::ReadOnly)) {
    replyError(in, 404, QStringLiteral("not_found"), QStringLiteral("没有这个地址"));
    return;
  }
  // The document may be kept for five minutes, in place of reply's default of "no-store".
  reply(in, 200, "application/json; charset=utf-8", file.readAll(), {{"Cache-Control", "max-age=300"}});
}

namespace {

// A send whose delivery check also tells the presence book.
template <class Request>
std::function<Result(const SendContext&)> sendJob(Request request, Result (*send)(const SendContext&, const Request&)) {
  // The request is copied into the job, since the handler that made it has returned by the time
  // the worker runs it.
  return [request, send](const SendContext& ctx) { return send(ctx, request); };
}

// "dry_run": true asks for the send's checks alone; taken out before the body's own reader.
bool takeDryRun(QJsonObject& body) {
  // A missing key means a real send. A value that is not a boolean, such as the text "true", is
  // refused, so a mistaken dry run does not go out on the line.
  const QJsonValue v = body.take(QStringLiteral("dry_run"));
  if (v.isUndefined()) return false;
  if (!v.isBool()) throw badField(QStringLiteral("dry_run"), QStringLiteral(" true 或 false"));
  return v.toBool();
}

}  // namespace

// The pattern the content routes follow: read and check the whole body, answer a dry run at once,
// then move the request into shared ownership and queue the send. What is wrong with the body is
// thrown before the move, while handleRequest can still answer.
void StationService::postScroll(Incoming& in, const QStringList&) {
  QJsonObject object = parseObject(in.body);
  const bool dryRun = takeDryRun(object);
  const ScrollTextRequest request = readScroll(object);
  if (dryRun) return checkOnly(in, QStringLiteral("scroll"), sendJob(request, &SendScrollMessage));
  // `held` keeps the request alive until the line has answered. Setting `replied` on the emptied
  // original afterwards does not affect the copy, whose own flag is still false.
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<Result>(held, QStringLiteral("scroll"), false, sendJob(request, &SendScrollMessage),
                 [this, target = request.delivery.target](const Result& r, const RequestOperator& op, int& status) {
                   noteDelivery(target, r);
                   return resultJson(r, op, status);
                 });
}

// A scroll message with nothing but its text chosen by the client; the target comes from the
// configuration and the rest keeps the request type's defaults. There is no dry run here.
void StationService::postNotify(Incoming& in, const QStringList&) {
  ScrollTextRequest request;
  request.text = readNotifyText(parseObject(in.body));
  request.delivery.target = config_.notifyTarget;
  // A broadcast is sent without the delivery check; for any other target mode the check is on, and
  // its answers feed the presence book through noteDelivery.
  request.delivery.verify = config_.notifyTarget.mode != AddressMode::Broadcast;
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<Result>(held, QStringLiteral("notify"), false, sendJob(request, &SendScrollMessage),
                 [this, target = request.delivery.target](const Result& r, const RequestOperator& op, int& status) {
                   noteDelivery(target, r);
                   return resultJson(r, op, status);
                 });
}

// Follows postScroll step by step, with the static reader and send in place of the scrolling ones.
void StationService::postStatic(Incoming& in, const QStringList&) {
  QJsonObject object = parseObject(in.body);
  const bool dryRun = takeDryRun(object);
  const StaticTextRequest request = readStatic(object);
  if (dryRun) return checkOnly(in, QStringLiteral("static"), sendJob(request, &SendStaticMessage));
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<Result>(held, QStringLiteral("static"), false, sendJob(request, &SendStaticMessage),
                 [this, target = request.delivery.target](const Result& r, const RequestOperator& op, int& status) {
                   noteDelivery(target, r);
                   return resultJson(r, op, status);
                 });
}

void StationService::postTextPicture(Incoming& in, const QStringList&) {
  QJsonObject object = parseObject(in.body);
  const bool dryRun = takeDryRun(object);
  const TextPictureRequest request = readTextPicture(object);
  if (dryRun)
    return checkOnly(in, QStringLiteral("text-picture"), [request](const SendContext& ctx) {
      // The dry run draws on a surface of its own as well, so it shares nothing with a send that
      // is running on the line.
      WorkSurface surface;
      return SendTextPicture(ctx, surface, request);
    });
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<Result>(
      held, QStringLiteral("text-picture"), false,
      [request](const SendContext& ctx) {
        // Made inside the job, so each send starts with a fresh surface that belongs to the thread
        // using it.
        WorkSurface surface;
        return SendTextPicture(ctx, surface, request);
      },
      [this, target = request.delivery.target](const Result& r, const RequestOperator& op, int& status) {
        noteDelivery(target, r);
        return resultJson(r, op, status);
      });
}

namespace {

// A picture upload: the form's "file" part, written to a private temporary folder so that the
// send reads it as it reads a chosen file (its own checks: format, size), and the "options"
// part as JSON. The folder goes when the send is done.
struct Upload {
  // Shared because a job is held in a std::function, which needs copyable captures, and a
  // QTemporaryDir cannot be copied. The folder is removed when the last holder lets go.
  std::shared_ptr<QTemporaryDir> dir;
  QString path;
  QJsonObject options;
};

// Checks the form, writes the picture to its folder and returns the path with the options not yet
// interpreted. If it throws after the folder was made, the folder goes away with the local Upload.
Upload readUpload(const QByteArray& contentType, const QByteArray& body) {
  if (!contentType.toLower().startsWith("multipart/form-data"))
    throw ApiError{415, QStringLiteral("unsupported_media_type"), QStringLiteral("图片请以 multipart/form-data 上传")};
  // Reached by bodies that are over this limit but still within the guard's extra 64 KiB, for
  // example one byte too large.
  if (body.size() > kMaxUploadBody)
    throw ApiError{413, QStringLiteral("too_large"), QStringLiteral("请求内容过大（最多 %1 字节）").arg(kMaxUploadBody)};
  const auto parts = parseMultipart(contentType, body);
  if (!parts) throw ApiError{400, QStringLiteral("bad_form"), QStringLiteral("上传的表单格式有误")};
  Upload upload;
  // Points into `parts`, which therefore has to stay unchanged until the file has been written
  // below.
  const FormPart* file = nullptr;
  for (const FormPart& part : *parts) {
    // The form takes one "file". A second one falls through to the last branch and is refused as
    // an unknown field, as is a second "options" part once the first has set something.
    if (part.name == "file" && file == nullptr) {
      file = &part;
    } else if (part.name == "options" && upload.options.isEmpty()) {
      upload.options = parseObject(part.body);
    } else {
      throw ApiError{400, QStringLiteral("unknown_field"),
                     QStringLiteral("未知字段 %1").arg(QString::fromUtf8(part.name))};
    }
  }
  if (file == nullptr) throw missingField(QStringLiteral("file"));
  upload.dir = std::make_shared<QTemporaryDir>();
  if (!upload.dir->isValid())
    throw ApiError{500, QStringLiteral("storage"), QStringLiteral("无法保存上传的图片")};
  // The file's own name is kept only for its suffix, which tells the picture's format; the path is
  // the service's own.
  const QString suffix = QFileInfo(QString::fromUtf8(file->fileName)).suffix().toLower();
  static const QRegularExpression plain(QStringLiteral("^[a-z0-9]{1,5}$"));
  upload.path = upload.dir->filePath(QStringLiteral("upload") +
                                     (plain.match(suffix).hasMatch() ? QLatin1Char('.') + suffix : QString()));
  QFile out(upload.path);
  // A short write counts as a failure, so a full disk does not pass half a picture on. `out`
  // closes when the function returns, before any job opens the path.
  if (!out.open(QIODevice::WriteOnly) || out.write(file->body) != file->body.size())
    throw ApiError{500, QStringLiteral("storage"), QStringLiteral("无法保存上传的图片")};
  return upload;
}

}  // namespace

// The options are read before anything is queued, so a bad one is answered at once and the
// temporary folder goes with the local Upload.
void StationService::postPicture(Incoming& in, const QStringList&) {
  Upload upload = readUpload(in.header("content-type"), in.body);
  PictureFileRequest request = readPictureOptions(upload.options);
  request.path = upload.path;
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  // The job captures `dir` without using it: the capture keeps the temporary folder alive while
  // the request waits in the queue. Without it the folder would be deleted when this handler
  // returns, and the send would find no file.
  onLine<Result>(
      held, QStringLiteral("picture"), false,
      [request, dir = upload.dir](const SendContext& ctx) {
        WorkSurface surface;
        return SendPictureFile(ctx, surface, request);
      },
      [this, target = request.delivery.target](const Result& r, const RequestOperator& op, int& status) {
        noteDelivery(target, r);
        return resultJson(r, op, status);
      });
}

void StationService::postLogo(Incoming& in, const QStringList&) {
  Upload upload = readUpload(in.header("content-type"), in.body);
  LogoRequest request = readLogoOptions(upload.options);
  request.path = upload.path;
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  // `dir` is captured for the same reason as in postPicture, to keep the uploaded file until the
  // send has read it.
  onLine<Result>(
      held, QStringLiteral("logo"), false,
      [request, dir = upload.dir](const SendContext& ctx) {
        WorkSurface surface;
        return SendLogo(ctx, surface, request);
      },
      [this, target = request.delivery.target](const Result& r, const RequestOperator& op, int& status) {
        noteDelivery(target, r);
        return resultJson(r, op, status);
      });
}

// Unlike the uploads it takes plain JSON and offers a dry run. A symbol file written by that dry
// run lands in checkOnly's scratch folder, away from the program's own files.
void StationService::postQr(Incoming& in, const QStringList&) {
  QJsonObject object = parseObject(in.body);
  const bool dryRun = takeDryRun(object);
  const QrCodeRequest request = readQrCode(object);
  if (dryRun)
    return checkOnly(in, QStringLiteral("qr"), [request](const SendContext& ctx) {
      WorkSurface surface;
      return SendQrCode(ctx, surface, request);
    });
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<Result>(
      held, QStringLiteral("qr"), false,
      [request](const SendContext& ctx) {
        WorkSurface surface;
        return SendQrCode(ctx, surface, request);
      },
      [this, target = request.delivery.target](const Result& r, const RequestOperator& op, int& status) {
        noteDelivery(target, r);
        return resultJson(r, op, status);
      });
}

// Switches captions without touching the presence book: the completion only turns the result into
// JSON. No dry run is read here.
void StationService::postCaptions(Incoming& in, const QStringList&) {
  const CaptionSwitchRequest request = readCaptions(parseObject(in.body));
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<Result>(held, QStringLiteral("captions"), false, sendJob(request, &SwitchCaptions),
                 [](const Result& r, const RequestOperator& op, int& status) { return resultJson(r, op, status); });
}

// Handled like postCaptions: one checked JSON object, no dry run and no presence noted.
void StationService::postDisplayFunction(Incoming& in, const QStringList&) {
  const DisplayFunctionRequest request = readDisplayFunction(parseObject(in.body));
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<Result>(held, QStringLiteral("display-function"), false, sendJob(request, &SendDisplayFunction),
                 [](const Result& r, const RequestOperator& op, int& status) { return resultJson(r, op, status); });
}

void StationService::postScrollParams(Incoming& in, const QStringList&) {
  const SaveFiles files(config_.programDir);
  // Reading the saved parameters needs an operator, and this one collects what it is told without
  // passing it on to the client.
  RequestOperator quiet(false);
  const ScrollParamsRequest request = readScrollParams(parseObject(in.body), openedScrollParams(quiet, files));
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  // A copy for the job, which runs on the worker and so does not have to reach into the service's
  // configuration. The job opens SaveFiles from it anew.
  const QString dir = config_.programDir;
  onLine<Result>(
      held, QStringLiteral("scroll-params"), false,
      [request, dir](const SendContext& ctx) { return SendAndSaveScrollParams(ctx, SaveFiles(dir), request); },
      [this, target = request.delivery.target](const Result& r, const RequestOperator& op, int& status) {
        noteDelivery(target, r);
        return resultJson(r, op, status);
      });
}

// ---- the routes: devices ----

void StationService::getDevices(Incoming& in, const QStringList&) {
  // The list is read again at most once a second: the window edits it now and then, and a
  // page may ask many times a second.
  if (!deviceRowsRead_.isValid() || deviceRowsRead_.elapsed() > 1000) {
    // A missing file counts as empty text, so a station without a device list still answers with
    // the addresses it has heard of.
    const SaveFiles files(config_.programDir);
    deviceRows_ = parseDeviceList(files.readProgramText(QStringLiteral("data.txt")).value_or(QString()),
                                  files.readFirstLine(QStringLiteral("Lv1Checked.TXT")).value_or(QString()));
    deviceRowsRead_.start();
  }
  const QList<DeviceRow>& rows = deviceRows_;
  QJsonArray list;
  QSet<int> listed;
  // An address never heard of gets null for both keys. That is different from false, which means
  // that it was asked and did not answer.
  auto presenceOf = [this](int address, QJsonObject& o) {
    const auto p = presence_.constFind(address);
    if (p == presence_.constEnd()) {
      o.insert(QStringLiteral("present"), QJsonValue::Null);
      o.insert(QStringLiteral("seen_at"), QJsonValue::Null);
    } else {
      o.insert(QStringLiteral("present"), p->present);
      o.insert(QStringLiteral("seen_at"), isoTime(p->atMs));
    }
  };
  for (const DeviceRow& row : rows) {
    const int address = row.address.toInt();
    // "address" is the number to use in other calls; "code" keeps the text as it stands in the
    // list, for example with leading zeros.
    QJsonObject o{{QStringLiteral("address"), address},
                  {QStringLiteral("code"), row.address},
                  {QStringLiteral("description"), row.description},
                  {QStringLiteral("checked"), row.checked},
                  {QStringLiteral("listed"), true}};
    presenceOf(address, o);
    list.append(o);
    listed.insert(address);
  }
  // Addresses heard of (a scan, a check) but not in the list.
  QList<int> others;
  for (auto it = presence_.constBegin(); it != presence_.constEnd(); ++it)
    if (!listed.contains(it.key())) others.append(it.key());
  // The hash gives its keys in no fixed order; sorting keeps the reply the same from one call to
  // the next.
  std::sort(others.begin(), others.end());
  for (const int address : others) {
    QJsonObject o{{QStringLiteral("address"), address}, {QStringLiteral("listed"), false}};
    presenceOf(address, o);
    list.append(o);
  }
  replyJson(in, 200, QJsonObject{{QStringLiteral("devices"), list}});
}

void StationService::postScan(Incoming& in, const QStringList&) {
  const ScanRequest request = readScan(parseObject(in.body));
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  // The last argument makes this a job: the client gets 202 with an id at once and follows the
  // scan through "job" events or getJob, since asking many addresses takes too long for one open
  // request.
  onLine<ScanReport>(
      held, QStringLiteral("scan"), false, [request](const SendContext& ctx) { return ScanAddresses(ctx, request); },
      [this](const ScanReport& report, const RequestOperator& op, int& status) {
        // Every address in the report updates the presence book, the silent ones as absent. This
        // is done even if the scan ended early, for the addresses it did get to.
        for (const char a : report.answered) notePresence(static_cast<quint8>(a), true);
        for (const char a : report.silent) notePresence(static_cast<quint8>(a), false);
        QJsonObject o = resultJson(report.result, op, status);
        o.insert(QStringLiteral("answered"), addressArray(report.answered));
        o.insert(QStringLiteral("silent"), addressArray(report.silent));
        o.insert(QStringLiteral("report"), report.text);
        return o;
      },
      true);
}

void StationService::getStatus(Incoming& in, const QStringList& params) {
  const auto address = addressParam(params.value(0));
  // The address is part of the path, so one that is out of range is an address that does not
  // exist: 404, not 400.
  if (!address) throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("地址应为 0 到 254")};
  StatusRequest request;
  request.address = static_cast<quint8>(*address);
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<StatusReport>(
      held, QStringLiteral("status"), false, [request](const SendContext& ctx) { return ReadStatus(ctx, request); },
      [this, a = *address](const StatusReport& report, const RequestOperator& op, int& status) {
        // Only an answer proves something here. A failed read leaves the presence alone, as the
        // line may be at fault and not the device.
        if (report.result.outcome == Outcome::Done) notePresence(a, true);
        QJsonObject o = resultJson(report.result, op, status);
        o.insert(QStringLiteral("address"), a);
        o.insert(QStringLiteral("report"), report.text);
        return o;
      });
}

void StationService::postIdentity(Incoming& in, const QStringList&) {
  const QJsonObject body = parseObject(in.body);
  const ChannelIdentityRequest request = readIdentity(body);
  // Anything but a JSON true counts as no confirmation. A question the operation asks is then
  // answered No, and the reply is 409 with its text.
  const bool confirm = body.value(QStringLiteral("confirm")).toBool(false);
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  const QString dir = config_.programDir;
  onLine<ChannelIdentityReport>(
      held, QStringLiteral("identity"), confirm,
      [request](const SendContext& ctx) { return ReadChannels(ctx, request); },
      [](const ChannelIdentityReport& report, const RequestOperator& op, int& status) {
        QJsonObject o = resultJson(report.result, op, status);
        QJsonArray channels;
        for (const ChannelIdentity& c : report.channels) {
          // All channels are listed, found or not. Address, rate and version appear only where
          // they are known, so a client has to test for the keys.
          QJsonObject one{{QStringLiteral("channel"), c.channel}, {QStringLiteral("found"), c.found()},
                          {QStringLiteral("text"), c.text}};
          if (c.address) one.insert(QStringLiteral("address"), *c.address);
          if (c.rateIndex) one.insert(QStringLiteral("rate_index"), *c.rateIndex);
          if (c.found()) one.insert(QStringLiteral("version"), c.version);
          channels.append(one);
        }
        o.insert(QStringLiteral("channels"), channels);
        o.insert(QStringLiteral("report"), report.text);
        return o;
      });
}

// Combines the upload of postPicture with the confirmation of postIdentity and the job of
// postScan.
void StationService::postFontDownload(Incoming& in, const QStringList&) {
  Upload upload = readUpload(in.header("content-type"), in.body);
  JsonFields f(upload.options);
  const bool confirm = readConfirm(f);
  f.finish();
  const FontDownloadRequest request{upload.path};
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  // Each progress step goes to the job's operator, which runOnLine has tied to the Job record, and
  // from there to the event stream. `dir` keeps the uploaded font on disk until the download has
  // ended.
  onLine<Result>(
      held, QStringLiteral("font-download"), confirm,
      [request, dir = upload.dir](const SendContext& ctx) {
        return DownloadFont(ctx, request, [&ctx](const FontProgress& p) { ctx.op.progress(fontProgressText(p)); });
      },
      [](const Result& r, const RequestOperator& op, int& status) { return resultJson(r, op, status); }, true);
}

// ---- the routes: the schedule ----

QByteArray StationService::scheduleEtag() const {
  // The version of the schedule is a hash of the file's bytes, read afresh each time, so a change
  // made by another program counts too. A missing file hashes as empty, which gives clients a
  // usable version before the first save.
  QFile file(schedule::ScheduleFile(config_.programDir).path());
  QByteArray bytes;
  if (file.open(QIODevice::ReadOnly)) bytes = file.read(schedule::kMaxScheduleFileBytes + 1);
  return '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().left(24) + '"';
}

// A change names the version it was made on (If-Match), or none; another version is refused.
bool StationService::scheduleMatches(Incoming& in) {
  // Without the header, or with "*", the change goes ahead whatever the version. When this returns
  // false the 412 has already been sent, and the caller just returns.
  const QByteArray ifMatch = in.header("if-match");
  if (ifMatch.isEmpty() || ifMatch == "*" || ifMatch == scheduleEtag()) return true;
  replyError(in, 412, QStringLiteral("schedule_changed"), QStringLiteral("定时表已被别人修改，请重新读取后再改"));
  return false;
}

namespace {

schedule::ScheduleFile::Loaded loadOrThrow(const QString& programDir) {
  // A file that cannot be read completely is refused here. The routes that change the schedule
  // load through this before they save, so they do not overwrite a damaged file with the part that
  // could be read.
  schedule::ScheduleFile::Loaded loaded = schedule::ScheduleFile(programDir).load();
  if (loaded.problem)
    throw ApiError{409, QStringLiteral("schedule_damaged"),
                   QStringLiteral("定时表文件有误，请先修好：%1").arg(loaded.problem->text())};
  return loaded;
}

// Names are compared exactly, letter case included; -1 means that there is none.
qsizetype indexOfEntry(const QList<schedule::Entry>& entries, const QString& name) {
  for (qsizetype i = 0; i < entries.size(); ++i)
    if (entries[i].name == name) return i;
  return -1;
}

}  // namespace

void StationService::getSchedule(Incoming& in, const QStringList&) {
  const auto loaded = loadOrThrow(config_.programDir);
  QJsonArray list;
  for (const schedule::Entry& e : loaded.entries) list.append(entryJson(e));
  const QByteArray etag = scheduleEtag();
  // The schedule is loaded before this test, so a damaged file gives its error even to a client
  // whose copy has the current tag.
  if (in.header("if-none-match") == etag) {
    reply(in, 304, {}, {}, {{"ETag", etag}});
    return;
  }
  replyJson(in, 200, QJsonObject{{QStringLiteral("entries"), list}}, {{"ETag", etag}});
}

void StationService::getScheduleEntry(Incoming& in, const QStringList& params) {
  const auto loaded = loadOrThrow(config_.programDir);
  const qsizetype i = indexOfEntry(loaded.entries, params.value(0));
  if (i < 0) throw ApiError{404, QStringLiteral("no_entry"), QStringLiteral("没有名为“%1”的条目").arg(params.value(0))};
  replyJson(in, 200, QJsonObject{{QStringLiteral("entry"), entryJson(loaded.entries[i])}}, {{"ETag", scheduleEtag()}});
}

// The entry is checked first, then the file, then the version, then the name. A client with an old
// version thus gets 412 before it hears about a name that is taken.
void StationService::postScheduleEntry(Incoming& in, const QStringList&) {
  const schedule::Entry entry = entryFromJson(parseObject(in.body));
  auto loaded = loadOrThrow(config_.programDir);
  if (!scheduleMatches(in)) return;
  if (indexOfEntry(loaded.entries, entry.name) >= 0)
    throw ApiError{409, QStringLiteral("entry_exists"), QStringLiteral("已有名为“%1”的条目").arg(entry.name)};
  loaded.entries.append(entry);
  // save returns the reason for a refusal, or an empty text when the file was written.
  const QString refused = schedule::ScheduleFile(config_.programDir).save(loaded.entries);
  if (!refused.isEmpty()) throw ApiError{422, QStringLiteral("schedule_refused"), refused};
  // The ETag is computed after the save and names the new version, so the client can make its next
  // change without reading again. The name is percent-encoded in Location because a "/" in it has
  // to stay within one path segment.
  replyJson(in, 201, QJsonObject{{QStringLiteral("entry"), entryJson(entry)}},
            {{"ETag", scheduleEtag()},
             {"Location", "/api/v1/schedule/entries/" + QUrl::toPercentEncoding(entry.name)}});
}

void StationService::putScheduleEntry(Incoming& in, const QStringList& params) {
  const QString name = params.value(0);
  QJsonObject body = parseObject(in.body);
  // The name may be left out of the body, as the path already gives it. A different name is
  // refused below, so a PUT cannot rename an entry.
  if (!body.contains(QStringLiteral("name"))) body.insert(QStringLiteral("name"), name);
  const schedule::Entry entry = entryFromJson(body);
  if (entry.name != name)
    throw ApiError{400, QStringLiteral("bad_field"), QStringLiteral("字段 name 应与地址中的名称相同")};
  auto loaded = loadOrThrow(config_.programDir);
  if (!scheduleMatches(in)) return;
  const qsizetype i = indexOfEntry(loaded.entries, name);
  // `created` has to be known before the comparison, which may use index i only when the entry
  // exists.
  const bool created = i < 0;
  // The same entry put twice changes nothing, and the file is not written again.
  const bool same = !created && schedule::formatSchedule({loaded.entries[i]}) == schedule::formatSchedule({entry});
  if (created) loaded.entries.append(entry);
  else loaded.entries[i] = entry;
  if (!same) {
    const QString refused = schedule::ScheduleFile(config_.programDir).save(loaded.entries);
    if (!refused.isEmpty()) throw ApiError{422, QStringLiteral("schedule_refused"), refused};
  }
  // 201 for a new entry, 200 for a replaced or unchanged one. In the unchanged case the file was
  // not written, so the ETag is the one the client may already have.
  replyJson(in, created ? 201 : 200, QJsonObject{{QStringLiteral("entry"), entryJson(entry)}}, {{"ETag", scheduleEtag()}});
}

// The version is tested before the name, so a client that works from an old list gets 412 even if
// the entry is already gone.
void StationService::deleteScheduleEntry(Incoming& in, const QStringList& params) {
  auto loaded = loadOrThrow(config_.programDir);
  if (!scheduleMatches(in)) return;
  const qsizetype i = indexOfEntry(loaded.entries, params.value(0));
  if (i < 0) throw ApiError{404, QStringLiteral("no_entry"), QStringLiteral("没有名为“%1”的条目").arg(params.value(0))};
  loaded.entries.removeAt(i);
  const QString refused = schedule::ScheduleFile(config_.programDir).save(loaded.entries);
  if (!refused.isEmpty()) throw ApiError{422, QStringLiteral("schedule_refused"), refused};
  // The 204 has no body but still gives the ETag of the shortened file, for the next change.
  reply(in, 204, {}, {}, {{"ETag", scheduleEtag()}});
}

void StationService::postScheduleRun(Incoming& in, const QStringList& params) {
  const auto loaded = loadOrThrow(config_.programDir);
  const qsizetype i = indexOfEntry(loaded.entries, params.value(0));
  if (i < 0) throw ApiError{404, QStringLiteral("no_entry"), QStringLiteral("没有名为“%1”的条目").arg(params.value(0))};
  // Copied, because the loaded list ends with this handler while the job and its completion run
  // later. An edit of the schedule in between does not alter this run.
  const schedule::Entry entry = loaded.entries[i];
  JsonFields f(parseObject(in.body));
  f.finish();
  auto held = std::make_shared<Incoming>(std::move(in));
  in.replied = true;
  onLine<schedule::RunResult>(
      held, QStringLiteral("schedule-run"), false,
      [entry](const SendContext& ctx) { return OperationExecutor(ctx).run(entry.content, entry.target, entry.verify); },
      [this, entry](const schedule::RunResult& r, const RequestOperator& op, int& status) {
        // Written to the run log as the window's "立即运行" writes it, and told on the stream.
        const schedule::RunRecord record{config_.wallMs() / 1000, entry.name, schedule::targetDisplay(entry.target),
                                         schedule::runNowOutcome(r), r.failedAddresses};
        schedule::RunLog runLog(QDir(config_.programDir).filePath(QString::fromLatin1(schedule::kRunLogFileName)));
        // A log that cannot be written does not change the reply: the operation has been carried
        // out by now, and its result is what the client has to learn.
        if (!runLog.append(record) && log) log(QStringLiteral("[-] 运行记录写入失败：%1").arg(runLog.errorString()));
        publishRunRecord(record);
        // The first condition that holds decides: sent gives 200, then a line error 502, then a
        // cancellation 409, and what is left was refused with 422. The "code" below uses the same
        // order, so a run that was cancelled after a line error reads "link_failed" with 502.
        status = r.sent ? 200 : r.linkError != 0 ? 502 : r.cancelled ? 409 : 422;
        QJsonObject o{{QStringLiteral("sent"), r.sent},
                      {QStringLiteral("message"), r.message},
                      {QStringLiteral("failed_addresses"), addressArray(r.failedAddresses)},
                      {QStringLiteral("link_error"), r.linkError},
                      {QStringLiteral("said"), QJsonArray::fromStringList(op.said())}};
        if (status != 200)
          o.insert(QStringLiteral("code"), r.linkError != 0 ? QStringLiteral("link_failed")
                                           : r.cancelled   ? QStringLiteral("cancelled")
                                                           : QStringLiteral("refused"));
        return o;
      });
}

void StationService::getScheduleLog(Incoming& in, const QStringList&) {
  // Reads a whole number from the query. A missing parameter takes the fallback, while one that is
  // not a number or out of range is an error and is not corrected silently.
  auto number = [&](const QString& name, int min, int max, int fallback) {
    if (!in.query.hasQueryItem(name)) return fallback;
    bool ok = false;
    const int v = in.query.queryItemValue(name).toInt(&ok);
    if (!ok || v < min || v > max)
      throw ApiError{400, QStringLiteral("out_of_range"), QStringLiteral("参数 %1 应在 %2 到 %3 之间").arg(name).arg(min).arg(max)};
    return v;
  };
  const int page = number(QStringLiteral("page"), 1, 1000000, 1);
  const int perPage = number(QStringLiteral("per_page"), 1, 500, 50);
  QFile file(QDir(config_.programDir).filePath(QString::fromLatin1(schedule::kRunLogFileName)));
  QStringList lines;
  if (file.open(QIODevice::ReadOnly))
    lines = QString::fromUtf8(file.read(4 * 1024 * 1024)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  // Newest first.
  std::reverse(lines.begin(), lines.end());
  // Page 3 with 50 lines starts at index 100 and ends before 150. A page past the end gives an
  // empty list with the right total, and so does a log that does not exist, with total 0.
  const qsizetype from = static_cast<qsizetype>(page - 1) * perPage;
  QJsonArray rows;
  for (qsizetype i = from; i < lines.size() && i < from + perPage; ++i) rows.append(lines[i].trimmed());
  replyJson(in, 200,
            QJsonObject{{QStringLiteral("lines"), rows},
                        {QStringLiteral("page"), page},
                        {QStringLiteral("per_page"), perPage},
                        {QStringLiteral("total"), static_cast<int>(lines.size())}});
}

void StationService::getScheduleTimeline(Incoming& in, const QStringList&) {
  int days = 7;
  if (in.query.hasQueryItem(QStringLiteral("days"))) {
    bool ok = false;
    days = in.query.queryItemValue(QStringLiteral("days")).toInt(&ok);
    if (!ok || days < 1 || days > 31)
      throw ApiError{400, QStringLiteral("out_of_range"), QStringLiteral("参数 days 应在 1 到 31 之间")};
  }
  const auto loaded = loadOrThrow(config_.programDir);
  // The blocks and marks refer to entries by their index in this same list, so loaded.entries must
  // not change before the names are looked up below.
  const schedule::TimelineDays t =
      schedule::timelineOf(loaded.entries, schedule::localDayStarts(config_.wallMs() / 1000, days));
  static const char* const kWeekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
  QJsonArray dayList;
  // There is one more day start than there are days, and the last one only closes the last day: 8
  // starts make 7 days. Taking the end from the next start also gets days right that are 23 or 25
  // hours long because of a clock change.
  for (int d = 0; d + 1 < t.dayStarts.size(); ++d) {
    // dayOfWeek counts from 1 for Monday, and the names begin at index 0, hence the minus one in
    // the label.
    const QDate date = QDateTime::fromSecsSinceEpoch(t.dayStarts[d]).date();
    dayList.append(QJsonObject{
        {QStringLiteral("start"), t.dayStarts[d]},
        {QStringLiteral("end"), t.dayStarts[d + 1]},
        {QStringLiteral("label"), date.toString(QStringLiteral("MM-dd ")) + QStringLiteral("周") +
                                      QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1])}});
  }
  QJsonArray blocks;
  for (const schedule::TimelineBlock& b : t.blocks)
    blocks.append(QJsonObject{{QStringLiteral("day"), b.day},
                              {QStringLiteral("from"), b.from},
                              {QStringLiteral("to"), b.to},
                              {QStringLiteral("entry"), loaded.entries[b.entry].name},
                              {QStringLiteral("rank"), schedule::priorityName(b.rank)}});
  QJsonArray marks;
  for (const schedule::TimelineMark& m : t.marks)
    marks.append(QJsonObject{{QStringLiteral("day"), m.day},
                             {QStringLiteral("at"), m.at},
                             {QStringLiteral("entry"), loaded.entries[m.entry].name}});
  replyJson(in, 200,
            QJsonObject{{QStringLiteral("days"), dayList},
                        {QStringLiteral("blocks"), blocks},
                        {QStringLiteral("marks"), marks}},
            {{"ETag", scheduleEtag()}});
}

void StationService::postInputCheck(Incoming& in, const QStringList&) {
  JsonFields f(parseObject(in.body));
  const QString name = f.requiredText(QStringLiteral("box"), 32);
  const QString text = f.text(QStringLiteral("text"), 256).value_or(QString());
  f.finish();
  // Walks the Box values from 0 to Form2Text1 to find the rule with this name. A box added after
  // Form2Text1 would not be found unless the end of the loop moves with it.
  for (int b = 0; b <= static_cast<int>(Box::Form2Text1); ++b) {
    const BoxRule& rule = ruleOf(static_cast<Box>(b));
    if (rule.name != name) continue;
    const CheckResult checked = checkBox(rule.box, text);
    // A text that the box refuses still gives 200, as the check itself worked; "accepted" holds
    // the verdict. Only an unknown box name is an error.
    QJsonObject o{{QStringLiteral("box"), name}, {QStringLiteral("accepted"), checked.ok}};
    if (checked.ok) {
      // The number the window reads from the box: whole (half to even) or, for a signed box, as typed.
      if (rule.kind == RuleKind::Signed) o.insert(QStringLiteral("value"), parseNumber(text).value_or(0.0));
      else o.insert(QStringLiteral("value"), static_cast<double>(wholeValue(text).value_or(0)));
    } else {
      // The message and the reset value come from the box's own rule, so the page can treat bad
      // input as the window does.
      o.insert(QStringLiteral("message"), checked.message);
      o.insert(QStringLiteral("reset"), checked.reset);
    }
    replyJson(in, 200, o);
    return;
  }
  throw ApiError{400, QStringLiteral("bad_field"), QStringLiteral("没有名为 %1 的输入框").arg(name)};
}

// ---- the routes: jobs, events, screens ----

void StationService::getJob(Incoming& in, const QStringList& params) {
  // An unknown id and a job already dropped from the list both give a null pointer, and the client
  // cannot tell them apart.
  const auto job = jobs_.value(params.value(0));
  if (!job) throw ApiError{404, QStringLiteral("no_job"), QStringLiteral("没有这个任务")};
  replyJson(in, 200, QJsonObject{{QStringLiteral("job"), job->json()}});
}

// Asks for a cancellation and does not wait for it. A live job gives 202 with its state as it is
// now, and the end arrives later as a "job" event. A finished job gives 200 and stays in the list
// unchanged.
void StationService::deleteJob(Incoming& in, const QStringList& params) {
  const auto job = jobs_.value(params.value(0));
  if (!job) throw ApiError{404, QStringLiteral("no_job"), QStringLiteral("没有这个任务")};
  const bool live = job->state == QStringLiteral("queued") || job->state == QStringLiteral("running");
  // Cancels this one request by its number in the worker's queue, so the others keep their places.
  if (live && job->seq != 0) line_.cancelOne(job->seq);
  replyJson(in, live ? 202 : 200, QJsonObject{{QStringLiteral("job"), job->json()}});
}

void StationService::getEvents(Incoming& in, const QStringList&) {
  // Streams whose client has left still count until publish sweeps them out, which the heartbeat
  // does every 15 seconds at the latest. A refused client is told to retry in 2 seconds.
  if (streams_.size() >= 32)
    throw ApiError{503, QStringLiteral("busy"), QStringLiteral("事件流的连接已满，请稍后再试")};
  // The head is written by hand below, so the request is marked as answered first; from here on
  // reply would send nothing on this connection.
  in.replied = true;
  if (log) log(QStringLiteral("[%1] GET %2 → 事件流").arg(in.id, in.path));
  if (!in.socket) return;
  QByteArray head =
      "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream; charset=utf-8\r\nCache-Control: no-store\r\n"
      "X-Content-Type-Options: nosniff\r\nX-Request-Id: " +
      in.id.toLatin1() + "\r\n";
  if (!in.origin.isEmpty()) head += "Access-Control-Allow-Origin: " + in.origin + "\r\nVary: Origin\r\n";
  // No length: the stream ends when either side closes the connection.
  head += "Connection: close\r\n\r\n: ok\n\n";
  // The comment line after the head gives the client its first bytes at once, so it knows that the
  // stream is open before any event happens.
  in.socket->write(head);
  // From now on publish owns the writing to this socket, and it drops the entry when the
  // connection ends.
  streams_.push_back(Stream{in.socket, in.id});
}

void StationService::getScreen(Incoming& in, const QStringList& params) {
  const auto address = addressParam(params.value(0));
  if (!address) throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("地址应为 0 到 254")};
  int scale = 100;
  // An unusable scale is refused here, although ScreenShadow::png would limit it to 10..200 by
  // itself; the client learns of its mistake and does not get a picture of another size.
  if (in.query.hasQueryItem(QStringLiteral("scale"))) {
    bool ok = false;
    scale = in.query.queryItemValue(QStringLiteral("scale")).toInt(&ok);
    if (!ok || scale < 10 || scale > 200)
      throw ApiError{400, QStringLiteral("out_of_range"), QStringLiteral("参数 scale 应在 10 到 200 之间（百分比）")};
  }
  const auto picture = shadow_.png(*address, scale);
  if (!picture) throw ApiError{404, QStringLiteral("not_found"), QStringLiteral("地址应为 0 到 254")};
  // The tag depends on both the screen's state and the scale, so a match means that the client
  // holds this very picture. "no-cache" lets the browser keep it but makes it ask again each time,
  // and an unchanged screen then costs only a 304.
  if (in.header("if-none-match") == picture->etag) {
    reply(in, 304, {}, {}, {{"ETag", picture->etag}, {"Cache-Control", "no-cache"}});
    return;
  }
  reply(in, 200, "image/png", picture->png, {{"ETag", picture->etag}, {"Cache-Control", "no-cache"}});
}

}  // namespace caption::service

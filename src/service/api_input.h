#pragma once
// The API's request bodies read strictly: a JSON object whose every field is known, of the right
// type and in range. A body that breaks a rule is refused with an `ApiError`: an HTTP status, a
// stable machine code and a Chinese message naming the field. Pure functions, no line, no I/O:
// the fuzz target drives them with any bytes.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <functional>
#include <optional>

#include "device/device_requests.h"
#include "picture/picture_requests.h"
#include "text/scroll_params.h"
#include "text/text_requests.h"

namespace caption::service {

// A refused request. `code` is stable for programs ("bad_json", "unknown_field", ...); `message`
// is for people.
struct ApiError {
  int status = 400;
  QString code;
  QString message;
};

// The largest body of a JSON request, and of an upload (a picture file with its options).
inline constexpr qsizetype kMaxJsonBody = 64 * 1024;
inline constexpr qsizetype kMaxUploadBody = 8 * 1024 * 1024;
// The longest text field (a scrolling message's own limit is checked by its send).
inline constexpr int kMaxTextChars = 8192;

// A JSON object read field by field. Every read marks the field known; `finish` refuses the
// object when a field was never read. The readers throw ApiError.
class JsonFields {
 public:
  explicit JsonFields(QJsonObject object, QString prefix = {}) : o_(std::move(object)), prefix_(std::move(prefix)) {}

  bool has(const QString& name) const { return o_.contains(name); }
  // A string of at most `maxChars` characters; `required` refuses a missing field.
  std::optional<QString> text(const QString& name, int maxChars = kMaxTextChars);
  QString requiredText(const QString& name, int maxChars = kMaxTextChars);
  // A whole number in min..max (a JSON number without a fraction).
  std::optional<int> integer(const QString& name, int min, int max);
  int integer(const QString& name, int min, int max, int fallback);
  double number(const QString& name, double min, double max, double fallback);
  bool flag(const QString& name, bool fallback);
  // One of `names`, as its index; `fallback` when absent.
  int choice(const QString& name, const QStringList& names, int fallback);
  std::optional<QJsonValue> raw(const QString& name);
  // Refuses the fields that were never read.
  void finish() const;

  // The field's name as messages show it ("target.queue").
  QString label(const QString& name) const { return prefix_.isEmpty() ? name : prefix_ + QLatin1Char('.') + name; }

 private:
  QJsonValue take(const QString& name);

  QJsonObject o_;
  QString prefix_;
  QSet<QString> read_;
};

// The body as one JSON object (kMaxJsonBody at most); throws ApiError otherwise.
QJsonObject parseObject(const QByteArray& body);

// Errors the readers throw, for callers with checks of their own.
ApiError badField(const QString& label, const QString& expected);
ApiError missingField(const QString& label);

// "target": "all" (the default), {"address": N} (0..255) or {"queue": [A, B, ...]} (1..255
// addresses 0..254, none twice); "verify" (default true) asks an address or a queue afterwards.
Delivery readDelivery(JsonFields& f);
TargetChoice readTarget(JsonFields& f);

// The content requests, each from its own route's body. Checks types and ranges here; the send
// itself then checks the text as the window does (sendable characters, length) and refuses with
// the window's message.
ScrollTextRequest readScroll(const QJsonObject& body);
StaticTextRequest readStatic(const QJsonObject& body);
TextPictureRequest readTextPicture(const QJsonObject& body);
QrCodeRequest readQrCode(const QJsonObject& body);
CaptionSwitchRequest readCaptions(const QJsonObject& body);
DisplayFunctionRequest readDisplayFunction(const QJsonObject& body);
// The scroll parameters: a field left out keeps its value in `base` (what the panel opens with).
ScrollParamsRequest readScrollParams(const QJsonObject& body, const ScrollParams& base);
// A picture upload's options (the "options" part of the form; may be empty). The file's path
// is filled in by the caller.
PictureFileRequest readPictureOptions(const QJsonObject& options);
LogoRequest readLogoOptions(const QJsonObject& options);
ScanRequest readScan(const QJsonObject& body);
ChannelIdentityRequest readIdentity(const QJsonObject& body);
// Whether the body answers the operation's question in advance ("confirm": true). Read by
// every route whose operation may ask.
bool readConfirm(JsonFields& f);

// A Home Assistant style notification: {"message": ..., "title": ...} (title optional; "data"
// and "target" as Home Assistant may add them are accepted and ignored). The text scrolled is
// the title, "：" and the message, or the message alone.
QString readNotifyText(const QJsonObject& body);

// One of the above by route name ("scroll", "static", ...), for the fuzz target: true when the
// body was accepted.
bool acceptsBody(const QString& route, const QByteArray& body);

}  // namespace caption::service

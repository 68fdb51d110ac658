/*
 * Turns JSON bodies into typed request structs, refusing by exception whatever does not fit.
 * parseObject makes the object, and a reader per route wraps it in JsonFields, takes its fields by
 * name and ends with finish. JsonFields remembers the names asked for, so a field is known only
 * because some reader asked for it, and finish has to come after the last read. The first rule
 * broken ends the read, so the order of the reads decides which error a caller sees. Shared parts
 * such as the target, the delivery and the picture's place have helpers that read from the
 * caller's JsonFields.
 */
#include "service/api_input.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

#include "window_model/scroll_params_panel.h"

namespace caption::service {

namespace {

// The refusals built here carry status 400; only an oversized body, in parseObject, gets another
// one.
ApiError bad(const QString& code, const QString& message) { return ApiError{400, code, message}; }

// JSON has one number type, so 5 and 5.0 both pass and 5.5 does not. The 1e15 bound stays where a
// double holds whole numbers exactly, but it is far above an int: callers check their own range
// before they cast.
bool isWhole(const QJsonValue& v) {
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  return std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15;
}

ApiError outOfRange(const QString& label, double min, double max) {
  return bad(QStringLiteral("out_of_range"),
             QStringLiteral("字段 %1 应在 %2 到 %3 之间").arg(label).arg(min).arg(max));
}

}  // namespace

ApiError badField(const QString& label, const QString& expected) {
  return bad(QStringLiteral("bad_field"), QStringLiteral("字段 %1 应为%2").arg(label, expected));
}

ApiError missingField(const QString& label) {
  return bad(QStringLiteral("missing_field"), QStringLiteral("缺少字段 %1").arg(label));
}

// Marks the name as read before the value is judged; finish relies on that mark.
QJsonValue JsonFields::take(const QString& name) {
  read_.insert(name);
  return o_.value(name);
}

// An absent field gives nothing, while an explicit null gives a JSON null value. So "x": null
// fails the type checks of the typed readers instead of taking the fallback.
std::optional<QJsonValue> JsonFields::raw(const QString& name) {
  if (!o_.contains(name)) {
    read_.insert(name);
    return std::nullopt;
  }
  return take(name);
}

// The length is counted in UTF-16 units, so an emoji outside the basic plane counts as two.
std::optional<QString> JsonFields::text(const QString& name, int maxChars) {
  const auto v = raw(name);
  if (!v) return std::nullopt;
  if (!v->isString()) throw badField(label(name), QStringLiteral("文字"));
  const QString s = v->toString();
  if (s.size() > maxChars)
    throw bad(QStringLiteral("too_long"), QStringLiteral("字段 %1 过长（最多 %2 个字符）").arg(label(name)).arg(maxChars));
  return s;
}

// Only a missing field is refused here; an empty string is present and passes.
QString JsonFields::requiredText(const QString& name, int maxChars) {
  const auto s = text(name, maxChars);
  if (!s) throw missingField(label(name));
  return *s;
}

std::optional<int> JsonFields::integer(const QString& name, int min, int max) {
  const auto v = raw(name);
  if (!v) return std::nullopt;
  if (!isWhole(*v)) throw badField(label(name), QStringLiteral("整数"));
  const double d = v->toDouble();
  // Compared as doubles before the cast: 1e14 is whole and passes isWhole, but would not fit an
  // int.
  if (d < min || d > max) throw outOfRange(label(name), min, max);
  return static_cast<int>(d);
}

// The fallback is returned as given, without a range check, so a default may lie outside min..max.
int JsonFields::integer(const QString& name, int min, int max, int fallback) {
  return integer(name, min, max).value_or(fallback);
}

// Unlike integer, this takes fractions: 1.5 is accepted when it lies in the range.
double JsonFields::number(const QString& name, double min, double max, double fallback) {
  const auto v = raw(name);
  if (!v) return fallback;
  if (!v->isDouble() || !std::isfinite(v->toDouble())) throw badField(label(name), QStringLiteral("数字"));
  const double d = v->toDouble();
  if (d < min || d > max) throw outOfRange(label(name), min, max);
  return d;
}

// Only the JSON literals count; 1 and "true" are refused as the wrong type.
bool JsonFields::flag(const QString& name, bool fallback) {
  const auto v = raw(name);
  if (!v) return fallback;
  if (!v->isBool()) throw badField(label(name), QStringLiteral("true 或 false"));
  return v->toBool();
}

// The match is exact and case-sensitive, and the index is the result, so the order of names
// carries meaning for the caller. A string above 64 characters is refused as too long before it is
// compared.
int JsonFields::choice(const QString& name, const QStringList& names, int fallback) {
  const auto s = text(name, 64);
  if (!s) return fallback;
  const int i = static_cast<int>(names.indexOf(*s));
  if (i < 0) throw badField(label(name), names.join(QStringLiteral(" 或 ")));
  return i;
}

// Walks the fields the body has, not the names that were read, so optional fields that are absent
// cause no error. It sees one level only: a nested object needs a JsonFields and a finish of its
// own, as readTarget does.
void JsonFields::finish() const {
  for (auto it = o_.begin(); it != o_.end(); ++it)
    if (!read_.contains(it.key()))
      throw bad(QStringLiteral("unknown_field"), QStringLiteral("未知字段 %1").arg(label(it.key())));
}

QJsonObject parseObject(const QByteArray& body) {
  // The size is checked before parsing, so an oversized body costs no parse.
  if (body.size() > kMaxJsonBody)
    throw ApiError{413, QStringLiteral("too_large"), QStringLiteral("请求内容过大（最多 %1 字节）").arg(kMaxJsonBody)};
  // A blank body counts as an empty object. Routes whose fields are all optional then run on their
  // defaults, and the others report their missing field.
  if (body.trimmed().isEmpty()) return {};
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
  if (error.error != QJsonParseError::NoError)
    throw bad(QStringLiteral("bad_json"), QStringLiteral("请求内容不是有效的 JSON（第 %1 字节）").arg(error.offset));
  if (!doc.isObject()) throw bad(QStringLiteral("bad_json"), QStringLiteral("请求内容应为 JSON 对象"));
  return doc.object();
}

TargetChoice readTarget(JsonFields& f) {
  const auto v = f.raw(QStringLiteral("target"));
  if (!v || (v->isString() && v->toString() == QStringLiteral("all"))) return TargetChoice::everybody();
  const QString label = f.label(QStringLiteral("target"));
  const QString expected = QStringLiteral(" \"all\"、{\"address\": N} 或 {\"queue\": [A, B, ...]}");
  if (!v->isObject()) throw badField(label, expected);
  JsonFields t(v->toObject(), label);
  TargetChoice choice;
  // The two tests are equal when both keys are there or both are missing, so {} and {"address": 5,
  // "queue": [1]} are refused alike.
  if (t.has(QStringLiteral("address")) == t.has(QStringLiteral("queue"))) throw badField(label, expected);
  if (const auto address = t.integer(QStringLiteral("address"), 0, 255)) {
    choice = TargetChoice::one(static_cast<quint8>(*address));
  } else {
    // Reached only without an address, and the test above then guarantees a queue, so the optional
    // can be dereferenced.
    const QJsonValue q = *t.raw(QStringLiteral("queue"));
    const QString qLabel = t.label(QStringLiteral("queue"));
    if (!q.isArray()) throw badField(qLabel, QStringLiteral("地址的数组"));
    const QJsonArray list = q.toArray();
    // 255 entries is also the most that can exist without a repeat, as the addresses run from 0 to
    // 254.
    if (list.isEmpty() || list.size() > 255) throw outOfRange(qLabel + QStringLiteral(" 的地址个数"), 1, 255);
    QByteArray queue;
    for (const QJsonValue& item : list) {
      if (!isWhole(item)) throw badField(qLabel, QStringLiteral("0 到 254 的地址"));
      if (item.toDouble() < 0 || item.toDouble() > 254) throw outOfRange(qLabel, 0, 254);
      const int a = static_cast<int>(item.toDouble());
      // Addresses are kept as raw bytes, so 200 is stored as a negative char where char is signed.
      // The same pair of casts here and in the append keeps the comparison right.
      if (queue.contains(static_cast<char>(static_cast<quint8>(a))))
        throw bad(QStringLiteral("bad_field"), QStringLiteral("字段 %1 中地址 %2 重复").arg(qLabel).arg(a));
      queue.append(static_cast<char>(static_cast<quint8>(a)));
    }
    choice = TargetChoice::queueOf(queue);
  }
  // Refuses extra keys inside the target, named with the prefix, for example "target.foo"; the
  // caller's finish does not look in here.
  t.finish();
  return choice;
}

Delivery readDelivery(JsonFields& f) {
  Delivery d;
  d.target = readTarget(f);
  // The flag is read first on purpose: with the mode on the left, a broadcast would skip the read
  // and finish would refuse "verify" as unknown. For a broadcast the result is false even when the
  // body says true.
  d.verify = f.flag(QStringLiteral("verify"), true) && d.target.mode != AddressMode::Broadcast;
  return d;
}

bool readConfirm(JsonFields& f) { return f.flag(QStringLiteral("confirm"), false); }

namespace {

// A line feed in a JSON text stands for the editor's CR LF, as on the command line.
QString editorText(QString t) {
  // Pairs are reduced to a single line feed first, or the next step would turn CR LF into CR CR
  // LF. "a\r\nb\nc" becomes "a\r\nb\r\nc".
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return t;
}

// 0 when absent; the upper bound of 60000 fits the 16-bit field.
quint16 closeAfter(JsonFields& f) {
  return static_cast<quint16>(f.integer(QStringLiteral("close_after"), 0, 60000, 0));
}

bool smallFont(JsonFields& f) {
  return f.choice(QStringLiteral("font"), {QStringLiteral("big"), QStringLiteral("small")}, 0) == 1;
}

// The show passed in supplies the value of each place or style field left out. Without ownStyle
// the brightness and background are not read, so finish refuses them as unknown and the caller's
// style stays.
PictureShow readShow(JsonFields& f, PictureShow show, bool ownStyle) {
  show.x = static_cast<quint16>(f.integer(QStringLiteral("x"), 0, 860, show.x));
  show.y = static_cast<quint16>(f.integer(QStringLiteral("y"), 0, 620, show.y));
  if (ownStyle) {
    // The defaults are unpacked from the style byte: brightness from the top three bits,
    // background from the low five. A style of 0x62 gives 3 and 2, so a body naming only one of
    // them keeps the other.
    const int brightness = f.integer(QStringLiteral("brightness"), 0, 4, (show.style >> 5) & 0x7);
    const int background = f.integer(QStringLiteral("background"), 0, 7, show.style & 0x1F);
    show.style = StyleByte(static_cast<quint8>(brightness), static_cast<quint8>(background));
  }
  show.displaySeconds = closeAfter(f);
  return show;
}

// A time left out keeps the default that LogoTiming starts with.
LogoTiming readTiming(JsonFields& f) {
  LogoTiming t;
  t.pause = static_cast<quint16>(f.integer(QStringLiteral("pause"), 0, 60000, t.pause));
  t.showTime = static_cast<quint16>(f.integer(QStringLiteral("show_time"), 0, 60000, t.showTime));
  return t;
}

}  // namespace

ScrollTextRequest readScroll(const QJsonObject& body) {
  JsonFields f(body);
  ScrollTextRequest r;
  r.text = editorText(f.requiredText(QStringLiteral("text")));
  // The index is cast straight to ScrollWrite, so these names must stay in the order of its
  // values.
  r.write = static_cast<ScrollWrite>(f.choice(
      QStringLiteral("mode"), {QStringLiteral("replace"), QStringLiteral("append"), QStringLiteral("power-on")}, 0));
  r.smallFont = smallFont(f);
  r.autoCloseSeconds = closeAfter(f);
  r.delivery = readDelivery(f);
  f.finish();
  return r;
}

StaticTextRequest readStatic(const QJsonObject& body) {
  JsonFields f(body);
  StaticTextRequest r;
  r.text = editorText(f.requiredText(QStringLiteral("text")));
  r.smallFont = smallFont(f);
  r.powerOn = f.flag(QStringLiteral("power_on"), false);
  r.layout.spacing = f.integer(QStringLiteral("spacing"), 0, 16, r.layout.spacing);
  r.layout.x = static_cast<quint16>(f.integer(QStringLiteral("x"), 0, 860, r.layout.x));
  r.layout.y = static_cast<quint16>(f.integer(QStringLiteral("y"), 0, 620, r.layout.y));
  const int brightness = f.integer(QStringLiteral("brightness"), 0, 4, StaticTextLayout::kStartBrightness);
  const int background = f.integer(QStringLiteral("background"), 0, 7, StaticTextLayout::kStartBackground);
  // The style is always rebuilt from the two numbers, so the starting constants apply when neither
  // is given.
  r.layout.style = StyleByte(static_cast<quint8>(brightness), static_cast<quint8>(background));
  r.autoCloseSeconds = closeAfter(f);
  r.delivery = readDelivery(f);
  f.finish();
  return r;
}

TextPictureRequest readTextPicture(const QJsonObject& body) {
  JsonFields f(body);
  TextPictureRequest r;
  r.text.text = editorText(f.requiredText(QStringLiteral("text")));
  // No font name leaves an empty string, the same as sending "".
  r.text.fontName = f.text(QStringLiteral("font_family"), 128).value_or(QString());
  r.text.size = f.integer(QStringLiteral("size"), 1, 600, r.text.size);
  r.text.lineSpacing = f.integer(QStringLiteral("line_spacing"), 0, 600, r.text.lineSpacing);
  r.text.extraRows = f.integer(QStringLiteral("extra_rows"), 0, 600, r.text.extraRows);
  r.text.verticalOffset = f.integer(QStringLiteral("vertical_offset"), -600, 600, r.text.verticalOffset);
  r.text.bold = f.flag(QStringLiteral("bold"), r.text.bold);
  r.show = readShow(f, r.show, true);
  r.powerOn = f.flag(QStringLiteral("power_on"), false);
  r.delivery = readDelivery(f);
  f.finish();
  return r;
}

QrCodeRequest readQrCode(const QJsonObject& body) {
  JsonFields f(body);
  QrCodeRequest r;
  // The data skips editorText, so its line breaks stay exactly as the body has them; only the
  // caption is converted.
  r.text = f.requiredText(QStringLiteral("data"), 2953);
  if (const auto caption = f.text(QStringLiteral("caption"), 256); caption && !caption->isEmpty()) {
    r.caption.text = editorText(*caption);
    // Counts line feeds in the caption as received, so LF and CR LF each count once. "a\nb" gives
    // 2, and three lines are still capped at 2.
    r.caption.lineCount = qMin(2, static_cast<int>(caption->count(QLatin1Char('\n'))) + 1);
  }
  r.caption.size = f.integer(QStringLiteral("caption_size"), 1, 310, r.caption.size);
  r.caption.fontName = f.text(QStringLiteral("caption_font"), 128).value_or(QString());
  r.height = f.integer(QStringLiteral("height"), 1, 310, r.height);
  r.gray = f.number(QStringLiteral("gray"), -650, 650, r.gray);
  r.show = readShow(f, r.show, false);
  r.timing = readTiming(f);
  r.delivery = readDelivery(f);
  f.finish();
  return r;
}

CaptionSwitchRequest readCaptions(const QJsonObject& body) {
  JsonFields f(body);
  CaptionSwitchRequest r;
  // Read raw because the switch has no default: flag would need a fallback and hide a missing
  // field.
  const auto on = f.raw(QStringLiteral("on"));
  if (!on) throw missingField(QStringLiteral("on"));
  if (!on->isBool()) throw badField(QStringLiteral("on"), QStringLiteral("true 或 false"));
  r.on = on->toBool();
  r.target = readTarget(f);
  f.finish();
  return r;
}

DisplayFunctionRequest readDisplayFunction(const QJsonObject& body) {
  JsonFields f(body);
  DisplayFunctionRequest r;
  const auto code = f.integer(QStringLiteral("code"), 8, 17);
  if (!code) throw missingField(QStringLiteral("code"));
  // Code 11 lies inside the range but is not accepted, so it needs its own test.
  if (*code == 11) throw outOfRange(QStringLiteral("code"), 8, 17);
  r.code = *code;
  r.target = readTarget(f);
  f.finish();
  return r;
}

ScrollParamsRequest readScrollParams(const QJsonObject& body, const ScrollParams& base) {
  JsonFields f(body);
  ScrollParamsRequest r;
  r.params = base;
  struct Field {
    const char* name;
    int selector;
    quint8 ScrollParams::*member;
  };
  // Ties each JSON name to the selector of its choice list and to the member it fills. A wrong
  // pairing would check one parameter against another's list.
  static const Field fields[] = {
      {"count", 0, &ScrollParams::scrollCount},  {"brightness", 1, &ScrollParams::brightness},
      {"background", 2, &ScrollParams::barEffect}, {"bar_above", 3, &ScrollParams::barAbove},
      {"bar_below", 4, &ScrollParams::barBelow},   {"speed", 5, &ScrollParams::speed},
      {"x", 6, &ScrollParams::horizontalOffset},   {"video", 7, &ScrollParams::videoSource},
      {"no_video", 8, &ScrollParams::noVideoSwitch},
  };
  for (const Field& field : fields) {
    // The highest index comes from the list itself, so five entries allow 0 to 4 and the limit
    // follows when the list changes.
    const int last = static_cast<int>(scrollParamEntries(field.selector).size()) - 1;
    r.params.*field.member =
        static_cast<quint8>(f.integer(QString::fromLatin1(field.name), 0, last, r.params.*field.member));
  }
  r.params.verticalPosition = static_cast<quint16>(f.integer(QStringLiteral("y"), 0, 590, r.params.verticalPosition));
  r.params.pauseSeconds = static_cast<quint16>(f.integer(QStringLiteral("pause"), 0, 60000, r.params.pauseSeconds));
  // The exception to the rule about base: a missing "save" means true, whatever base holds.
  r.params.save = f.flag(QStringLiteral("save"), true);
  r.delivery = readDelivery(f);
  f.finish();
  return r;
}

PictureFileRequest readPictureOptions(const QJsonObject& options) {
  JsonFields f(options);
  PictureFileRequest r;
  r.height = f.integer(QStringLiteral("height"), 1, 310, r.height);
  r.gray = f.number(QStringLiteral("gray"), -650, 650, r.gray);
  r.show = readShow(f, r.show, true);
  r.powerOn = f.flag(QStringLiteral("power_on"), false);
  r.delivery = readDelivery(f);
  f.finish();
  return r;
}

// Takes the timing but not "power_on", so a body with that field is refused as unknown here,
// though a picture accepts it.
LogoRequest readLogoOptions(const QJsonObject& options) {
  JsonFields f(options);
  LogoRequest r;
  r.height = f.integer(QStringLiteral("height"), 1, 310, r.height);
  r.gray = f.number(QStringLiteral("gray"), -650, 650, r.gray);
  r.show = readShow(f, r.show, true);
  r.timing = readTiming(f);
  r.delivery = readDelivery(f);
  f.finish();
  return r;
}

ScanRequest readScan(const QJsonObject& body) {
  JsonFields f(body);
  ScanRequest r;
  // The list and the from/to range exclude each other: with a list, from and to are not read and
  // finish refuses them as unknown.
  const auto list = f.raw(QStringLiteral("addresses"));
  if (list) {
    if (!list->isArray()) throw badField(QStringLiteral("addresses"), QStringLiteral("地址的数组"));
    for (const QJsonValue& item : list->toArray()) {
      if (!isWhole(item)) throw badField(QStringLiteral("addresses"), QStringLiteral("0 到 254 的地址"));
      if (item.toDouble() < 0 || item.toDouble() > 254) throw outOfRange(QStringLiteral("addresses"), 0, 254);
      const int a = static_cast<int>(item.toDouble());
      if (r.addresses.contains(static_cast<char>(static_cast<quint8>(a))))
        throw bad(QStringLiteral("bad_field"), QStringLiteral("字段 addresses 中地址 %1 重复").arg(a));
      r.addresses.append(static_cast<char>(static_cast<quint8>(a)));
    }
    if (r.addresses.isEmpty()) throw outOfRange(QStringLiteral("addresses 的地址个数"), 1, 255);
  } else {
    const int from = f.integer(QStringLiteral("from"), 0, 254, 0);
    const int to = f.integer(QStringLiteral("to"), 0, 254, 254);
    // The lower limit in the message is the start just read: from 10 with to 5 reports 10 to 254.
    // From 10 to 12 asks 10, 11 and 12.
    if (to < from) throw outOfRange(QStringLiteral("to"), from, 254);
    for (int a = from; a <= to; ++a) r.addresses.append(static_cast<char>(static_cast<quint8>(a)));
  }
  f.finish();
  return r;
}

ChannelIdentityRequest readIdentity(const QJsonObject& body) {
  JsonFields f(body);
  ChannelIdentityRequest r;
  const auto list = f.raw(QStringLiteral("channels"));
  // Without a list only channel 0 is asked; an empty list is refused rather than treated as
  // absent.
  if (!list) {
    r.channels = {0};
  } else {
    if (!list->isArray()) throw badField(QStringLiteral("channels"), QStringLiteral("通道的数组"));
    for (const QJsonValue& item : list->toArray()) {
      if (!isWhole(item) || item.toDouble() < 0 || item.toDouble() > 3) throw outOfRange(QStringLiteral("channels"), 0, 3);
      r.channels.append(item.toInt());
    }
    if (r.channels.isEmpty() || r.channels.size() > 4) throw outOfRange(QStringLiteral("channels 的个数"), 1, 4);
  }
  // The answer is dropped; the call marks "confirm" as read so that finish accepts it, and still
  // refuses a value that is not a boolean.
  readConfirm(f);
  f.finish();
  return r;
}

QString readNotifyText(const QJsonObject& body) {
  JsonFields f(body);
  const QString message = f.requiredText(QStringLiteral("message"));
  const QString title = f.text(QStringLiteral("title"), 256).value_or(QString());
  // Home Assistant adds these when a notify call has them; the station has nothing to do with them.
  f.raw(QStringLiteral("data"));
  f.raw(QStringLiteral("target"));
  f.finish();
  // A title of blanks only counts as none; otherwise it is used untrimmed. "Door" and "open" give
  // "Door：open".
  const QString joined = title.trimmed().isEmpty() ? message : title + QStringLiteral("：") + message;
  // A notification is one line on the screens: its line breaks become spaces.
  QString line = joined;
  // Pairs go first, so a CR LF becomes one space and leaves no stray CR.
  line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
  return line;
}

// The body is parsed before the route is looked up, and an unknown route gives false even for a
// good body. Only ApiError is caught; another exception would reach the caller.
bool acceptsBody(const QString& route, const QByteArray& body) {
  try {
    const QJsonObject o = parseObject(body);
    if (route == QStringLiteral("scroll")) readScroll(o);
    else if (route == QStringLiteral("static")) readStatic(o);
    else if (route == QStringLiteral("text-picture")) readTextPicture(o);
    else if (route == QStringLiteral("qr")) readQrCode(o);
    else if (route == QStringLiteral("captions")) readCaptions(o);
    else if (route == QStringLiteral("display-function")) readDisplayFunction(o);
    else if (route == QStringLiteral("scroll-params")) readScrollParams(o, ScrollParams{});
    else if (route == QStringLiteral("picture")) readPictureOptions(o);
    else if (route == QStringLiteral("logo")) readLogoOptions(o);
    else if (route == QStringLiteral("scan")) readScan(o);
    else if (route == QStringLiteral("identity")) readIdentity(o);
    else if (route == QStringLiteral("notify")) readNotifyText(o);
    else return false;
    return true;
  } catch (const ApiError&) {
    return false;
  }
}

}  // namespace caption::service

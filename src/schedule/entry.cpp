/*
 * Translates kinds, ranks, targets and address lists to and from their text form, classifies kinds
 * by how they behave on the screens, and checks a whole entry. Writers and readers of names share
 * one table per enum, and a reader answers std::nullopt for text it does not accept. The planner
 * relies on the classification to decide whether old content needs a Close step, whether the
 * devices can do it, and whether to wait before the next send. Nothing here keeps changing state,
 * so the functions can be called in any order.
 */
#include "schedule/entry.h"

#include "schedule/zone_clock.h"

#include <QSet>
#include <QStringList>
#include <array>
#include <utility>

namespace caption::schedule {

namespace {

// Both directions read this table, so changing a string makes entries stored under the old name
// unreadable. Keep the size equal to the number of rows: a larger one adds an element with a null
// name.
const std::array<std::pair<ContentKind, const char*>, 10> kKindNames{{
    {ContentKind::ScrollReplace, "scroll-replace"},
    {ContentKind::ScrollAppend, "scroll-append"},
    {ContentKind::StaticText, "static-text"},
    {ContentKind::TextPicture, "text-picture"},
    {ContentKind::PictureFile, "picture-file"},
    {ContentKind::QrCode, "qr-code"},
    {ContentKind::CaptionsOn, "captions-on"},
    {ContentKind::CaptionsOff, "captions-off"},
    {ContentKind::PresenceCheck, "presence-check"},
    {ContentKind::Close, "close"},
}};

// The lookup is exact and case-sensitive, so "Window" is not accepted for "window".
const std::array<std::pair<Priority, const char*>, 3> kPriorityNames{{
    {Priority::Default, "default"},
    {Priority::Window, "window"},
    {Priority::Interrupt, "interrupt"},
}};

}  // namespace

bool Entry::operator==(const Entry& o) const {
  // `line` is left out on purpose of equality: an entry that only moved within the file still
  // compares equal.
  return name == o.name && enabled == o.enabled && priority == o.priority && startDate == o.startDate &&
         startTime == o.startTime && end == o.end && rrule == o.rrule && exdates == o.exdates &&
         timeZone == o.timeZone && content == o.content && target == o.target && verify == o.verify &&
         retries == o.retries;
}

bool isScreenContent(ContentKind kind) {
  switch (kind) {
    case ContentKind::CaptionsOn:
    case ContentKind::CaptionsOff:
    case ContentKind::PresenceCheck:
    case ContentKind::Close:
      return false;
    default:
      // A new kind counts as screen content until it is listed above, and may then have an end
      // time.
      return true;
  }
}

bool closesItself(ContentKind kind) {
  switch (kind) {
    case ContentKind::ScrollReplace:
    case ContentKind::ScrollAppend:
    case ContentKind::StaticText:
    case ContentKind::TextPicture:
    case ContentKind::PictureFile:
      return true;
    default:
      // Kinds that end up here, the QR code among them, need a Close step from the planner when
      // their window ends.
      return false;
  }
}

namespace {

enum class CloseTimer { None, Scroll, Static };

// The kinds given a timer here are the same ones for which closesItself() is true; keep the two
// lists in step when adding a kind.
CloseTimer timerOf(ContentKind kind) {
  switch (kind) {
    case ContentKind::ScrollReplace:
    case ContentKind::ScrollAppend:
      return CloseTimer::Scroll;
    case ContentKind::StaticText:
    case ContentKind::TextPicture:
    case ContentKind::PictureFile:
      return CloseTimer::Static;
    default:
      return CloseTimer::None;
  }
}

bool isPicture(ContentKind kind) {
  return kind == ContentKind::TextPicture || kind == ContentKind::PictureFile;
}

}  // namespace

bool sharesCloseTimer(ContentKind a, ContentKind b) {
  // The check for None matters: two QR codes have equal timers, both None, yet share nothing, and
  // would otherwise cause a needless wait.
  return timerOf(a) != CloseTimer::None && timerOf(a) == timerOf(b);
}

bool replacesOnScreen(ContentKind next, const Target& nextTarget, ContentKind shown, const Target& shownTarget) {
  // Unless everybody is addressed, the targets must be identical, queue order included. Queue
  // 1,2,3 therefore does not cover address 2, and the planner closes the old content first.
  const bool covers = nextTarget.kind == TargetKind::All || nextTarget == shownTarget;
  if (!covers) return false;
  switch (next) {
    case ContentKind::ScrollReplace:
      return timerOf(shown) == CloseTimer::Scroll;
    case ContentKind::StaticText:
      // A static text over a picture is not a replacement although both use the static timer. The
      // planner then sends Close and holds the text back for kCloseSettleMs.
      return shown == ContentKind::StaticText;
    case ContentKind::TextPicture:
    case ContentKind::PictureFile:
      return isPicture(shown);
    case ContentKind::QrCode:
      return shown == ContentKind::QrCode;
    default:
      // ScrollAppend ends here, because it adds to the text shown instead of taking its place.
      return false;
  }
}

QString kindName(ContentKind kind) {
  for (const auto& [k, n] : kKindNames)
    if (k == kind) return QString::fromLatin1(n);
  return {};
}

std::optional<ContentKind> kindFromName(const QString& name) {
  // Close has a name for output but is refused as input, since only the planner may create it.
  for (const auto& [k, n] : kKindNames)
    if (k != ContentKind::Close && name == QLatin1String(n)) return k;
  return std::nullopt;
}

QString priorityName(Priority p) {
  for (const auto& [k, n] : kPriorityNames)
    if (k == p) return QString::fromLatin1(n);
  return {};
}

std::optional<Priority> priorityFromName(const QString& name) {
  for (const auto& [k, n] : kPriorityNames)
    if (name == QLatin1String(n)) return k;
  return std::nullopt;
}

QString addressListText(const QList<int>& list) {
  QStringList parts;
  for (int a : list) parts << QString::number(a);
  return parts.join(QLatin1Char(','));
}

// One bad item rejects the whole list, so no address is silently lost. Empty text splits into a
// single empty item, which is not a number, so it is rejected too, as is a trailing comma.
std::optional<QList<int>> addressListFromText(const QString& text) {
  const QStringList items = text.split(QLatin1Char(','));
  // Only 255 different addresses exist in 0..254, so a longer list must hold a repeat.
  if (items.size() > 255) return std::nullopt;
  QList<int> list;
  QSet<int> seen;
  for (const QString& item : items) {
    bool ok = false;
    const int a = item.trimmed().toInt(&ok);
    if (!ok || a < 0 || a > 254 || seen.contains(a)) return std::nullopt;
    // The set only detects repeats; the list keeps the written order, which is the sending order
    // of a queue.
    seen.insert(a);
    list << a;
  }
  return list;
}

QString targetText(const Target& t) {
  switch (t.kind) {
    case TargetKind::All:
      return QStringLiteral("all");
    case TargetKind::Address:
      return QStringLiteral("address %1").arg(t.address);
    case TargetKind::Queue:
      return QStringLiteral("queue ") + addressListText(t.queue);
  }
  return {};
}

std::optional<Target> targetFromText(const QString& text) {
  // Runs of blanks shrink to one, so "  queue   1, 2 " splits at its first space into "queue" and
  // "1, 2". The blank after the comma is trimmed later, item by item.
  const QString s = text.simplified();
  // A default Target already means all devices.
  if (s == QLatin1String("all")) return Target{};
  const qsizetype space = s.indexOf(QLatin1Char(' '));
  if (space < 0) return std::nullopt;
  const QString word = s.left(space);
  const QString rest = s.mid(space + 1);
  if (word == QLatin1String("address")) {
    bool ok = false;
    const int a = rest.toInt(&ok);
    if (!ok || a < 0 || a > 254) return std::nullopt;
    return Target{TargetKind::Address, a, {}};
  }
  if (word == QLatin1String("queue")) {
    const auto list = addressListFromText(rest);
    if (!list) return std::nullopt;
    return Target{TargetKind::Queue, 0, *list};
  }
  return std::nullopt;
}

namespace {

// Checks only the field that the kind needs; other fields may hold anything. Text and file names
// made of blanks count as missing, while a QR payload of blanks is accepted.
QString contentProblem(const Content& c) {
  switch (c.kind) {
    case ContentKind::ScrollReplace:
    case ContentKind::ScrollAppend:
    case ContentKind::StaticText:
    case ContentKind::TextPicture:
      return c.text.trimmed().isEmpty() ? QStringLiteral("缺少要发送的文字(text)") : QString();
    case ContentKind::PictureFile:
      return c.file.trimmed().isEmpty() ? QStringLiteral("缺少图片文件(file)") : QString();
    case ContentKind::QrCode:
      return c.qrData.isEmpty() ? QStringLiteral("缺少二维码内容(qr)") : QString();
    case ContentKind::PresenceCheck:
      return c.addresses.isEmpty() ? QStringLiteral("缺少要检测的地址(addresses)") : QString();
    case ContentKind::CaptionsOn:
    case ContentKind::CaptionsOff:
      return {};
    case ContentKind::Close:
      return QStringLiteral("内容类型不能为 close");
  }
  return {};
}

}  // namespace

// Returns the first problem found, so later checks may rely on earlier ones: the end is compared
// only with a start known to be valid.
QString entryProblem(const Entry& e) {
  if (e.name.trimmed().isEmpty()) return QStringLiteral("缺少名称(name)");
  if (!e.startDate.isValid() || !e.startTime.isValid()) return QStringLiteral("缺少开始时间(start)");
  if (e.end) {
    if (!isScreenContent(e.content.kind)) return QStringLiteral("该内容只在开始时执行一次，不能有结束时间");
    // The clock times are compared only for an end on the starting day. From 22:00 to 06:00 passes
    // with days = 1 and fails with days = 0; an end equal to the start fails as well.
    if (e.end->days < 0 || !e.end->time.isValid() || (e.end->days == 0 && e.end->time <= e.startTime))
      return QStringLiteral("结束时间必须晚于开始时间");
  }
  // An empty zone means the system's own and needs no lookup.
  if (!e.timeZone.isEmpty() && !ZoneClock::of(e.timeZone.toUtf8())->known())
    return QStringLiteral("未知的时区 \"%1\"").arg(e.timeZone);
  // The message spells out the range, so it must change together with kMaxRetries.
  if (e.retries < 0 || e.retries > kMaxRetries) return QStringLiteral("重试次数必须为0-10");
  return contentProblem(e.content);
}

}  // namespace caption::schedule

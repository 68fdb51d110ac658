#pragma once
// One entry of the schedule: what to send, to whom, when and at what rank. Plain values; the
// file (schedule_file.h) reads and writes them, the planner (planner.h) decides when each runs.

#include <QDate>
#include <QList>
#include <QString>
#include <QTime>
#include <optional>

namespace caption::schedule {

// What an entry sends. The first six put content on the devices' screens; CaptionsOn,
// CaptionsOff and PresenceCheck are actions that run once at each start. Close is made by the
// planner alone (never stored): it takes down what an ended window put up.
enum class ContentKind {
  ScrollReplace,  // scrolling text replacing the current one
  ScrollAppend,   // scrolling text added after the current one
  StaticText,
  TextPicture,    // text rendered as a picture
  PictureFile,
  QrCode,         // QR code with a caption
  CaptionsOn,
  CaptionsOff,
  PresenceCheck,  // asks chosen addresses whether they answer
  Close,
};

struct Content {
  ContentKind kind = ContentKind::ScrollReplace;
  QString text;            // scroll, static and picture text; the caption under a QR code
  QString qrData;          // the QR code's payload
  QString file;            // a picture file
  QList<int> addresses;    // PresenceCheck: the addresses asked, 0..254
  ContentKind closes = ContentKind::ScrollReplace;  // Close: the kind it takes down
  int closeAfterSeconds = 0;  // >0: the devices close the content themselves after this long
  // With closeAfterSeconds: the planned end (UTC seconds). The sender counts the seconds to it
  // again at the moment it tells the devices, so that a slow send does not move the end.
  qint64 closeAt = 0;

  bool operator==(const Content&) const = default;
};

enum class TargetKind { All, Address, Queue };

struct Target {
  TargetKind kind = TargetKind::All;
  int address = 0;    // Address: 0..254
  QList<int> queue;   // Queue: 1..255 addresses 0..254, in sending order

  bool operator==(const Target&) const = default;
};

// A one-off interrupt outranks a recurring window, which outranks the default.
enum class Priority { Default = 0, Window = 1, Interrupt = 2 };

// The end of a window, on the clock of the entry's zone: `days` after the first start's date
// at `time`. A window of 22:00 to 06:00 has days = 1. Every later start's window is as long
// on the wall clock as the first one's.
struct WindowEnd {
  int days = 0;
  QTime time;
  bool operator==(const WindowEnd&) const = default;
};

// A date left out of the recurrence: the whole day, or only the start at that time.
struct ExcludedDate {
  QDate date;
  std::optional<QTime> time;
  bool operator==(const ExcludedDate&) const = default;
};

struct Entry {
  QString name;
  bool enabled = true;
  Priority priority = Priority::Window;
  QDate startDate;  // first start, on the clock of `timeZone`
  QTime startTime;
  std::optional<WindowEnd> end;  // absent: a send at a moment (or a standing default)
  QString rrule;                 // an RFC 5545 RRULE value without "RRULE:"; empty: once
  QList<ExcludedDate> exdates;
  QString timeZone;              // an IANA zone name; empty: the system's zone
  Content content;
  Target target;
  bool verify = true;
  int retries = 0;               // how many more times the failed addresses are sent to, 0..10
  int line = 0;                  // the file line the entry starts on (0: not from a file)

  bool operator==(const Entry& o) const;
};

inline constexpr int kMaxRetries = 10;

// True for the kinds that stay on the screens (they may have a window); false for actions.
bool isScreenContent(ContentKind kind);
// True when the devices can close this kind by themselves after a time (text and pictures).
bool closesItself(ContentKind kind);
// The devices keep one close timer for the scrolling text and one for the static items (static
// text and pictures); the QR code has neither. Two kinds share a timer when a close of one would
// also take down the other.
bool sharesCloseTimer(ContentKind a, ContentKind b);
// True when sending `next` to `nextTarget` takes the place of `shown` (sent to `shownTarget`) on
// every device that shows it, so that nothing needs closing first: a replacing scroll over a
// scroll, a static text over a static text, a picture over a picture, a QR code over a QR code.
bool replacesOnScreen(ContentKind next, const Target& nextTarget, ContentKind shown, const Target& shownTarget);
// The longest time, in seconds, the devices can be told to close content after.
inline constexpr int kDeviceAutoCloseLimit = 60000;

// File names of kinds and ranks ("scroll-replace", "interrupt", ...) and back.
QString kindName(ContentKind kind);
std::optional<ContentKind> kindFromName(const QString& name);
QString priorityName(Priority p);
std::optional<Priority> priorityFromName(const QString& name);
// "all", "address 12", "queue 1,2,3" and back; std::nullopt for anything else.
QString targetText(const Target& t);
std::optional<Target> targetFromText(const QString& text);
// "1,2,3" and back (each 0..254, at most 255 of them, none twice).
QString addressListText(const QList<int>& list);
std::optional<QList<int>> addressListFromText(const QString& text);

// What is wrong with an entry on its own, as a short Chinese reason; empty when nothing is.
// (The recurrence rule is checked by recurrence.h.)
QString entryProblem(const Entry& e);

}  // namespace caption::schedule

#pragma once
// The schedule file: savefiles/SCHEDULE.TXT of the program directory, UTF-8 text.
//
//   # a comment; blank lines are ignored
//   [entry]
//   name = 早餐时间            (required)
//   enabled = yes             yes | no (default yes)
//   priority = window         interrupt | window | default (default window)
//   start = 2026-12-14 07:30  the first start, on the clock of tz (seconds optional)
//   end = 09:30               optional window end: "HH:MM" (the next such time after the
//                             start, so 22:00 to 06:00 runs past midnight), "+N HH:MM"
//                             (N days after the start's date) or "YYYY-MM-DD HH:MM"; each
//                             time may have seconds, "HH:MM:SS"
//   rrule = FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR   optional RFC 5545 rule; absent: once
//   exdate = 2026-12-25, 2027-01-01 07:30      optional: days (or starts) left out
//   tz = Asia/Shanghai        optional IANA zone; absent: the computer's own
//   kind = scroll-replace     scroll-replace | scroll-append | static-text | text-picture |
//                             picture-file | qr-code | captions-on | captions-off |
//                             presence-check
//   text = 早餐 7:30-9:30      the text (the caption under a QR code)
//   qr = https://example.org  the QR code's payload
//   file = /srv/pictures/menu.bmp   the picture file
//   addresses = 1,2,3         the addresses a presence check asks
//   target = all              all | address N | queue A,B,...  (default all)
//   verify = yes              ask the devices whether the content arrived (default yes)
//   retries = 2               how many more times failed addresses are sent to, 0..10
//
// A value is everything after "= " up to the line end; "\n" in a value is a line break, "\r"
// a carriage return and "\\" a backslash. Keys may come in any order, each at most once per entry.
//
// A file that cannot be read as a schedule is never written over: load() names the line, the
// value and the format expected, and save() refuses until the file is fixed by hand.

#include <QList>
#include <QString>
#include <optional>

#include "schedule/entry.h"

namespace caption::schedule {

inline constexpr const char* kScheduleFileName = "SCHEDULE.TXT";

struct FileProblem {
  int line = 0;  // 1-based
  QString reason;
  // "第12行：未知的字段 \"colour\""
  QString text() const;
};

struct ParsedSchedule {
  QList<Entry> entries;
  std::optional<FileProblem> problem;  // the first one; `entries` is then empty
};

// Excluded dates as the file writes them ("2026-12-25, 2027-01-01 07:30") and back;
// std::nullopt when an item is neither a date nor a date with a time.
QString exdatesText(const QList<ExcludedDate>& list);
std::optional<QList<ExcludedDate>> exdatesFrom(const QString& text);

// Reads the text of a schedule file (entries in file order, each with its first line).
ParsedSchedule parseSchedule(const QString& text);
// The file's text for `entries`, with a short header; parseSchedule gives them back.
QString formatSchedule(const QList<Entry>& entries);

class ScheduleFile {
 public:
  explicit ScheduleFile(QString programDir);

  // savefiles/SCHEDULE.TXT, in the spelling of an existing file when one matches without
  // regard to case.
  QString path() const;

  struct Loaded {
    QList<Entry> entries;
    std::optional<FileProblem> problem;  // a damaged file: entries is empty
    bool missing = false;                 // no file yet: an empty schedule
  };
  Loaded load() const;

  // Writes `entries` whole and atomically (the old file or the new one, never a mix). Refuses
  // while the file on disk is damaged, or when an entry has a problem. Returns the Chinese
  // message of the refusal or failure; empty when written.
  QString save(const QList<Entry>& entries) const;

 private:
  QString programDir_;
};

// Files larger than this are refused as damaged.
inline constexpr qint64 kMaxScheduleFileBytes = 4 * 1024 * 1024;

}  // namespace caption::schedule

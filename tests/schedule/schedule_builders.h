#pragma once
// Small builders for schedule tests: entries on the Shanghai clock (no daylight saving) unless
// a test names another zone, and times written as "yyyy-MM-dd HH:mm".

#include <QDateTime>
#include <QTimeZone>

#include "schedule/entry.h"

namespace caption::schedule::testing {

inline const char* const kZone = "Asia/Shanghai";

inline qint64 at(const char* local, const char* zone = kZone) {
  const QDateTime t = QDateTime::fromString(QString::fromLatin1(local), QStringLiteral("yyyy-MM-dd HH:mm"));
  return QDateTime(t.date(), t.time(), QTimeZone(zone)).toSecsSinceEpoch();
}

inline std::string local(qint64 utc, const char* zone = kZone) {
  return QDateTime::fromSecsSinceEpoch(utc, QTimeZone(zone)).toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

// An entry named `name` starting at `start`; `end` "" for none, else "HH:mm" or "+N HH:mm".
inline Entry make(const char* name, Priority p, const char* start, const char* end = "", const char* rrule = "",
                  ContentKind kind = ContentKind::ScrollReplace) {
  Entry e;
  e.name = QString::fromUtf8(name);
  e.priority = p;
  const QDateTime t = QDateTime::fromString(QString::fromLatin1(start), QStringLiteral("yyyy-MM-dd HH:mm"));
  e.startDate = t.date();
  e.startTime = t.time();
  const QString endText = QString::fromLatin1(end);
  if (endText.startsWith(QLatin1Char('+'))) {
    e.end = WindowEnd{endText.mid(1, endText.indexOf(QLatin1Char(' ')) - 1).toInt(),
                      QTime::fromString(endText.section(QLatin1Char(' '), 1), QStringLiteral("HH:mm"))};
  } else if (!endText.isEmpty()) {
    const QTime et = QTime::fromString(endText, QStringLiteral("HH:mm"));
    e.end = WindowEnd{et > e.startTime ? 0 : 1, et};
  }
  e.rrule = QString::fromLatin1(rrule);
  e.timeZone = QString::fromLatin1(kZone);
  e.content.kind = kind;
  e.content.text = e.name;
  if (kind == ContentKind::QrCode) e.content.qrData = QStringLiteral("q");
  if (kind == ContentKind::PresenceCheck) e.content.addresses = {1, 2};
  e.verify = false;
  return e;
}

}  // namespace caption::schedule::testing

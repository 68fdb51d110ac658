// captionctl schedule list|next|add|remove|enable|disable|check|log|why: the schedule file and
// its run log, without touching a port.
#include "tools/cli_schedule_commands.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QTimeZone>
#include <algorithm>

#include "schedule/run_log.h"
#include "schedule/zone_clock.h"
#include "schedule/executor.h"
#include "schedule/recurrence.h"
#include "schedule/timeline.h"

namespace caption {

using namespace schedule;

namespace {

QString opt(const char* name) { return QString::fromLatin1(name); }

QTimeZone zoneOf(const Entry& e) {
  // An empty timeZone means this computer's zone, looked up at each call. zoneName makes the same
  // choice, so the name printed beside a time matches the clock it was computed on.
  return e.timeZone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(e.timeZone.toUtf8());
}

// Whether the entry's times are given to the second.
bool hasSeconds(const Entry& e) {
  // One answer serves both ends of a window: a start of 07:30:00 with an end of 07:45:30 makes
  // wallText print both with seconds.
  return e.startTime.second() != 0 || (e.end && e.end->time.second() != 0);
}

QString zoneName(const Entry& e) {
  return e.timeZone.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZoneId()) : e.timeZone;
}

// A time on the entry's own clock, to the second where the entry has seconds: "2026-12-15 07:30".
QString wallText(qint64 utc, const Entry& e) {
  return QDateTime::fromSecsSinceEpoch(utc, zoneOf(e))
      .toString(hasSeconds(e) ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The same with the zone's name: "2026-12-15 07:30 Asia/Shanghai".
QString localText(qint64 utc, const Entry& e) {
  return wallText(utc, e) + QLatin1Char(' ') + zoneName(e);
}

// "YYYY-MM-DD", "YYYY-MM-DD HH:MM[:SS]" on this computer's clock, or a time back from now:
// "30m", "12h", "7d". std::nullopt for anything else.
std::optional<qint64> momentFrom(const QString& text, qint64 now) {
  // Runs of spaces collapse to one, so a date and time typed with several spaces between them
  // still fit the formats below.
  const QString v = text.simplified();
  static const QRegularExpression back(QStringLiteral("^(\\d{1,6})([mhd])$"));
  if (const auto m = back.match(v); m.hasMatch()) {
    const qint64 n = m.captured(1).toLongLong();
    const qint64 unit = m.captured(2) == QLatin1String("m") ? 60 : m.captured(2) == QLatin1String("h") ? 3600 : 86400;
    // "7d" gives now - 7 * 86400 = now - 604800. A day is a fixed 86400 seconds here, so across a
    // clock change the result lands on a different wall time. The six-digit limit in the pattern
    // keeps the product far inside qint64.
    return now - n * unit;
  }
  const QDate day = QDate::fromString(v, QStringLiteral("yyyy-MM-dd"));
  // A bare day means its midnight on this computer's clock. It is tried before the formats with a
  // time, none of which a bare day can match.
  if (day.isValid()) return QDateTime(day, QTime(0, 0)).toSecsSinceEpoch();
  // A format has to fit the whole string, so "2026-12-15 07:30" fails the one with seconds and is
  // taken by the next. The H forms admit a one-digit hour such as "7:30".
  for (const char* format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd H:mm:ss", "yyyy-MM-dd H:mm"}) {
    const QDateTime t = QDateTime::fromString(v, QString::fromLatin1(format));
    if (t.isValid()) return t.toSecsSinceEpoch();
  }
  return std::nullopt;
}

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

void scheduleOptions(QCommandLineParser& p) {
  // All actions share one parser, so every option is registered whatever the action. The prefix in
  // each description tells which action reads it; "list --count 3" parses, and runList never looks
  // at the count.
  p.addPositionalArgument(QStringLiteral("ACTION"),
                          Cli::tr("list, next, add, remove, enable, disable, check, log, why or run."));
  p.addOption({opt("name"), Cli::tr("add: the entry's name."), QStringLiteral("NAME")});
  p.addOption({opt("kind"),
               Cli::tr("add: scroll-replace, scroll-append, static-text, text-picture, picture-file, qr-code, "
                       "captions-on, captions-off or presence-check."),
               QStringLiteral("KIND")});
  p.addOption({opt("start"), Cli::tr("add: the first start, \"YYYY-MM-DD HH:MM[:SS]\"."), QStringLiteral("TIME")});
  p.addOption({opt("end"),
               Cli::tr("add: the window's end, \"HH:MM[:SS]\", \"+N HH:MM[:SS]\" or \"YYYY-MM-DD HH:MM[:SS]\"."),
               QStringLiteral("TIME")});
  p.addOption({opt("rrule"), Cli::tr("add: an RFC 5545 rule, e.g. FREQ=WEEKLY;BYDAY=MO,WE."), QStringLiteral("RULE")});
  p.addOption({opt("exdate"), Cli::tr("add: dates left out, \"YYYY-MM-DD[ HH:MM], ...\"."), QStringLiteral("DATES")});
  p.addOption({opt("tz"), Cli::tr("add: the time zone, e.g. Asia/Shanghai (default: this computer's)."), QStringLiteral("ZONE")});
  p.addOption({opt("priority"), Cli::tr("add: interrupt, window (default) or default."), QStringLiteral("RANK")});
  p.addOption({opt("text"), Cli::tr("add: the text (the caption of a QR code)."), QStringLiteral("TEXT")});
  p.addOption({opt("qr"), Cli::tr("add: the QR code's content."), QStringLiteral("DATA")});
  p.addOption({opt("file"), Cli::tr("add: the picture file."), QStringLiteral("PATH")});
  p.addOption({opt("addresses"), Cli::tr("add: the addresses a presence check asks, A,B,..."), QStringLiteral("LIST")});
  p.addOption({opt("target"), Cli::tr("add: all (default), \"address N\" or \"queue A,B,...\"."), QStringLiteral("TARGET")});
  p.addOption({opt("retries"), Cli::tr("add: times the silent addresses are sent to again, 0..10."), QStringLiteral("N")});
  p.addOption({opt("disabled"), Cli::tr("add: store the entry switched off.")});
  p.addOption({opt("count"), Cli::tr("next: how many starts to print (default 10, with --days all)."),
               QStringLiteral("N")});
  p.addOption({opt("from"), Cli::tr("next: from this day or time, \"YYYY-MM-DD[ HH:MM[:SS]]\" (default now)."),
               QStringLiteral("DATE")});
  p.addOption({opt("days"), Cli::tr("next: how many days to look ahead, 1..366 (default 7)."), QStringLiteral("N")});
  p.addOption({opt("since"),
               Cli::tr("log: records from this day or time, \"YYYY-MM-DD[ HH:MM[:SS]]\", or back from now, "
                              "\"30m\", \"12h\", \"7d\" (default: the last 50 records)."),
               QStringLiteral("WHEN")});
  p.addOption({opt("at"), Cli::tr("why: the moment asked about, \"YYYY-MM-DD HH:MM[:SS]\" (default now)."),
               QStringLiteral("TIME")});
  p.addOption({opt("grace"), Cli::tr("run: seconds a send may be late before it counts as missed (default 300)."),
               QStringLiteral("SECONDS")});
}

QString priorityDisplay(Priority p) {
  switch (p) {
    case Priority::Interrupt:
      return QStringLiteral("插播");
    case Priority::Window:
      return QStringLiteral("时段");
    case Priority::Default:
      return QStringLiteral("默认");
  }
  // Reached for a value outside the enumerators; the switch has no default, which lets a compiler
  // warn when a new Priority is left out.
  return {};
}

int runList(CliSession& s) {
  const auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  if (entries->isEmpty()) s.print(QStringLiteral("定时表为空"));
  const qint64 now = nowSeconds();
  for (int i = 0; i < entries->size(); ++i) {
    const Entry& e = (*entries)[i];
    // The bound is one second back so that a start falling in the current second still shows as
    // the next one. runWhy passes its moment unchanged, because there such a start belongs to the
    // last one.
    const auto next = firstStartAfter(e, i, now - 1);
    // The strings go into one arg call, which fills its markers in a single pass: an entry name
    // that contains "%5" is printed as it is and does not swallow a later value.
    s.print(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t下次: %7")
                .arg(i + 1)
                .arg(e.name, e.enabled ? QStringLiteral("启用") : QStringLiteral("停用"), priorityDisplay(e.priority),
                     kindName(e.content.kind), targetDisplay(e.target),
                     next ? localText(next->start, e) : QStringLiteral("无")));
  }
  return 0;
}

int runNext(CliSession& s, const QCommandLineParser& p) {
  const int days = intOption(p, opt("days"), 1, 366, 7);
  // An explicit --days lifts the default limit of 10 to the maximum, so that the span decides:
  // "--days 30" lists the whole 30 days. With --count 50 alone, the list still stops after the
  // default 7 days.
  const int count = intOption(p, opt("count"), 1, 100000, p.isSet(opt("days")) ? 100000 : 10);
  qint64 from = nowSeconds();
  if (p.isSet(opt("from"))) {
    // `from` still holds the current time here and serves as the base for relative values, so
    // "--from 12h" is accepted too and begins twelve hours ago.
    const auto t = momentFrom(p.value(opt("from")), from);
    if (!t) throw UsageError{Cli::tr("--from: \"%1\" is not a day or time; expected \"YYYY-MM-DD\" or "
                                            "\"YYYY-MM-DD HH:MM[:SS]\"").arg(p.value(opt("from")))};
    from = *t;
  }
  const auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  const Expansion x = expandSchedule(*entries, from, from + qint64(days) * 86400);
  int printed = 0;
  for (const Occurrence& o : x.occurrences) {
    // A window that opened before `from` and is still running is not a start in the asked span, so
    // it is neither printed nor counted.
    if (o.start < from) continue;
    const Entry& e = (*entries)[o.entry];
    QString line = localText(o.start, e);
    // With an end, the zone name is wanted once, after both times: "2026-12-15 07:30 - 2026-12-15
    // 08:00 Asia/Shanghai".
    if (o.end) line = wallText(o.start, e) + QStringLiteral(" - ") + localText(*o.end, e);
    s.print(line + QLatin1Char('\t') + e.name + QLatin1Char('\t') + targetDisplay(e.target));
    if (++printed == count) break;
  }
  if (printed == 0) s.print(QStringLiteral("%1天内没有要执行的条目").arg(days));
  return 0;
}

// The entry of `add` as a block of the file, so that it is read and checked exactly as the
// file itself would be.
QString blockFromOptions(const QCommandLineParser& p) {
  auto escaped = [](QString v) {
    // Backslashes must be doubled first. In the other order, the backslash that stands for a line
    // break would itself be doubled, and the break would be read back as a backslash and an "n".
    return v.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
  };
  const char* plain[] = {"start", "end", "rrule", "exdate", "tz", "priority", "kind", "addresses", "target", "retries"};
  const char* texts[] = {"name", "text", "qr", "file"};
  QString block = QStringLiteral("[entry]\n");
  for (const char* key : texts)
    if (p.isSet(opt(key))) block += opt(key) + QStringLiteral(" = ") + escaped(p.value(opt(key))) + QLatin1Char('\n');
  for (const char* key : plain) {
    if (!p.isSet(opt(key))) continue;
    const QString v = p.value(opt(key));
    // These values are written unescaped, so a line break would start a new line in the block,
    // where the parser would take the rest of the value for a key of its own.
    if (v.contains(QLatin1Char('\n'))) throw UsageError{Cli::tr("--%1 takes one line").arg(opt(key))};
    block += opt(key) + QStringLiteral(" = ") + v + QLatin1Char('\n');
  }
  if (p.isSet(opt("disabled"))) block += QStringLiteral("enabled = no\n");
  return block;
}

int runAdd(CliSession& s, const QCommandLineParser& p, bool verify) {
  QString block = blockFromOptions(p);
  // A line is added just for the switched-off case; otherwise the entry takes whatever
  // parseSchedule gives when verify is absent.
  if (!verify) block += QStringLiteral("verify = no\n");
  // Parsing comes before the schedule file is loaded, so a bad option ends in a UsageError without
  // the file being read or changed.
  const ParsedSchedule parsed = parseSchedule(block);
  if (parsed.problem) {
    // The block's line numbers mean nothing to the user: name the option instead.
    const QString key = block.split(QLatin1Char('\n')).value(parsed.problem->line - 1).section(QLatin1Char(' '), 0, 0);
    const bool onOption = parsed.problem->line > 1 && !key.isEmpty();
    throw UsageError{(onOption ? QStringLiteral("--%1: ").arg(key) : QString()) + parsed.problem->reason};
  }
  auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  // Names are compared exactly, including case. The check keeps `add` from creating a name that
  // findEntry would later refuse as ambiguous.
  for (const Entry& e : *entries)
    if (e.name == parsed.entries[0].name) {
      s.print(QStringLiteral("已有名为 \"%1\" 的条目，未添加").arg(e.name));
      return 1;
    }
  *entries << parsed.entries[0];
  // save gets the full list, old entries included, and reports success as an empty string;
  // anything else is the message to print.
  const QString failed = ScheduleFile(s.files.programDir()).save(*entries);
  if (!failed.isEmpty()) {
    s.print(failed);
    return 1;
  }
  s.print(QStringLiteral("已添加 \"%1\"").arg(parsed.entries[0].name));
  return 0;
}

// The entry named by `which` (its name, or "#N" as `schedule list` numbers them); -1 when
// there is none or the name is not unique (said on the session's output).
int findEntry(CliSession& s, const QList<Entry>& entries, const QString& which) {
  int index = -1;
  // A leading '#' is always read as a number, so an entry whose own name begins with '#' can be
  // picked by its position and not by that name.
  if (which.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    // "#3" becomes index 2. "#0" becomes -1, and "#abc" fails the conversion; both end as -1 and
    // share the "no such entry" message below.
    index = which.mid(1).toInt(&ok) - 1;
    if (!ok || index < 0 || index >= entries.size()) index = -1;
  } else {
    int matches = 0;
    for (int i = 0; i < entries.size(); ++i)
      if (entries[i].name == which) {
        // On repeated names this ends up holding the last match, but the value is used just when
        // `matches` is 1.
        index = i;
        ++matches;
      }
    if (matches > 1) {
      s.print(QStringLiteral("有 %1 个名为 \"%2\" 的条目，请用 #序号 指定(见 schedule list)").arg(matches).arg(which));
      return -1;
    }
  }
  if (index < 0) s.print(QStringLiteral("没有条目 \"%1\"").arg(which));
  return index;
}

QString entryArgument(const QCommandLineParser& p) {
  const QStringList args = p.positionalArguments();
  // The action word is itself a positional argument, so "remove NAME" makes two. Callers ask for
  // this before loading, so a missing name is reported without reading the file.
  if (args.size() != 2)
    throw UsageError{Cli::tr("schedule %1 takes the entry's name or #N").arg(args.value(0))};
  return args[1];
}

int runRemove(CliSession& s, const QCommandLineParser& p) {
  const QString which = entryArgument(p);
  auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  const int index = findEntry(s, *entries, which);
  if (index < 0) return 1;
  // The name is copied out because removeAt destroys the entry, and the closing message still
  // needs it.
  const QString name = (*entries)[index].name;
  entries->removeAt(index);
  const QString failed = ScheduleFile(s.files.programDir()).save(*entries);
  if (!failed.isEmpty()) {
    s.print(failed);
    return 1;
  }
  s.print(QStringLiteral("已删除 \"%1\"").arg(name));
  return 0;
}

// schedule enable|disable NAME: switches an entry on or off; the file keeps everything else.
int runEnable(CliSession& s, const QCommandLineParser& p, bool enable) {
  const QString which = entryArgument(p);
  auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  const int index = findEntry(s, *entries, which);
  if (index < 0) return 1;
  // A reference into the loaded list: changing it here changes what save writes below.
  Entry& e = (*entries)[index];
  // Asking for the state the entry already has counts as success and skips the save, so the file
  // is left untouched.
  if (e.enabled == enable) {
    s.print(QStringLiteral("\"%1\" 已是%2状态").arg(e.name, enable ? QStringLiteral("启用") : QStringLiteral("停用")));
    return 0;
  }
  e.enabled = enable;
  const QString failed = ScheduleFile(s.files.programDir()).save(*entries);
  if (!failed.isEmpty()) {
    s.print(failed);
    return 1;
  }
  s.print(QStringLiteral("已%1 \"%2\"").arg(enable ? QStringLiteral("启用") : QStringLiteral("停用"), e.name));
  return 0;
}

// The warnings of `schedule check`: the entries' starts and ends over a year (from now, or from
// a later first start) that fall where the clocks change.
QStringList clockWarnings(const QList<Entry>& entries, qint64 now) {
  QStringList out;
  for (const Entry& e : entries) {
    const qint64 first = QDateTime(e.startDate, e.startTime, zoneOf(e)).toSecsSinceEpoch();
    // An entry that first starts far ahead would have little or nothing to check in the year from
    // now, so its year begins a day before that start. An entry already under way is checked from
    // now.
    const qint64 from = std::max(now, first - 86400);
    for (const ClockChangeTouch& t : clockChangesTouched(e, from, from + 366 * 86400)) {
      const QString what = t.atEnd ? QStringLiteral("结束时间") : QStringLiteral("开始时间");
      const QString wall = t.wall.toString(t.wall.second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
      // `wall` is the time as the entry states it and `when` is what the clock shows at the
      // instant used. If a one-hour jump skips 02:30 and t.utc lies an hour past the old offset's
      // 02:00 plus 30 minutes of it, the two differ; the repeated case prints `wall` alone.
      const QString when = QDateTime::fromSecsSinceEpoch(t.utc, zoneOf(e))
                               .toString(t.wall.second() == 0 ? QStringLiteral("HH:mm") : QStringLiteral("HH:mm:ss"));
      const QString head = QStringLiteral("警告：第%1行 条目 \"%2\"：%3 %4 %5 ")
                               .arg(e.line)
                               .arg(e.name, t.date.toString(QStringLiteral("yyyy-MM-dd")), zoneName(e), what);
      if (t.skipped)
        out << head + QStringLiteral("%1 因夏令时开始而不存在，改在 %2 执行").arg(wall, when);
      else
        out << head + QStringLiteral("%1 因夏令时结束而出现两次，只按第一次执行").arg(wall);
    }
  }
  return out;
}

int runCheck(CliSession& s) {
  const auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  // Warnings do not change the exit status: a file that loads gives 0 however many are printed,
  // and 1 is kept for a file that does not load.
  const QStringList warnings = clockWarnings(*entries, nowSeconds());
  for (const QString& w : warnings) s.print(w);
  s.print(QStringLiteral("定时表无误，共 %1 个条目").arg(entries->size()) +
          (warnings.isEmpty() ? QString() : QStringLiteral("，%1 条警告").arg(warnings.size())));
  return 0;
}

// schedule log [--since WHEN]: the run log's records, the older part of a rotated log first.
int runLog(CliSession& s, const QCommandLineParser& p) {
  const QString path = QDir(s.files.programDir()).filePath(QString::fromLatin1(kRunLogFileName));
  QStringList lines;
  if (p.isSet(opt("since"))) {
    const auto since = momentFrom(p.value(opt("since")), nowSeconds());
    if (!since)
      throw UsageError{Cli::tr("--since: \"%1\" is not a time; expected \"YYYY-MM-DD\", "
                                      "\"YYYY-MM-DD HH:MM[:SS]\" or a time back from now such as \"30m\", \"12h\", \"7d\"")
                           .arg(p.value(opt("since")))};
    lines = recordsSince(path, *since);
  } else {
    // Without --since there is no lower bound in time (0), and the limit of 50 keeps the output
    // short.
    lines = recordsSince(path, 0, 50);
  }
  // An empty result is an answer, not a failure, so the exit status stays 0.
  if (lines.isEmpty()) s.print(QStringLiteral("没有运行记录"));
  for (const QString& line : lines) s.print(line);
  return 0;
}

// schedule why NAME [--at TIME]: why an entry runs, or does not, at a moment.
int runWhy(CliSession& s, const QCommandLineParser& p) {
  const QString which = entryArgument(p);
  qint64 t = nowSeconds();
  if (p.isSet(opt("at"))) {
    const auto at = momentFrom(p.value(opt("at")), t);
    if (!at) throw UsageError{Cli::tr("--at: \"%1\" is not a time; expected \"YYYY-MM-DD HH:MM[:SS]\"").arg(p.value(opt("at")))};
    t = *at;
  }
  const auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  const int index = findEntry(s, *entries, which);
  if (index < 0) return 1;
  const Entry& e = (*entries)[index];
  // A disabled entry is answered at once, before any starts are computed, since being switched off
  // is already the reason it does not run.
  if (!e.enabled) {
    s.print(QStringLiteral("\"%1\" 已停用(schedule enable \"%1\" 可启用)").arg(e.name));
    return 0;
  }
  const auto last = lastStartAtOrBefore(e, index, t);
  const auto next = firstStartAfter(e, index, t);
  s.print(QStringLiteral("上次开始: %1；下次开始: %2")
              .arg(last ? localText(last->start, e) : QStringLiteral("无"), next ? localText(next->start, e) : QStringLiteral("无")));
  // Entries that do not hold the line act once at their start, so the question of which entry is
  // on air at `t` does not apply to them.
  if (!holdsLine(e)) {
    s.print(QStringLiteral("该条目在开始时执行一次，执行结果见 schedule log"));
    return 0;
  }
  // One second from `t` is enough to ask about that moment, but the whole list is expanded,
  // because the chosen entry depends on the others that compete with it.
  const Expansion x = expandSchedule(*entries, t, t + 1);
  const std::optional<Occurrence> chosen = x.segmentAt(t).chosen;
  // The end is exclusive: a window that ends at 08:00:00 is no longer running when asked about
  // 08:00:00. A start without an end counts as still running.
  const bool running = last && (!last->end || *last->end > t);
  // Three outcomes: this entry is the chosen one; it is inside its window but another was chosen,
  // which is then named with its line and priority; or neither holds. For A from 07:00 to 09:00
  // with B chosen at 08:00, the second applies.
  if (chosen && chosen->entry == index) {
    s.print(QStringLiteral("此时 \"%1\" 正在播出").arg(e.name));
  } else if (running && chosen) {
    const Entry& other = (*entries)[chosen->entry];
    s.print(QStringLiteral("此时 \"%1\" 被 \"%2\"(第%3行，%4) 覆盖")
                .arg(e.name, other.name)
                .arg(other.line)
                .arg(priorityName(other.priority)));
  } else {
    s.print(QStringLiteral("此时 \"%1\" 不在播出时段").arg(e.name));
  }
  return 0;
}

int runSchedule(CliSession& s, const QCommandLineParser& p) {
  const QStringList args = p.positionalArguments();
  const QString action = args.value(0);
  static const QStringList withName{QStringLiteral("remove"), QStringLiteral("enable"), QStringLiteral("disable"),
                                    QStringLiteral("why")};
  // The four actions in withName check their own count through entryArgument. The rest are stopped
  // here, so a stray word after "list" is an error and not silently dropped.
  if (!withName.contains(action) && args.size() > 1)
    throw UsageError{Cli::tr("schedule %1 takes no further argument").arg(action)};
  if (action == QLatin1String("list")) return runList(s);
  if (action == QLatin1String("next")) return runNext(s, p);
  if (action == QLatin1String("add")) return runAdd(s, p, s.delivery.verify);
  if (action == QLatin1String("remove")) return runRemove(s, p);
  if (action == QLatin1String("enable")) return runEnable(s, p, true);
  if (action == QLatin1String("disable")) return runEnable(s, p, false);
  if (action == QLatin1String("check")) return runCheck(s);
  if (action == QLatin1String("log")) return runLog(s, p);
  if (action == QLatin1String("why")) return runWhy(s, p);
  if (action == QLatin1String("run")) return runScheduleService(s, p);
  // Reached for an unknown action and also for none at all, as value(0) then gives an empty string
  // that matches no name above.
  throw UsageError{Cli::tr("schedule takes list, next, add, remove, enable, disable, check, log, why or run")};
}

bool scheduleNeedsPort(const QCommandLineParser& p) {
  return p.positionalArguments().value(0) == QLatin1String("run");
}

}  // namespace

std::optional<QList<Entry>> loadScheduleOrSay(CliSession& s) {
  const ScheduleFile file(s.files.programDir());
  const ScheduleFile::Loaded loaded = file.load();
  // std::nullopt stands for a damaged file and nothing else, so an empty schedule comes back as an
  // empty list, which runList reports as such. Callers get their own list to edit, and the file
  // changes when they save it.
  if (loaded.problem) {
    s.print(QStringLiteral("定时表文件有误 %1 %2").arg(file.path(), loaded.problem->text()));
    return std::nullopt;
  }
  return loaded.entries;
}

QList<CliCommand> scheduleCommands() {
  CliCommand c{QStringLiteral("schedule"),
               QStringLiteral("list|next [--from DATE] [--days N]|add|remove NAME|enable NAME|disable NAME|check|"
                              "log [--since WHEN]|why NAME [--at TIME]|run"),
               Cli::tr("Manage savefiles/SCHEDULE.TXT, read its run log, or run it as a service (run needs --port)."),
               false,
               scheduleOptions, runSchedule};
  // The port is decided from the parsed arguments, since within this one command `run` alone needs
  // it; the editing and listing actions work without a device line.
  c.needsPortWhen = scheduleNeedsPort;
  return {c};
}

}  // namespace caption

// captionctl schedule list|next|add|remove|check: the schedule file, without touching a port.
#include "tools/cli_schedule_commands.h"

#include <QDateTime>
#include <QTimeZone>

#include "schedule/executor.h"
#include "schedule/recurrence.h"
#include "schedule/timeline.h"

namespace caption {

using namespace schedule;

namespace {

QString opt(const char* name) { return QString::fromLatin1(name); }

QTimeZone zoneOf(const Entry& e) {
  return e.timeZone.isEmpty() ? QTimeZone::systemTimeZone() : QTimeZone(e.timeZone.toUtf8());
}

QString localText(qint64 utc, const Entry& e) {
  return QDateTime::fromSecsSinceEpoch(utc, zoneOf(e)).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

void scheduleOptions(QCommandLineParser& p) {
  p.addPositionalArgument(QStringLiteral("ACTION"), Cli::tr("list, next, add, remove, check or run."));
  p.addOption({opt("name"), Cli::tr("add: the entry's name."), QStringLiteral("NAME")});
  p.addOption({opt("kind"),
               Cli::tr("add: scroll-replace, scroll-append, static-text, text-picture, picture-file, qr-code, "
                       "captions-on, captions-off or presence-check."),
               QStringLiteral("KIND")});
  p.addOption({opt("start"), Cli::tr("add: the first start, \"YYYY-MM-DD HH:MM\"."), QStringLiteral("TIME")});
  p.addOption({opt("end"), Cli::tr("add: the window's end, \"HH:MM\", \"+N HH:MM\" or \"YYYY-MM-DD HH:MM\"."),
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
  p.addOption({opt("count"), Cli::tr("next: how many starts to print (default 10)."), QStringLiteral("N")});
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
  return {};
}

int runList(CliSession& s) {
  const auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  if (entries->isEmpty()) s.print(QStringLiteral("定时表为空"));
  const qint64 now = nowSeconds();
  for (int i = 0; i < entries->size(); ++i) {
    const Entry& e = (*entries)[i];
    const auto next = firstStartAfter(e, i, now - 1);
    s.print(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\t下次: %7")
                .arg(i + 1)
                .arg(e.name, e.enabled ? QStringLiteral("启用") : QStringLiteral("停用"), priorityDisplay(e.priority),
                     kindName(e.content.kind), targetDisplay(e.target),
                     next ? localText(next->start, e) : QStringLiteral("无")));
  }
  return 0;
}

int runNext(CliSession& s, const QCommandLineParser& p) {
  const int count = intOption(p, opt("count"), 1, 1000, 10);
  const auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  const qint64 now = nowSeconds();
  const Expansion x = expandSchedule(*entries, now, now + 7 * 86400);
  int printed = 0;
  for (const Occurrence& o : x.occurrences) {
    if (o.start < now) continue;
    const Entry& e = (*entries)[o.entry];
    QString line = localText(o.start, e);
    if (o.end) line += QStringLiteral(" - ") + localText(*o.end, e);
    s.print(line + QLatin1Char('\t') + e.name + QLatin1Char('\t') + targetDisplay(e.target));
    if (++printed == count) break;
  }
  if (printed == 0) s.print(QStringLiteral("7天内没有要执行的条目"));
  return 0;
}

// The entry of `add` as a block of the file, so that it is read and checked exactly as the
// file itself would be.
QString blockFromOptions(const QCommandLineParser& p) {
  auto escaped = [](QString v) {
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
    if (v.contains(QLatin1Char('\n'))) throw UsageError{Cli::tr("--%1 takes one line").arg(opt(key))};
    block += opt(key) + QStringLiteral(" = ") + v + QLatin1Char('\n');
  }
  if (p.isSet(opt("disabled"))) block += QStringLiteral("enabled = no\n");
  return block;
}

int runAdd(CliSession& s, const QCommandLineParser& p, bool verify) {
  QString block = blockFromOptions(p);
  if (!verify) block += QStringLiteral("verify = no\n");
  const ParsedSchedule parsed = parseSchedule(block);
  if (parsed.problem) {
    // The block's line numbers mean nothing to the user: name the option instead.
    const QString key = block.split(QLatin1Char('\n')).value(parsed.problem->line - 1).section(QLatin1Char(' '), 0, 0);
    const bool onOption = parsed.problem->line > 1 && !key.isEmpty();
    throw UsageError{(onOption ? QStringLiteral("--%1: ").arg(key) : QString()) + parsed.problem->reason};
  }
  auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  for (const Entry& e : *entries)
    if (e.name == parsed.entries[0].name) {
      s.print(QStringLiteral("已有名为 \"%1\" 的条目，未添加").arg(e.name));
      return 1;
    }
  *entries << parsed.entries[0];
  const QString failed = ScheduleFile(s.files.programDir()).save(*entries);
  if (!failed.isEmpty()) {
    s.print(failed);
    return 1;
  }
  s.print(QStringLiteral("已添加 \"%1\"").arg(parsed.entries[0].name));
  return 0;
}

int runRemove(CliSession& s, const QCommandLineParser& p) {
  const QStringList args = p.positionalArguments();
  if (args.size() != 2) throw UsageError{Cli::tr("schedule remove takes the entry's name or #N")};
  auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  const QString which = args[1];
  int index = -1;
  if (which.startsWith(QLatin1Char('#'))) {
    bool ok = false;
    index = which.mid(1).toInt(&ok) - 1;
    if (!ok || index < 0 || index >= entries->size()) index = -1;
  } else {
    int matches = 0;
    for (int i = 0; i < entries->size(); ++i)
      if ((*entries)[i].name == which) {
        index = i;
        ++matches;
      }
    if (matches > 1) {
      s.print(QStringLiteral("有 %1 个名为 \"%2\" 的条目，请用 #序号 指定(见 schedule list)").arg(matches).arg(which));
      return 1;
    }
  }
  if (index < 0) {
    s.print(QStringLiteral("没有条目 \"%1\"").arg(which));
    return 1;
  }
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

int runCheck(CliSession& s) {
  const auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  s.print(QStringLiteral("定时表无误，共 %1 个条目").arg(entries->size()));
  return 0;
}

int runSchedule(CliSession& s, const QCommandLineParser& p) {
  const QStringList args = p.positionalArguments();
  const QString action = args.value(0);
  if (action != QLatin1String("remove") && args.size() > 1)
    throw UsageError{Cli::tr("schedule %1 takes no further argument").arg(action)};
  if (action == QLatin1String("list")) return runList(s);
  if (action == QLatin1String("next")) return runNext(s, p);
  if (action == QLatin1String("add")) return runAdd(s, p, s.delivery.verify);
  if (action == QLatin1String("remove")) return runRemove(s, p);
  if (action == QLatin1String("check")) return runCheck(s);
  if (action == QLatin1String("run")) return runScheduleService(s, p);
  throw UsageError{Cli::tr("schedule takes list, next, add, remove, check or run")};
}

bool scheduleNeedsPort(const QCommandLineParser& p) {
  return p.positionalArguments().value(0) == QLatin1String("run");
}

}  // namespace

std::optional<QList<Entry>> loadScheduleOrSay(CliSession& s) {
  const ScheduleFile file(s.files.programDir());
  const ScheduleFile::Loaded loaded = file.load();
  if (loaded.problem) {
    s.print(QStringLiteral("定时表文件有误 %1 %2").arg(file.path(), loaded.problem->text()));
    return std::nullopt;
  }
  return loaded.entries;
}

QList<CliCommand> scheduleCommands() {
  CliCommand c{QStringLiteral("schedule"), QStringLiteral("list|next|add|remove NAME|check|run"),
               Cli::tr("Manage savefiles/SCHEDULE.TXT, or run it as a service (run needs --port)."), false,
               scheduleOptions, runSchedule};
  c.needsPortWhen = scheduleNeedsPort;
  return {c};
}

}  // namespace caption

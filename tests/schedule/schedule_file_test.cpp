// The schedule file: round trip, the forms of its values, and damaged files that are named
// by line and reason and never written over.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "schedule/schedule_file.h"

namespace caption::schedule {
namespace {

// Holds values that are hard to keep in a file of lines: a name with a line break, a backslash and
// a final carriage return, text with spaces at both ends, and an exclusion both with and without a
// time.
Entry sampleWindow() {
  Entry e;
  e.name = QStringLiteral("夜间通知\n第二行 \\ 反斜杠\r");
  e.priority = Priority::Window;
  e.startDate = QDate(2026, 12, 14);
  e.startTime = QTime(22, 0);
  e.end = WindowEnd{1, QTime(6, 0)};
  e.rrule = QStringLiteral("FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE");
  e.exdates = {ExcludedDate{QDate(2026, 12, 28), std::nullopt}, ExcludedDate{QDate(2026, 12, 30), QTime(22, 0)}};
  e.timeZone = QStringLiteral("Asia/Shanghai");
  e.content.kind = ContentKind::StaticText;
  e.content.text = QStringLiteral("  请保持安静  ");
  e.target = Target{TargetKind::Queue, 0, {3, 12, 7}};
  e.verify = false;
  e.retries = 2;
  return e;
}

// The sparse counterpart: no end, rule, time zone or text is set, so those fields must come back
// as `Entry` leaves them. It also has seconds in its start time and uses 254, the highest address
// the file accepts.
Entry samplePresence() {
  Entry e;
  e.name = QStringLiteral("巡检");
  e.enabled = false;
  e.priority = Priority::Interrupt;
  e.startDate = QDate(2027, 1, 1);
  e.startTime = QTime(8, 15, 30);
  e.content.kind = ContentKind::PresenceCheck;
  e.content.addresses = {1, 2, 254};
  e.target = Target{TargetKind::Address, 9, {}};
  return e;
}

TEST(ScheduleFile, FormattedEntriesReadBackEqual) {
  Entry qr;
  qr.name = QStringLiteral("二维码");
  qr.priority = Priority::Default;
  qr.startDate = QDate(2026, 1, 2);
  qr.startTime = QTime(0, 0);
  qr.content.kind = ContentKind::QrCode;
  // The value contains an equals sign itself, so a line must be split at the first one only.
  qr.content.qrData = QStringLiteral("https://example.org/a=b");
  qr.content.text = QStringLiteral("扫码");
  const QList<Entry> entries{sampleWindow(), samplePresence(), qr};
  const ParsedSchedule parsed = parseSchedule(formatSchedule(entries));
  // The streamed message is evaluated only when the assertion fails, so `problem` is read only
  // when it is set.
  ASSERT_FALSE(parsed.problem) << parsed.problem->text().toStdString();
  ASSERT_EQ(parsed.entries.size(), 3);
  // Parsed entries carry differing line numbers, as the check below shows, while the originals
  // never had one set. Equality therefore has to leave `line` out.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parsed.entries[i], entries[i]) << i;
  EXPECT_GT(parsed.entries[1].line, parsed.entries[0].line);
}

struct EndCase {
  const char* start;
  const char* end;
  // Days from the start date to the end date, not the length of the window: 22:00 to 06:00 counts
  // as 1.
  int days;
  QTime time;
};

TEST(ScheduleFile, EndFormsGiveTheWindowEnd) {
  const EndCase cases[] = {
      {"2026-12-14 07:30", "09:30", 0, QTime(9, 30)},
      {"2026-12-14 22:00", "06:00", 1, QTime(6, 0)},  // past midnight
      {"2026-12-14 22:00", "22:00", 1, QTime(22, 0)},  // a whole day
      {"2026-12-14 07:30", "+3 08:00", 3, QTime(8, 0)},
      {"2026-12-14 07:30", "2026-12-21 07:30", 7, QTime(7, 30)},
  };
  // A bare time means its next occurrence after the start, so an equal time gives day 1 and never
  // an empty window. "+3" is taken as it stands, and a full date becomes a difference: 21 December
  // less 14 December is 7.
  for (const EndCase& c : cases) {
    const QString text = QStringLiteral("[entry]\nname = x\nstart = %1\nend = %2\nkind = static-text\ntext = t\n")
                             .arg(QLatin1String(c.start), QLatin1String(c.end));
    const ParsedSchedule p = parseSchedule(text);
    ASSERT_FALSE(p.problem) << c.end << ": " << p.problem->text().toStdString();
    ASSERT_TRUE(p.entries[0].end) << c.end;
    EXPECT_EQ(p.entries[0].end->days, c.days) << c.end;
    EXPECT_EQ(p.entries[0].end->time, c.time) << c.end;
  }
}

struct DamageCase {
  const char* text;
  // Counted from 1, with comments and blank lines included. A bad field is named by its own line,
  // but a fault of the entry as a whole, such as missing text, is named by its [entry] line: 3 in
  // the case that opens with a comment and a blank line.
  int line;
  const char* reason;
};

TEST(ScheduleFile, DamageIsNamedByLineAndReason) {
  const DamageCase cases[] = {
      {"name = x\n", 1, "条目外的内容 \"name = x\"，条目应以 [entry] 开头"},
      {"[entry]\nname = x\ncolour = red\n", 3, "未知的字段 \"colour\"，可用的字段: name enabled priority start end rrule exdate tz kind text qr file addresses target verify retries"},
      {"[entry]\nname = x\nname = y\n", 3, "字段 name 重复"},
      {"[entry]\nname = x\nno equals here\n", 3, "\"no equals here\" 应为 \"字段 = 值\""},
      {"[entry]\nname = x\nstart = 2026-12-01 07:00\nend = 7:30pm\nkind = scroll-replace\ntext = t\n", 4,
       "字段 end 的值 \"7:30pm\" 无效，应为 \"HH:MM[:SS]\"、\"+天数 HH:MM[:SS]\" 或 \"YYYY-MM-DD HH:MM[:SS]\"(0-366天内)"},
      {"[entry]\nname = x\nstart = 2026-13-01 07:00\nkind = captions-on\n", 3, "字段 start 的值 \"2026-13-01 07:00\" 无效，应为 \"YYYY-MM-DD HH:MM\" 或 \"YYYY-MM-DD HH:MM:SS\""},
      {"[entry]\nname = x\nstart = 2026-12-01 07:00\nkind = blink\n", 4, "字段 kind 的值 \"blink\" 无效，应为 scroll-replace、scroll-append、static-text、text-picture、picture-file、"
       "qr-code、captions-on、captions-off 或 presence-check"},
      {"[entry]\nname = x\nstart = 2026-12-01 07:00\nkind = captions-on\ntarget = address 255\n", 5,
       "字段 target 的值 \"address 255\" 无效，应为 all、\"address N\" 或 \"queue A,B,...\"(地址 0-254)"},
      {"[entry]\nname = x\nstart = 2026-12-01 07:00\nkind = captions-on\nrrule = FREQ=SOMETIMES\n", 5,
       "无法识别的重复规则 \"FREQ=SOMETIMES\""},
      {"# c\n\n[entry]\nname = x\nstart = 2026-12-01 07:00\nkind = static-text\n", 3, "缺少要发送的文字(text)"},
      {"[entry]\nname = x\nstart = 2026-12-01 07:00\nend = 08:00\nkind = captions-off\n", 1,
       "该内容只在开始时执行一次，不能有结束时间"},
      {"[entry]\nname = x\nstart = 2026-12-01 07:00\nkind = captions-on\ntz = Mars/Olympus\n", 1,
       "未知的时区 \"Mars/Olympus\""},
      {"[entry]\nname = x\nstart = 2026-12-01 07:00\nkind = captions-on\nretries = 11\n", 5,
       "字段 retries 的值 \"11\" 无效，应为 0-10 的整数"},
      {"[entry]\nname = a\\q\nstart = 2026-12-01 07:00\nkind = captions-on\n", 2, "字段 name 的值 \"a\\q\" 无效，应为 文字，\\n 换行，\\r 回车，\\\\ 反斜杠"},
  };
  for (const DamageCase& c : cases) {
    const ParsedSchedule p = parseSchedule(QString::fromUtf8(c.text));
    ASSERT_TRUE(p.problem) << c.text;
    EXPECT_EQ(p.problem->line, c.line) << c.text;
    EXPECT_EQ(p.problem->reason.toStdString(), c.reason);
    // A problem leaves no entries at all, even where each field could be read and only their
    // combination was refused, as with an end on captions-off.
    EXPECT_TRUE(p.entries.isEmpty());
  }
}

// googletest builds a new fixture for each test, so each has its own directory, removed with
// everything in it when the test ends.
class ScheduleFileOnDisk : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  QString savefile() const { return dir.filePath(QStringLiteral("savefiles/SCHEDULE.TXT")); }
  // Puts bytes in place without going through `ScheduleFile`, so damaged content can be set up.
  // The file is flushed and closed when `f` leaves scope, before the test loads it. A failed
  // ASSERT here returns from this helper only, not from the calling test.
  void writeRaw(const QByteArray& bytes, const QString& name = QStringLiteral("SCHEDULE.TXT")) {
    QDir(dir.path()).mkpath(QStringLiteral("savefiles"));
    QFile f(dir.filePath(QStringLiteral("savefiles/") + name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // Gives empty bytes both for an empty file and for one that cannot be opened. ASSERT macros need
  // a function returning void, so they cannot be used here.
  QByteArray readRaw(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(ScheduleFileOnDisk, MissingFileIsAnEmptyScheduleAndSaveCreatesIt) {
  ScheduleFile file(dir.path());
  const auto loaded = file.load();
  EXPECT_TRUE(loaded.missing);
  EXPECT_FALSE(loaded.problem);
  // `save` returns the reason for a refusal, so an empty string means success. The directory is
  // new, so saving has to create the savefiles folder too.
  ASSERT_EQ(file.save({sampleWindow()}).toStdString(), "");
  const auto again = file.load();
  ASSERT_EQ(again.entries.size(), 1);
  EXPECT_EQ(again.entries[0], sampleWindow());
  // On disk the line break is a backslash and an n, and the backslash is doubled. Left raw, the
  // break would split the name over two lines.
  EXPECT_TRUE(readRaw(savefile()).contains("name = 夜间通知\\n第二行 \\\\ 反斜杠"));
}

TEST_F(ScheduleFileOnDisk, DamagedFileIsReportedAndNeverWrittenOver) {
  const QByteArray damaged = "[entry]\nname = a\nstart = 2026-12-01 07:00\nkind = captions-on\nwhen = soon\n";
  writeRaw(damaged, QStringLiteral("schedule.txt"));  // another spelling of the name
  ScheduleFile file(dir.path());
  const auto loaded = file.load();
  ASSERT_TRUE(loaded.problem);
  EXPECT_EQ(loaded.problem->text().toStdString(), "第5行：未知的字段 \"when\"，可用的字段: name enabled priority start end rrule exdate tz kind text qr file addresses target verify retries");
  // The refusal comes from `save` itself and quotes the line of the fault, so entries in memory
  // cannot replace a file that someone may still repair by hand.
  const QString refusal = file.save({sampleWindow()});
  EXPECT_TRUE(refusal.startsWith(QStringLiteral("定时表文件有误，未保存（第5行"))) << refusal.toStdString();
  EXPECT_EQ(readRaw(dir.filePath(QStringLiteral("savefiles/schedule.txt"))), damaged);
  EXPECT_FALSE(QFile::exists(savefile()));
}

TEST_F(ScheduleFileOnDisk, BytesThatAreNotUtf8AreNamedByLine) {
  writeRaw(QByteArray("[entry]\nname = ") + QByteArray("\xD4\xE7\xB2\xCD") + "\n");  // GBK, not UTF-8
  const auto loaded = ScheduleFile(dir.path()).load();
  ASSERT_TRUE(loaded.problem);
  EXPECT_EQ(loaded.problem->line, 2);
  EXPECT_EQ(loaded.problem->reason.toStdString(), "不是UTF-8文字");
}

TEST_F(ScheduleFileOnDisk, AnEntryWithAProblemIsNotSaved) {
  ScheduleFile file(dir.path());
  // A good file is saved first, so the last check compares against real content.
  ASSERT_EQ(file.save({samplePresence()}).toStdString(), "");
  const QByteArray before = readRaw(savefile());
  Entry bad = sampleWindow();
  // Static text without its text is the same fault the parser reports. Were it saved, the next
  // load would reject the whole file.
  bad.content.text.clear();
  EXPECT_FALSE(file.save({bad}).isEmpty());
  EXPECT_EQ(readRaw(savefile()), before);
}

}  // namespace
}  // namespace caption::schedule

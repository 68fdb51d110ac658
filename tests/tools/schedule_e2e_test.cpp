// captionctl schedule: the file managed from the shell, a damaged file refused, and the
// service holding its port against a second one and stopping cleanly on SIGTERM.
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "e2e_support.h"

namespace caption::testing {
namespace {

// ctl() runs one command to its end and returns what it printed, so the service tests, which must
// signal a running process, start captionctl through QProcess instead. Both ways use dir as the
// program folder.
class ScheduleCtl : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  // Prepending works backwards: the path goes in first, then --program-dir ahead of it, so both
  // stand before "schedule". args is a copy, so the caller's list stays as it was.
  CtlResult ctl(QStringList args) {
    args.prepend(dir.path());
    args.prepend(QStringLiteral("--program-dir"));
    return runCaptionctl(args);
  }
  // Empty for a missing file as well as an empty one, so a before/after comparison means something
  // just where the test has first put an entry in.
  QByteArray file() {
    QFile f(dir.filePath(QStringLiteral("savefiles/SCHEDULE.TXT")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

TEST_F(ScheduleCtl, AddListCheckAndRemove) {
  // 2030-01-07 is a Monday, so the start is itself the rule's first occurrence, and as it lies in
  // the future it is what list must show as the next one.
  const CtlResult added = ctl({"schedule", "add", "--name", "早餐", "--kind", "static-text", "--text", "早餐 7:30",
                               "--start", "2030-01-07 07:30", "--end", "09:30", "--rrule", "FREQ=WEEKLY;BYDAY=MO",
                               "--tz", "Asia/Shanghai", "--target", "queue 3,12", "--retries", "2"});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  EXPECT_EQ(added.lines, QStringList{"已添加 \"早餐\""});
  EXPECT_TRUE(file().contains("rrule = FREQ=WEEKLY;BYDAY=MO\n"));

  // A name already in use is refused even though kind and start differ; the count of 1 from check
  // below confirms that nothing was added.
  const CtlResult again = ctl({"schedule", "add", "--name", "早餐", "--kind", "captions-on", "--start", "2030-01-01 00:00"});
  EXPECT_EQ(again.exitCode, 1);

  const CtlResult list = ctl({"schedule", "list"});
  ASSERT_EQ(list.exitCode, 0);
  EXPECT_EQ(list.lines, QStringList{"1\t早餐\t启用\t时段\tstatic-text\t队列 3,12\t下次: 2030-01-07 07:30 Asia/Shanghai"});

  EXPECT_EQ(ctl({"schedule", "check"}).lines, QStringList{"定时表无误，共 1 个条目"});
  EXPECT_EQ(ctl({"schedule", "remove", "#1"}).lines, QStringList{"已删除 \"早餐\""});
  EXPECT_EQ(ctl({"schedule", "check"}).lines, QStringList{"定时表无误，共 0 个条目"});
}

TEST_F(ScheduleCtl, BadOptionsAreUsageErrorsAndLeaveTheFile) {
  ASSERT_EQ(ctl({"schedule", "add", "--name", "a", "--kind", "captions-on", "--start", "2030-01-01 08:00"}).exitCode, 0);
  // Taken after the first add, so it is not empty. The comparison is byte for byte: a refused add
  // may not even change the layout.
  const QByteArray before = file();
  const CtlResult bad = ctl({"schedule", "add", "--name", "b", "--kind", "captions-on", "--start", "2030-01-01 08:00",
                             "--rrule", "FREQ=OFTEN"});
  // 2 marks an error in the options themselves; a duplicate name, where the options are well
  // formed, ends with 1.
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("--rrule: 无法识别的重复规则 \"FREQ=OFTEN\""))) << bad.err.toStdString();
  EXPECT_EQ(file(), before);
}

TEST_F(ScheduleCtl, RemovingANameTwoEntriesShareAsksForTheirNumber) {
  QDir(dir.path()).mkpath(QStringLiteral("savefiles"));
  QFile f(dir.filePath(QStringLiteral("savefiles/SCHEDULE.TXT")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Written by hand because add refuses a second entry of the same name. The kinds differ so that
  // the text left afterwards tells which entry went.
  f.write("[entry]\nname = a\nstart = 2030-01-01 08:00\nkind = captions-on\n"
          "[entry]\nname = a\nstart = 2030-01-02 08:00\nkind = captions-off\n");
  f.close();
  const CtlResult both = ctl({"schedule", "remove", "a"});
  EXPECT_EQ(both.exitCode, 1);
  EXPECT_EQ(both.lines, QStringList{"有 2 个名为 \"a\" 的条目，请用 #序号 指定(见 schedule list)"});
  ASSERT_EQ(ctl({"schedule", "remove", "#2"}).exitCode, 0);
  EXPECT_TRUE(file().contains("captions-on"));
  EXPECT_FALSE(file().contains("captions-off"));
}

TEST_F(ScheduleCtl, ADamagedFileIsNamedAndNotWrittenOver) {
  QDir(dir.path()).mkpath(QStringLiteral("savefiles"));
  QFile f(dir.filePath(QStringLiteral("savefiles/SCHEDULE.TXT")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("[entry]\nname = a\nstart = 2030-01-01 08:00\nkind = captions-on\nenabled = maybe\n");
  f.close();
  const QByteArray before = file();
  const CtlResult check = ctl({"schedule", "check"});
  EXPECT_EQ(check.exitCode, 1);
  ASSERT_EQ(check.lines.size(), 1);
  // The line, the value and what it should have been.
  EXPECT_TRUE(check.lines[0].endsWith(QStringLiteral("第5行：字段 enabled 的值 \"maybe\" 无效，应为 yes 或 no")))
      << check.lines[0].toStdString();
  // The options are well formed, so both commands fail with 1 over the file and not with 2. Saving
  // a table that was read only in part could lose what the user typed, hence the unchanged bytes
  // below.
  EXPECT_EQ(ctl({"schedule", "add", "--name", "b", "--kind", "captions-on", "--start", "2030-01-01 08:00"}).exitCode, 1);
  EXPECT_EQ(ctl({"schedule", "remove", "a"}).exitCode, 1);
  EXPECT_EQ(file(), before);
}

// A week ahead from a chosen day, with seconds and zone names; switching an entry off and on;
// the warnings of the day the clocks go forward.
TEST_F(ScheduleCtl, NextFromADayForSomeDaysEnableDisableAndClockWarnings) {
  ASSERT_EQ(ctl({"schedule", "add", "--name", "晨", "--kind", "scroll-replace", "--text", "早", "--start",
                 "2030-03-08 02:30", "--end", "03:30", "--rrule", "FREQ=DAILY", "--tz", "America/New_York"})
                .exitCode,
            0);
  ASSERT_EQ(ctl({"schedule", "add", "--name", "秒", "--kind", "captions-on", "--start", "2030-03-09 12:00:30", "--tz",
                 "Asia/Shanghai"})
                .exitCode,
            0);
  // Three days from the 9th cover the 9th, 10th and 11th; the daily entry's first occurrence, on
  // the 8th, is left out. The order goes by instant: 12:00:30 in Shanghai is 04:00:30 UTC, and
  // 02:30 in New York, still on winter time on the 9th, is 07:30 UTC. Sorting by the printed times
  // would turn them round.
  const CtlResult next = ctl({"schedule", "next", "--from", "2030-03-09", "--days", "3"});
  ASSERT_EQ(next.exitCode, 0) << next.err.toStdString();
  // On the 10th 02:30 does not exist in New York: the window moves past the gap, an hour long.
  // In the order they happen (12:00:30 in Shanghai comes before 02:30 in New York).
  EXPECT_EQ(next.lines, (QStringList{"2030-03-09 12:00:30 Asia/Shanghai\t秒\t全部设备",
                                     "2030-03-09 02:30 - 2030-03-09 03:30 America/New_York\t晨\t全部设备",
                                     "2030-03-10 03:30 - 2030-03-10 04:30 America/New_York\t晨\t全部设备",
                                     "2030-03-11 02:30 - 2030-03-11 03:30 America/New_York\t晨\t全部设备"}));
  const CtlResult badFrom = ctl({"schedule", "next", "--from", "next week"});
  EXPECT_EQ(badFrom.exitCode, 2);
  EXPECT_TRUE(badFrom.err.contains(QStringLiteral("expected \"YYYY-MM-DD\""))) << badFrom.err.toStdString();

  EXPECT_EQ(ctl({"schedule", "disable", "晨"}).lines, QStringList{"已停用 \"晨\""});
  EXPECT_TRUE(file().contains("enabled = no\n"));
  EXPECT_EQ(ctl({"schedule", "next", "--from", "2030-03-09", "--days", "3"}).lines,
            QStringList{"2030-03-09 12:00:30 Asia/Shanghai\t秒\t全部设备"});
  EXPECT_EQ(ctl({"schedule", "why", "晨"}).lines, QStringList{"\"晨\" 已停用(schedule enable \"晨\" 可启用)"});
  EXPECT_EQ(ctl({"schedule", "enable", "#1"}).lines, QStringList{"已启用 \"晨\""});
  // Enabling an entry that is already enabled gets a message of its own, not a second 已启用; an
  // unknown name ends with 1.
  EXPECT_EQ(ctl({"schedule", "enable", "秒"}).lines, QStringList{"\"秒\" 已是启用状态"});
  EXPECT_EQ(ctl({"schedule", "disable", "无此条目"}).exitCode, 1);

  // Clock warnings leave the exit code at 0 and are printed ahead of the summary, so the first
  // line is a warning and the last one the count.
  const CtlResult check = ctl({"schedule", "check"});
  ASSERT_EQ(check.exitCode, 0);
  ASSERT_GE(check.lines.size(), 2);
  EXPECT_EQ(check.lines[0],
            QStringLiteral("警告：第4行 条目 \"晨\"：2030-03-10 America/New_York 开始时间 02:30 因夏令时开始而不存在，改在 03:30 执行"));
  EXPECT_TRUE(check.lines.back().startsWith(QStringLiteral("定时表无误，共 2 个条目，"))) << check.lines.back().toStdString();
}

TEST_F(ScheduleCtl, TheLogSinceADayAndWhyAWindowDoesNotShow) {
  // Unlike the schedule, the log lies directly in the program folder, not under savefiles. Its
  // records need no matching entries: the schedule is still empty when they are listed.
  QFile f(dir.filePath(QStringLiteral("schedule-log.txt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("2030-03-08 08:00:00 +08:00\t早餐\t全部设备\t已发送\n"
          "2030-03-09 08:00:00 +08:00\t早餐\t全部设备\t通信错误 8002：该串口不存在！，5秒后重试\n"
          "2030-03-09 23:59:59 -01:00\t晚餐\t全部设备\t已发送\n");
  f.close();
  const CtlResult since = ctl({"schedule", "log", "--since", "2030-03-09 00:00"});
  ASSERT_EQ(since.exitCode, 0);
  EXPECT_EQ(since.lines.size(), 2) << since.lines.join('\n').toStdString();
  EXPECT_EQ(ctl({"schedule", "log"}).lines.size(), 3);
  const CtlResult bad = ctl({"schedule", "log", "--since", "yesterday"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_TRUE(bad.err.contains(QStringLiteral("\"30m\", \"12h\", \"7d\""))) << bad.err.toStdString();

  // Two windows are open at 08:10 on the 9th: 早餐, daily from 07:30 to 09:30, and 停水, once from
  // 08:00 to 08:30. The second has priority interrupt, so why must name it as the one on top.
  ASSERT_EQ(ctl({"schedule", "add", "--name", "早餐", "--kind", "scroll-replace", "--text", "早", "--start",
                 "2030-03-08 07:30", "--end", "09:30", "--rrule", "FREQ=DAILY"})
                .exitCode,
            0);
  ASSERT_EQ(ctl({"schedule", "add", "--name", "停水", "--kind", "scroll-replace", "--text", "停", "--start",
                 "2030-03-09 08:00", "--end", "08:30", "--priority", "interrupt"})
                .exitCode,
            0);
  const CtlResult why = ctl({"schedule", "why", "早餐", "--at", "2030-03-09 08:10"});
  ASSERT_EQ(why.exitCode, 0) << why.err.toStdString();
  ASSERT_EQ(why.lines.size(), 2);
  EXPECT_EQ(why.lines[1], QStringLiteral("此时 \"早餐\" 被 \"停水\"(第17行，interrupt) 覆盖"));
}

TEST_F(ScheduleCtl, TheServiceHoldsItsPortAndStopsOnSigterm) {
  // A private lock folder keeps this test's port lock apart from any other run.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CAPTION_LOCK_DIR"), dir.path());
  const QString port = QStringLiteral("sim:%1").arg(QCoreApplication::applicationPid() % 200);
  QProcess service;
  service.setProcessEnvironment(env);
  service.start(QStringLiteral(CAPTIONCTL_PATH),
                {"--program-dir", dir.path(), "--port", port, "schedule", "run"});
  ASSERT_TRUE(service.waitForStarted(10000));
  // Waiting for the startup line before the second start settles which of the two holds the port.
  ASSERT_TRUE(service.waitForReadyRead(10000));
  EXPECT_TRUE(QString::fromUtf8(service.readLine()).startsWith(QStringLiteral("定时服务已启动：0 个条目")));

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(QStringLiteral(CAPTIONCTL_PATH), {"--program-dir", dir.path(), "--port", port, "schedule", "run"});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 1);
  // The refusal names the process that holds the port, so the first service's id is expected here,
  // not the second's own.
  EXPECT_TRUE(QString::fromUtf8(second.readAllStandardOutput())
                  .startsWith(QStringLiteral("端口 %1 已有定时服务在运行(进程 %2)，不能再启动一个").arg(port).arg(service.processId())));

  ::kill(pid_t(service.processId()), SIGTERM);
  ASSERT_TRUE(service.waitForFinished(10000));
  // SIGTERM's default action would end the process by signal and QProcess would report CrashExit;
  // NormalExit shows that the service handled the signal and returned.
  EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(service.exitCode(), 0);
  // Still readable after the exit, because QProcess buffers the output and readLine() above took
  // the first line alone.
  EXPECT_TRUE(QString::fromUtf8(service.readAllStandardOutput()).contains(QStringLiteral("定时服务已停止")));
}

TEST_F(ScheduleCtl, TheServiceTakesUpAnEditedFile) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CAPTION_LOCK_DIR"), dir.path());
  QProcess service;
  service.setProcessEnvironment(env);
  // Starts with no schedule file, so the entry added later can reach the service just by its
  // reading the file while it runs.
  service.start(QStringLiteral(CAPTIONCTL_PATH), {"--program-dir", dir.path(), "--port", "sim:1", "schedule", "run"});
  ASSERT_TRUE(service.waitForStarted(10000));
  ASSERT_TRUE(service.waitForReadyRead(10000));
  // A window open from a minute ago to an hour ahead, on this computer's clock.
  const QDateTime now = QDateTime::currentDateTime();
  // The start is cut to the minute: at 10:15:40 it becomes 10:14, 100 s ago. The end is a number
  // of days after the start's date and a time: at 23:30 the start is 23:29 and the end "+1 00:30",
  // at noon "+0 13:00". Without the day count, a run shortly before midnight would put the end
  // before the start.
  const CtlResult added = ctl({"schedule", "add", "--name", "窗口", "--kind", "scroll-replace", "--text", "hi", "--start",
                               now.addSecs(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm")), "--end",
                               "+" + QString::number(now.addSecs(-60).date().daysTo(now.addSecs(3600).date())) + " " +
                                   now.addSecs(3600).toString(QStringLiteral("HH:mm"))});
  ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
  QString out;
  // Up to 50 waits of 200 ms, so about 10 s at most. Output can arrive in pieces, so it is
  // gathered in out and the search covers what has come so far.
  for (int i = 0; i < 50 && !out.contains(QStringLiteral("\t窗口\t")); ++i) {
    service.waitForReadyRead(200);
    out += QString::fromUtf8(service.readAllStandardOutput());
  }
  EXPECT_TRUE(out.contains(QStringLiteral("定时表已更新：1 个条目"))) << out.toStdString();
  // The window's text went out to the simulated line through the scrolling send.
  EXPECT_TRUE(out.contains(QStringLiteral("\t窗口\t全部设备\t已重发，"))) << out.toStdString();
  ::kill(pid_t(service.processId()), SIGTERM);
  ASSERT_TRUE(service.waitForFinished(10000));
  EXPECT_EQ(service.exitCode(), 0);
  QFile log(dir.filePath(QStringLiteral("schedule-log.txt")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains(QStringLiteral("\t窗口\t")));
}

TEST_F(ScheduleCtl, TheServiceSaysOnceOnStandardErrorThatItsLogCannotBeWritten) {
  // A folder where the log file should be: no write gets through, whoever runs the test.
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("schedule-log.txt")));
  // Two runs due at start: a one-off a minute late (within the grace period) and a window open now.
  const QDateTime now = QDateTime::currentDateTime();
  const QString minuteAgo = now.addSecs(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  // Two entries make two runs, and so two failed log writes. With a single run, a complaint made
  // at each failure would look the same as one made once.
  ASSERT_EQ(ctl({"schedule", "add", "--name", "字幕", "--kind", "captions-on", "--start", minuteAgo}).exitCode, 0);
  ASSERT_EQ(ctl({"schedule", "add", "--name", "窗口", "--kind", "scroll-replace", "--text", "hi", "--start", minuteAgo,
                 "--end",
                 "+" + QString::number(now.addSecs(-60).date().daysTo(now.addSecs(3600).date())) + " " +
                     now.addSecs(3600).toString(QStringLiteral("HH:mm"))})
                .exitCode,
            0);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CAPTION_LOCK_DIR"), dir.path());
  QProcess service;
  service.setProcessEnvironment(env);
  service.start(QStringLiteral(CAPTIONCTL_PATH), {"--program-dir", dir.path(), "--port", "sim:2", "schedule", "run"});
  ASSERT_TRUE(service.waitForStarted(10000));
  QString out;
  // Waits for both runs to be printed; stopping after the first would leave the count of one
  // message below without meaning.
  for (int i = 0; i < 50 && !(out.contains(QStringLiteral("\t窗口\t")) && out.contains(QStringLiteral("\t字幕\t"))); ++i) {
    service.waitForReadyRead(200);
    out += QString::fromUtf8(service.readAllStandardOutput());
  }
  ::kill(pid_t(service.processId()), SIGTERM);
  ASSERT_TRUE(service.waitForFinished(10000));
  EXPECT_EQ(service.exitCode(), 0);
  // The runs went on and were printed; the log's failure was said once, on standard error.
  EXPECT_TRUE(out.contains(QStringLiteral("\t窗口\t")) && out.contains(QStringLiteral("\t字幕\t"))) << out.toStdString();
  const QString err = QString::fromUtf8(service.readAllStandardError());
  // Ends at the opening bracket, because the reason that follows is not pinned down by this test.
  const QString head = QStringLiteral("运行记录写不进去：") + dir.filePath(QStringLiteral("schedule-log.txt")) + QStringLiteral("（");
  EXPECT_EQ(err.count(QStringLiteral("运行记录写不进去：")), 1) << err.toStdString();
  EXPECT_TRUE(err.contains(head)) << err.toStdString();
}

// A stop during a long presence check (200 addresses, 197 of them silent: about 70 s of
// asking) ends it at the next address: the service exits at once with 0 and logs how far the
// check got.
TEST_F(ScheduleCtl, SigtermStopsALongPresenceCheckAtTheNextAddressAndLogsIt) {
  QStringList addresses;
  for (int a = 1; a <= 200; ++a) addresses.append(QString::number(a));
  const QString minuteAgo = QDateTime::currentDateTime().addSecs(-60).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
  ASSERT_EQ(ctl({"schedule", "add", "--name", "巡检", "--kind", "presence-check", "--addresses", addresses.join(','),
                 "--start", minuteAgo})
                .exitCode,
            0);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("CAPTION_LOCK_DIR"), dir.path());
  QProcess service;
  service.setProcessEnvironment(env);
  service.start(QStringLiteral(CAPTIONCTL_PATH), {"--program-dir", dir.path(), "--port", "sim:1,2,3", "schedule", "run"});
  ASSERT_TRUE(service.waitForStarted(10000));
  ASSERT_TRUE(service.waitForReadyRead(10000));
  // Some addresses into the check (each silent one takes about 350 ms).
  service.waitForFinished(3000);
  // The wait above serves as a pause. It returns early if the service ends, and then this stops
  // the test before a signal goes to a process that is gone.
  ASSERT_EQ(service.state(), QProcess::Running);
  QElapsedTimer stopping;
  stopping.start();
  ::kill(pid_t(service.processId()), SIGTERM);
  ASSERT_TRUE(service.waitForFinished(10000));
  const qint64 stoppedMs = stopping.elapsed();
  EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(service.exitCode(), 0);
  // An address costs about 350 ms, so 2 s leaves room for the one in progress and the exit, but
  // not for the remaining minute of asking.
  EXPECT_LT(stoppedMs, 2000) << "a service manager waits a bounded time before it kills";
  QFile log(dir.filePath(QStringLiteral("schedule-log.txt")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString logged = QString::fromUtf8(log.readAll());
  // The group captures how many addresses were done; [^\t]* passes over the device column whatever
  // it says, yet cannot run on into another field.
  static const QRegularExpression record(QStringLiteral("\t巡检\t[^\t]*\t已中止：已检查 (\\d+)/200 个地址"));
  const QRegularExpressionMatch m = record.match(logged);
  ASSERT_TRUE(m.hasMatch()) << logged.toStdString();
  const int checked = m.captured(1).toInt();
  // In 3 s about 8 silent addresses fit (3000 / 350) besides the three that answer, so 3 is a
  // loose lower bound; staying below 200 shows that the check was cut short.
  EXPECT_GE(checked, 3);
  EXPECT_LT(checked, 200);
}

}  // namespace
}  // namespace caption::testing

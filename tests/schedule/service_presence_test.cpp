// The service's presence comparison over its restarts and the window's "立即运行": a check is
// compared with the entry's last check in the run log, whoever made it; and a run log that
// cannot be written is reported once per failure while the schedule runs on.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include "link/clock.h"
#include "recording_executor.h"
#include "schedule/presence.h"
#include "schedule/service.h"
#include "schedule_builders.h"

namespace caption::schedule {
namespace {

using namespace testing;

// The silent addresses of each check, by the local hour it runs at.
using Answers = QMap<int, QList<int>>;

class ServicePresence : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  VirtualClock clock;
  qint64 base = 0;
  Answers answers;
  RecordingExecutor executor{[this] { return wallMs() / 1000; }};
  std::vector<std::string> results;  // "HH:mm result" of every record, in order
  Entry check = make("巡检", Priority::Window, "2026-12-15 08:00", "", "FREQ=HOURLY", ContentKind::PresenceCheck);

  ServicePresence() {
    check.content.addresses = {1, 2, 3, 4, 5};
    executor.answer = [this](const Content&, const Target&) {
      const int hour = std::stoi(local(wallMs() / 1000).substr(11, 2));
      return RunResult{true, {}, answers.value(hour), 0};
    };
  }

  qint64 wallMs() { return base + clock.nowMs(); }
  QString logPath() { return dir.filePath(QString::fromLatin1(kRunLogFileName)); }

  // One service, from `from` until `until`; `during` is called at every wake with the wall time.
  void serve(RunLog& log, const char* from, const char* until, const std::function<void(qint64)>& during = {}) {
    base = at(from) * 1000 - clock.nowMs();
    const qint64 stopMs = at(until) * 1000;
    ScheduleService service({check}, executor, clock, [this] { return wallMs(); }, log);
    service.onRecord = [this](const RunRecord& r) {
      if (r.entry != QString::fromUtf8(kServiceRecordName))
        results.push_back(local(r.time).substr(11) + " " + r.result.toStdString());
    };
    service.run([&] {
      if (during) during(wallMs());
      return wallMs() >= stopMs;
    });
  }

  // What the window's "立即运行" of the entry writes after its check.
  void runNowRecord(const char* time, const QList<int>& silent) {
    RunLog log(logPath());
    ASSERT_TRUE(log.append({at(time), check.name, targetDisplay(check.target), QStringLiteral("立即运行：已发送"), silent}));
  }
};

struct HistoryRow {
  const char* name;
  bool restart;                   // the service is stopped at 08:30 and started anew
  QList<int> at8;                 // silent at the service's 08:00 check
  std::optional<QList<int>> runNow;  // a "立即运行" check at 08:40, with its silent addresses
  QList<int> at9;                 // silent at the service's 09:00 check
  std::vector<std::string> changes;  // the records of the 09:00 check after its own
};

TEST_F(ServicePresence, ACheckIsComparedWithTheEntrysLastCheckInTheLog) {
  const HistoryRow rows[] = {
      {"unchanged over a restart", true, {2, 4}, {}, {2, 4}, {}},
      {"changed over a restart", true, {2}, {}, {3}, {"09:00 !! 停止应答: 3", "09:00 !! 恢复应答: 2"}},
      {"run-now between, nothing changed since", true, {2}, QList<int>{2, 5}, {2, 5}, {}},
      {"run-now between, a change since", true, {}, QList<int>{4}, {}, {"09:00 !! 恢复应答: 4"}},
      {"run-now while the service runs", false, {2}, QList<int>{2, 5}, {2, 5}, {}},
      {"run-now while it runs, a change since", false, {1}, QList<int>{}, {1, 3}, {"09:00 !! 停止应答: 1,3"}},
      {"no restart, nothing between", false, {2}, {}, {3}, {"09:00 !! 停止应答: 3", "09:00 !! 恢复应答: 2"}},
  };
  for (const HistoryRow& row : rows) {
    SCOPED_TRACE(row.name);
    QFile::remove(logPath());
    results.clear();
    answers = {{8, row.at8}, {9, row.at9}};
    RunLog log(logPath());
    bool runNowDone = false;
    const auto runNowAt840 = [&](qint64 wall) {
      if (!row.runNow || runNowDone || wall < at("2026-12-15 08:40") * 1000) return;
      runNowDone = true;
      runNowRecord("2026-12-15 08:40", *row.runNow);
    };
    executor.runs.clear();
    if (row.restart) {
      serve(log, "2026-12-15 07:59", "2026-12-15 08:30");
      if (row.runNow) runNowRecord("2026-12-15 08:40", *row.runNow);
      serve(log, "2026-12-15 08:59", "2026-12-15 09:01");
    } else {
      serve(log, "2026-12-15 07:59", "2026-12-15 09:01", runNowAt840);
    }
    std::vector<std::string> expected;
    // The first check of all has nothing before it: no address stopped answering.
    expected.push_back("08:00 已发送");
    expected.push_back("09:00 已发送");
    expected.insert(expected.end(), row.changes.begin(), row.changes.end());
    EXPECT_EQ(results, expected);
  }
}

// The log's folder is a regular file (so that no write gets through, whoever runs the test) until
// 09:30, a folder from then, and a file again from 10:30.
TEST_F(ServicePresence, AnUnwritableLogIsReportedOncePerFailureAndTheScheduleRunsOn) {
  const QString folder = dir.filePath(QStringLiteral("blocked"));
  const auto blockWith = [&](bool file) {
    QDir(folder).removeRecursively();
    QFile::remove(folder);
    if (!file) return QDir().mkdir(folder);
    QFile f(folder);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
  };
  ASSERT_TRUE(blockWith(true));
  RunLog log(folder + QStringLiteral("/schedule-log.txt"));
  answers = {{8, {2}}, {9, {2}}, {10, {2}}, {11, {3}}, {12, {3}}};
  std::vector<std::string> reportedAt;
  QStringList texts;
  base = at("2026-12-15 07:59") * 1000;
  ScheduleService service({check}, executor, clock, [this] { return wallMs(); }, log);
  service.onRecord = [this](const RunRecord& r) {
    if (r.entry != QString::fromUtf8(kServiceRecordName))
      results.push_back(local(r.time).substr(11) + " " + r.result.toStdString());
  };
  service.onLogProblem = [&](const QString& text) {
    reportedAt.push_back(local(wallMs() / 1000).substr(11));
    texts << text;
  };
  int stage = 0;
  service.run([&] {
    if (stage == 0 && wallMs() >= at("2026-12-15 09:30") * 1000) stage += blockWith(false) ? 1 : 10;
    if (stage == 1 && wallMs() >= at("2026-12-15 10:30") * 1000) stage += blockWith(true) ? 1 : 10;
    return wallMs() >= at("2026-12-15 12:01") * 1000;
  });
  ASSERT_EQ(stage, 2);

  EXPECT_EQ(executor.runs.size(), 5u);  // every hourly check ran, whatever the log did
  // The service's own start record is the first that cannot be written.
  EXPECT_EQ(reportedAt, (std::vector<std::string>{"07:59", "11:00"}));
  const QString head = QStringLiteral("运行记录写不进去：") + QDir::toNativeSeparators(log.path()) + QStringLiteral("（");
  for (const QString& text : texts) {
    EXPECT_TRUE(text.startsWith(head) && text.endsWith(QStringLiteral("）")) && text.size() > head.size() + 1)
        << text.toStdString();
  }
  // Checks whose records were lost are still compared with: 09:00 and 12:00 change nothing.
  EXPECT_EQ(results, (std::vector<std::string>{"08:00 已发送", "09:00 已发送", "10:00 已发送",
                                               "11:00 已发送", "11:00 !! 停止应答: 3", "11:00 !! 恢复应答: 2",
                                               "12:00 已发送"}));
}

// The log is read from its end in blocks: wherever the last check falls against the blocks (cut
// in two, at the start of the file, far back), it is found, and not the older one before it.
TEST(PresenceLookup, TheLastCheckIsFoundWhereverItFallsInALongLog) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("log.txt"));
  const QByteArray older = (RunLog::lineOf({at("2026-12-15 08:00"), QStringLiteral("巡检"), QStringLiteral("全部设备"),
                                            QStringLiteral("已发送"), {1}}) + QLatin1Char('\n')).toUtf8();
  const QByteArray newer = (RunLog::lineOf({at("2026-12-15 09:00"), QStringLiteral("巡检"), QStringLiteral("全部设备"),
                                            QStringLiteral("立即运行：已发送"), {2, 3}}) + QLatin1Char('\n')).toUtf8();
  const QByteArray otherHead = RunLog::lineOf({at("2026-12-15 09:01"), QStringLiteral("滚动"), QStringLiteral("全部设备"),
                                               QStringLiteral("已发送"), {}}).toUtf8() + "\t";
  std::vector<qsizetype> after = {0, 1, 200 * 1024};  // bytes of other lines after the last check
  for (qsizetype n = 64 * 1024 - 2 * newer.size(); n <= 64 * 1024 + newer.size(); n += 7) after.push_back(n);
  for (const qsizetype n : after) {
    SCOPED_TRACE("bytes after the check: " + std::to_string(n));
    QByteArray others;
    while (others.size() < n) {
      QByteArray line = otherHead + QByteArray(std::min<qsizetype>(900, n - others.size()), 'x');
      others += line.left(std::max<qsizetype>(1, n - others.size() - 1)) + "\n";
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(f.write(older + newer + others) > 0);
    f.close();
    EXPECT_EQ(lastPresenceSilent(path, QStringLiteral("巡检")), (QSet<int>{2, 3}));
    EXPECT_EQ(lastPresenceSilent(path, QStringLiteral("别的")), std::nullopt);
  }
}

TEST(RunLogFile, AnAppendThatCannotWriteSaysWhy) {
  QTemporaryDir dir;
  const QString asFolder = dir.filePath(QStringLiteral("log-is-a-folder"));
  ASSERT_TRUE(QDir().mkdir(asFolder));
  RunLog log(asFolder);
  EXPECT_FALSE(log.append({1765000000, QStringLiteral("e"), QStringLiteral("全部设备"), QStringLiteral("已发送"), {}}));
  EXPECT_FALSE(log.errorString().isEmpty());
  RunLog good(dir.filePath(QStringLiteral("log.txt")));
  EXPECT_TRUE(good.append({1765000000, QStringLiteral("e"), QStringLiteral("全部设备"), QStringLiteral("已发送"), {}}));
  EXPECT_TRUE(good.errorString().isEmpty());
}

}  // namespace
}  // namespace caption::schedule

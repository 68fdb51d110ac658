// The schedule panel on a program directory of its own: the table and next runs from a file,
// changes written back through the file, a damaged file left alone, the seven-day timeline,
// and "立即运行" through an injected executor into the run log.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <deque>

#include "app/schedule/schedule_panel.h"
#include "app/schedule/schedule_timeline.h"
#include "schedule/run_log.h"

namespace caption::app {
namespace {

using namespace schedule;

// Runs SchedulePanel on a temporary program folder with a clock, an operator and an executor
// supplied by the fixture, so no device and no waiting are involved. A test writes this schedule
// with putSchedule(), builds the panel with open(), acts through its methods or its table, and
// then compares the file, the tables, the boxes and the executor's calls. The order of the entries
// matters, since rows and timeline blocks refer to them by index, and the number of lines matters
// to the test that expects a line number.
const char* const kFixture =
    "[entry]\n"
    "name = 早餐\n"
    "start = 2026-12-14 07:30\n"
    "end = 09:30\n"
    "rrule = FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR\n"
    "kind = scroll-replace\n"
    "text = 早餐 7:30-9:30\n"
    "\n"
    "[entry]\n"
    "name = 节日问候\n"
    "priority = interrupt\n"
    "start = 2026-12-16 08:00\n"
    "end = 08:30\n"
    "kind = static-text\n"
    "text = 节日快乐\n"
    "target = address 3\n"
    "retries = 1\n"
    "\n"
    "[entry]\n"
    "name = 例会\n"
    "enabled = no\n"
    "start = 2026-12-14 10:00\n"
    "rrule = FREQ=WEEKLY;INTERVAL=2;BYDAY=MO\n"
    "kind = captions-on\n"
    "target = queue 1,2\n";

// Gives a day of December 2026 in the computer's own zone, in seconds since the epoch: local(14,
// 7, 30) is 07:30 on Monday the 14th. The tests build their times with it, so they do not depend
// on the zone of the machine.
qint64 local(int day, int hour, int minute = 0) {
  return QDateTime(QDate(2026, 12, day), QTime(hour, minute)).toSecsSinceEpoch();
}

struct RecordingOperator final : Operator {
  QList<Message> shown;
  // Answers for yes/no questions, taken from the front in the order they are asked.
  std::deque<Answer> answers;
  Answer ask(const Message& m) override {
    shown << m;
    // Other boxes get Ok without using up an answer, so a warning in between cannot take the one
    // meant for a question. A question with nothing queued gets Ok as well, which is neither Yes
    // nor No.
    if (m.buttons != Buttons::YesNo || answers.empty()) return Answer::Ok;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
  }
  void showNotice(const QString&) override {}
  void hideNotice() override {}
  void beep() override {}
};

// Stands in for the line to the devices. It keeps the arguments of every run and hands out the
// queued results from the front. With the queue empty a run succeeds and no address is silent, so
// a test queues results only where failures, silent addresses or retries matter.
struct FakeExecutor final : Executor {
  struct Call {
    Content content;
    Target target;
    bool verify;
  };
  QList<Call> calls;
  std::deque<RunResult> results;
  RunResult run(const Content& c, const Target& t, bool verify) override {
    calls << Call{c, t, verify};
    if (results.empty()) return RunResult{true, {}, {}, 0};
    const RunResult r = results.front();
    results.pop_front();
    return r;
  }
};

struct SchedulePanelTest : ::testing::Test {
  QTemporaryDir dir;
  RecordingOperator op;
  FakeExecutor executor;
  // Monday at 06:00, before the first start in the schedule. The panel's clock reads this member
  // at every call, so a test moves the time by assigning to it.
  qint64 now = local(14, 6);
  // Declared last and so destroyed first. The panel was given op, executor and a clock that reads
  // this fixture, and those must outlive it.
  std::unique_ptr<SchedulePanel> panel;

  QString schedulePath() const { return QDir(dir.path()).filePath(QStringLiteral("savefiles/SCHEDULE.TXT")); }
  // Replaces the whole file, so a second call while the panel is open acts as an edit from
  // outside. The file is closed when the function returns, before anything reads it.
  void putSchedule(const QByteArray& bytes) {
    QDir(dir.path()).mkpath(QStringLiteral("savefiles"));
    QFile f(schedulePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  QByteArray scheduleBytes() const {
    QFile f(schedulePath());
    // A file that cannot be opened gives a marker instead of empty bytes, so it is not mistaken
    // for an empty schedule.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // Loads the file afresh, so the result shows what was really written and not what the panel
  // holds in memory.
  QList<Entry> onDisk() const { return ScheduleFile(dir.path()).load().entries; }
  // Can be called again in the same test: the new panel reads the files as they are then and takes
  // the place of the old one.
  void open() {
    panel = std::make_unique<SchedulePanel>(dir.path(), op, executor, [this] { return now; });
  }
  QString cell(int row, int column) const {
    // A cell without an item gives a marker, so a comparison fails with a readable text instead of
    // using a null pointer.
    const QTableWidgetItem* item = panel->entryTable()->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
  }
  QString logCell(int row, int column) const {
    const QTableWidgetItem* item = panel->logTable()->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
  }
};

TEST_F(SchedulePanelTest, TableShowsTheEntriesOfTheFile) {
  putSchedule(kFixture);
  open();
  QTableWidget* t = panel->entryTable();
  ASSERT_EQ(t->rowCount(), 3);
  // The columns are, from 0: name, enabled box, kind, target, time with recurrence, and next run.
  EXPECT_EQ(cell(0, 0), QStringLiteral("早餐"));
  EXPECT_EQ(cell(1, 0), QStringLiteral("节日问候"));
  EXPECT_EQ(cell(2, 0), QStringLiteral("例会"));
  EXPECT_EQ(t->item(0, 1)->checkState(), Qt::Checked);
  EXPECT_EQ(t->item(2, 1)->checkState(), Qt::Unchecked);
  EXPECT_EQ(cell(0, 2), QStringLiteral("滚动字幕(替换)"));
  EXPECT_EQ(cell(1, 3), QStringLiteral("地址 3"));
  EXPECT_EQ(cell(2, 3), QStringLiteral("队列 1,2"));
  // Only parts of this cell are checked, so the words around the window and the weekdays may
  // change.
  EXPECT_TRUE(cell(0, 4).contains(QStringLiteral("07:30–09:30"))) << cell(0, 4).toStdString();
  EXPECT_TRUE(cell(0, 4).contains(QStringLiteral("每周一二三四五"))) << cell(0, 4).toStdString();
  // The rule would give this entry a run on the 14th at 10:00, but a disabled entry shows that it
  // is off instead of a date.
  EXPECT_EQ(cell(2, 5), QStringLiteral("已停用"));
  EXPECT_FALSE(panel->problemLabel()->isVisibleTo(panel.get()));
}

// A start that falls exactly on the present moment still counts as the next run. Half an hour
// later, at 08:00, the window is still open but its start has passed, so Tuesday is shown. The
// greeting happens once, so after the 16th it has no next run and shows a dash.
TEST_F(SchedulePanelTest, NextRunFollowsTheTimeNow) {
  putSchedule(kFixture);
  struct Row {
    qint64 now;
    QString breakfast;
    QString greeting;
  };
  const QList<Row> rows = {
      {local(14, 6), QStringLiteral("2026-12-14 07:30"), QStringLiteral("2026-12-16 08:00")},
      {local(14, 7, 30), QStringLiteral("2026-12-14 07:30"), QStringLiteral("2026-12-16 08:00")},
      {local(14, 8), QStringLiteral("2026-12-15 07:30"), QStringLiteral("2026-12-16 08:00")},
      {local(18, 10), QStringLiteral("2026-12-21 07:30"), QStringLiteral("—")},  // Friday: next Monday
  };
  for (const Row& r : rows) {
    now = r.now;
    // A new panel is built for each row, so its table is worked out with that row's time.
    open();
    EXPECT_EQ(cell(0, 5), r.breakfast) << QDateTime::fromSecsSinceEpoch(r.now).toString().toStdString();
    EXPECT_EQ(cell(1, 5), r.greeting) << QDateTime::fromSecsSinceEpoch(r.now).toString().toStdString();
  }
}

TEST_F(SchedulePanelTest, AddEditRemoveAndEnableGoThroughTheFile) {
  putSchedule(kFixture);
  open();
  // Sets many fields at once, including an unsorted queue and an exclusion, so the exact
  // comparison below also tests how the file writes and reads them.
  Entry added;
  added.name = QStringLiteral("探视时间");
  added.startDate = QDate(2026, 12, 15);
  added.startTime = QTime(15, 0);
  added.end = WindowEnd{0, QTime(17, 0)};
  added.rrule = QStringLiteral("FREQ=DAILY;UNTIL=20270131");
  added.exdates = {ExcludedDate{QDate(2026, 12, 25), std::nullopt}};
  added.content.kind = ContentKind::QrCode;
  added.content.text = QStringLiteral("扫码预约");
  added.content.qrData = QStringLiteral("https://example.org/visit");
  added.target = Target{TargetKind::Queue, 0, {4, 2, 9}};
  added.retries = 2;
  // Takes the place of the entry dialog. It receives the entry to start from and returns the
  // edited one, or nothing when the operator cancels.
  panel->editor = [&](const Entry&) { return std::optional<Entry>(added); };
  ASSERT_TRUE(panel->addEntry());
  QList<Entry> disk = onDisk();
  ASSERT_EQ(disk.size(), 4);
  // A new entry goes to the end of the file, so the indexes of the three older ones stay valid.
  EXPECT_EQ(disk[3], added);
  EXPECT_EQ(panel->entryTable()->rowCount(), 4);

  Entry changed = disk[1];
  changed.content.text = QStringLiteral("新年快乐");
  changed.target = Target{TargetKind::Address, 7, {}};
  panel->editor = [&](const Entry& given) {
    EXPECT_EQ(given.name, QStringLiteral("节日问候"));  // the dialog starts from the entry
    return std::optional<Entry>(changed);
  };
  ASSERT_TRUE(panel->editEntry(1));
  disk = onDisk();
  ASSERT_EQ(disk.size(), 4);
  EXPECT_EQ(disk[1], changed);

  panel->editor = [](const Entry&) { return std::optional<Entry>(); };  // cancelled
  const QByteArray before = scheduleBytes();
  EXPECT_FALSE(panel->editEntry(0));
  // Compares bytes and not entries, so a cancelled edit may not even rewrite the file in another
  // layout.
  EXPECT_EQ(scheduleBytes(), before);

  // Removing asks first. With No the method returns false and all four entries stay.
  op.answers = {Answer::No};
  EXPECT_FALSE(panel->removeEntry(0));
  EXPECT_EQ(onDisk().size(), 4);
  op.answers = {Answer::Yes};
  ASSERT_TRUE(panel->removeEntry(0));
  disk = onDisk();
  ASSERT_EQ(disk.size(), 3);
  // The entries after a removed one move up, so row 0 is now the greeting. The check box used next
  // belongs to it.
  EXPECT_EQ(disk[0].name, QStringLiteral("节日问候"));

  // The check box in the table switches the entry off in the file.
  panel->entryTable()->item(0, 1)->setCheckState(Qt::Unchecked);
  disk = onDisk();
  EXPECT_FALSE(disk[0].enabled);
  // After the removal the order is greeting, meeting, added entry. The meeting was already off, so
  // the added one shows that only the ticked row was changed.
  EXPECT_TRUE(disk[2].enabled);
  EXPECT_EQ(cell(0, 5), QStringLiteral("已停用"));
}

TEST_F(SchedulePanelTest, AnEntryWithAProblemIsNotWritten) {
  putSchedule(kFixture);
  open();
  Entry bad;
  bad.name = QStringLiteral("坏条目");
  bad.startDate = QDate(2026, 12, 15);
  bad.startTime = QTime(8, 0);
  bad.retries = 99;
  // Returns the entry as if the operator had confirmed it, so the panel has to check it itself
  // before it writes.
  panel->editor = [&](const Entry&) { return std::optional<Entry>(bad); };
  const QByteArray before = scheduleBytes();
  EXPECT_FALSE(panel->addEntry());
  EXPECT_EQ(scheduleBytes(), before);
  ASSERT_EQ(op.shown.size(), 1);
  EXPECT_EQ(op.shown[0].icon, Icon::Warning);
  EXPECT_EQ(panel->entryTable()->rowCount(), 3);
}

TEST_F(SchedulePanelTest, ADamagedFileIsShownAndNeverOverwritten) {
  // The unknown key stands on the third line, which is the number the panel must report.
  const QByteArray damaged = "[entry]\nname = 早餐\ncolour = red\nstart = 2026-12-14 07:30\n";
  putSchedule(damaged);
  open();
  ASSERT_TRUE(panel->problem().has_value());
  EXPECT_EQ(panel->problem()->line, 3);
  EXPECT_TRUE(panel->problemLabel()->isVisibleTo(panel.get()));
  EXPECT_TRUE(panel->problemLabel()->text().contains(QStringLiteral("第3行"))) << panel->problemLabel()->text().toStdString();
  EXPECT_FALSE(panel->runNowButton()->isEnabled());
  // Counts how often the editor opens. It must stay at 0: the panel refuses before the operator
  // types an entry that could not be saved.
  int edits = 0;
  panel->editor = [&](const Entry& e) {
    ++edits;
    return std::optional<Entry>(e);
  };
  EXPECT_FALSE(panel->addEntry());
  EXPECT_FALSE(panel->setEntryEnabled(0, false));
  EXPECT_EQ(edits, 0);
  // Neither attempt may change a byte, so the person who repairs the file finds everything still
  // there.
  EXPECT_EQ(scheduleBytes(), damaged);
}

TEST_F(SchedulePanelTest, AFileDamagedWhileOpenIsLeftAsItIs) {
  putSchedule(kFixture);
  open();
  const QByteArray damaged = QByteArray(kFixture) + "[entry]\nname = x\nstart = tomorrow\n";
  putSchedule(damaged);  // edited by hand meanwhile
  // The panel loaded a good schedule, so it can only notice the damage by reading the file again
  // before it writes.
  EXPECT_FALSE(panel->setEntryEnabled(0, false));
  EXPECT_EQ(scheduleBytes(), damaged);
  ASSERT_FALSE(op.shown.isEmpty());
  EXPECT_EQ(op.shown.last().icon, Icon::Warning);
  ASSERT_TRUE(panel->problem().has_value());  // read again: the panel now shows the damage
  EXPECT_EQ(panel->problem()->line, 28);
}

TEST_F(SchedulePanelTest, AChangeMadeElsewhereIsNotWrittenOver) {
  putSchedule(kFixture);
  open();
  const QByteArray elsewhere = QByteArray(kFixture) +
                               "\n[entry]\nname = 外加\nstart = 2026-12-15 09:00\nkind = captions-off\n";
  putSchedule(elsewhere);  // captionctl schedule add, say, while the panel is open
  // The file is valid this time, but it is no longer what the operator saw in the table. Writing
  // the panel's own list would lose the entry added elsewhere, so the change is refused.
  EXPECT_FALSE(panel->setEntryEnabled(0, false));
  EXPECT_EQ(scheduleBytes(), elsewhere);
  ASSERT_EQ(op.shown.size(), 1);
  ASSERT_EQ(panel->entryTable()->rowCount(), 4);  // shown again, with the new entry
  // The refusal loaded the file again, so the panel and the file now agree and the same call
  // succeeds without losing the new entry.
  ASSERT_TRUE(panel->setEntryEnabled(0, false));   // the next try works on what the file holds
  const QList<Entry> disk = onDisk();
  ASSERT_EQ(disk.size(), 4);
  EXPECT_FALSE(disk[0].enabled);
  EXPECT_EQ(disk[3].name, QStringLiteral("外加"));
}

TEST_F(SchedulePanelTest, TimelineOfTheFixtureWeek) {
  putSchedule(kFixture);
  open();
  const int breakfast = 0;
  const int greeting = 1;
  // A block holds the day index, start, end, entry index and priority. On Wednesday the interrupt
  // from 08:00 to 08:30 cuts the breakfast window from 07:30 to 09:30 into 07:30-08:00 and
  // 08:30-09:30. Four undisturbed days with one block each and three blocks on Wednesday make
  // seven.
  const QList<TimelineBlock> expected = {
      {0, local(14, 7, 30), local(14, 9, 30), breakfast, Priority::Window},
      {1, local(15, 7, 30), local(15, 9, 30), breakfast, Priority::Window},
      {2, local(16, 7, 30), local(16, 8), breakfast, Priority::Window},
      {2, local(16, 8), local(16, 8, 30), greeting, Priority::Interrupt},
      {2, local(16, 8, 30), local(16, 9, 30), breakfast, Priority::Window},
      {3, local(17, 7, 30), local(17, 9, 30), breakfast, Priority::Window},
      {4, local(18, 7, 30), local(18, 9, 30), breakfast, Priority::Window},
  };
  const TimelineDays& days = panel->timeline()->days();
  // Seven days need eight starts, because the last one, midnight of the 21st, closes the seventh
  // day.
  ASSERT_EQ(days.dayStarts.size(), 8);
  EXPECT_EQ(days.dayStarts.first(), local(14, 0));
  EXPECT_EQ(days.dayStarts.last(), local(21, 0));
  EXPECT_EQ(days.blocks, expected);
  EXPECT_TRUE(days.marks.isEmpty());  // the only action is switched off
}

TEST(ScheduleTimeline, AnOvernightWindowIsCutAtMidnightAndSendsAreMarks) {
  Entry night;
  night.name = QStringLiteral("夜间");
  night.startDate = QDate(2026, 12, 14);
  night.startTime = QTime(22, 0);
  night.end = WindowEnd{1, QTime(6, 0)};
  night.rrule = QStringLiteral("FREQ=DAILY;COUNT=2");
  night.content.text = QStringLiteral("夜间请保持安静");
  Entry on;
  on.name = QStringLiteral("开字幕");
  on.startDate = QDate(2026, 12, 15);
  on.startTime = QTime(12, 0);
  on.content.kind = ContentKind::CaptionsOn;
  // The day starts begin at midnight of the day that holds the given time, so noon on the 14th
  // with a count of 3 covers the 14th to the 16th. Blocks and marks refer to the entries by their
  // place in this list: 0 is the night, 1 the action.
  const TimelineDays days = timelineOf({night, on}, localDayStarts(local(14, 12), 3));
  // Two nights become four blocks. Each window from 22:00 to 06:00 gives one part up to midnight
  // and one from midnight on, and the second part belongs to the next day's row.
  const QList<TimelineBlock> expected = {
      {0, local(14, 22), local(15, 0), 0, Priority::Window},
      {1, local(15, 0), local(15, 6), 0, Priority::Window},
      {1, local(15, 22), local(16, 0), 0, Priority::Window},
      {2, local(16, 0), local(16, 6), 0, Priority::Window},
  };
  EXPECT_EQ(days.blocks, expected);
  // An entry without an end has no length to draw. It becomes a mark with day index 1, its time
  // and entry index 1.
  EXPECT_EQ(days.marks, (QList<TimelineMark>{{1, local(15, 12), 1}}));
}

TEST_F(SchedulePanelTest, RunNowSendsTheEntryAndLogsTheResult) {
  putSchedule(kFixture);
  open();
  // The first run reports address 3 as silent, the second reports none. The entry allows one
  // retry, so both results are used.
  executor.results = {RunResult{true, {}, {3}, 0}, RunResult{true, {}, {}, 0}};
  ASSERT_TRUE(panel->runNow(1));
  ASSERT_EQ(executor.calls.size(), 2);  // the send, and one retry to the silent address
  EXPECT_EQ(executor.calls[0].content.kind, ContentKind::StaticText);
  EXPECT_EQ(executor.calls[0].content.text, QStringLiteral("节日快乐"));
  EXPECT_EQ(executor.calls[0].target, (Target{TargetKind::Address, 3, {}}));
  // The schedule does not mention verification for this entry, so this is the default reaching the
  // executor.
  EXPECT_TRUE(executor.calls[0].verify);
  // A retry goes only to the silent addresses and is sent as a queue, even though the first send
  // was aimed at a single address.
  EXPECT_EQ(executor.calls[1].target, (Target{TargetKind::Queue, 0, {3}}));

  ASSERT_EQ(panel->logTable()->rowCount(), 2);
  // Newest first: the retry, then the send with the address that did not answer.
  EXPECT_EQ(logCell(0, 1), QStringLiteral("节日问候"));
  EXPECT_EQ(logCell(0, 2), QStringLiteral("队列 3"));
  EXPECT_EQ(logCell(0, 3), QStringLiteral("第1次重试：立即运行：已发送"));
  EXPECT_EQ(logCell(1, 2), QStringLiteral("地址 3"));
  EXPECT_EQ(logCell(1, 3), QStringLiteral("立即运行：已发送"));
  EXPECT_EQ(logCell(1, 4), QStringLiteral("3"));
  // The time in the log comes from the panel's injected clock, so it can be predicted here.
  EXPECT_TRUE(logCell(1, 0).startsWith(QDateTime::fromSecsSinceEpoch(now).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
  QFile log(QDir(dir.path()).filePath(QString::fromLatin1(kRunLogFileName)));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The file holds one line for each send, so the table did not merely show records kept in
  // memory.
  EXPECT_EQ(log.readAll().count('\n'), 2);
}

TEST_F(SchedulePanelTest, RunNowReportsAFailureAndWaitsForABusyLine) {
  putSchedule(kFixture);
  open();
  bool busy = true;
  // Asked before a run starts. While it says the line is in use the run is refused with one box,
  // nothing reaches the executor and nothing is logged.
  panel->lineBusy = [&] { return busy; };
  EXPECT_FALSE(panel->runNow(0));
  EXPECT_TRUE(executor.calls.isEmpty());
  ASSERT_EQ(op.shown.size(), 1);
  EXPECT_EQ(panel->logTable()->rowCount(), 0);

  busy = false;
  // A failed result with its reason. The reason ends up in the log text after the words for "not
  // sent".
  executor.results = {RunResult{false, QStringLiteral("端口未打开"), {}, 0}};
  ASSERT_TRUE(panel->runNow(0));
  ASSERT_EQ(executor.calls.size(), 1);  // nothing sent: no retry
  // The breakfast entry names no target, which means all devices.
  EXPECT_EQ(executor.calls[0].target.kind, TargetKind::All);
  ASSERT_EQ(panel->logTable()->rowCount(), 1);
  EXPECT_EQ(logCell(0, 3), QStringLiteral("立即运行：未发送：端口未打开"));
}

// A log that takes no line (a folder in its place, which stops root too) does not pass
// silently: the run still goes out, with its retry, and one box says the log was not written.
TEST_F(SchedulePanelTest, RunNowSaysWhenTheRunLogCannotBeWritten) {
  putSchedule(kFixture);
  ASSERT_TRUE(QDir(dir.path()).mkdir(QString::fromLatin1(kRunLogFileName)));
  open();
  executor.results = {RunResult{true, {}, {3}, 0}, RunResult{true, {}, {}, 0}};
  ASSERT_TRUE(panel->runNow(1));
  EXPECT_EQ(executor.calls.size(), 2);  // the send and its retry of address 3
  ASSERT_EQ(op.shown.size(), 1);
  EXPECT_EQ(op.shown[0].icon, Icon::Warning);
  const QString head = QStringLiteral("运行记录写不进去：") +
                       QDir::toNativeSeparators(QDir(dir.path()).filePath(QString::fromLatin1(kRunLogFileName))) +
                       QStringLiteral("（");
  // The system's own reason stands between the brackets and differs between machines, so only its
  // presence is checked. Longer than the head plus one means at least one character besides the
  // closing bracket.
  EXPECT_TRUE(op.shown[0].text.startsWith(head) && op.shown[0].text.endsWith(QStringLiteral("）")) &&
              op.shown[0].text.size() > head.size() + 1)
      << op.shown[0].text.toStdString();
  // The table shows what the log holds, so a run that could not be logged does not appear in it.
  EXPECT_EQ(panel->logTable()->rowCount(), 0);
}

TEST_F(SchedulePanelTest, LogViewShowsTheServiceLinesAndMarksPresenceChanges) {
  // The records are appended before open(), through the log's own class, as if the service had
  // written them while no panel was running.
  RunLog log(QDir(dir.path()).filePath(QString::fromLatin1(kRunLogFileName)));
  ASSERT_TRUE(log.append({local(14, 7, 30), QStringLiteral("早餐"), QStringLiteral("全部设备"), QStringLiteral("已发送"), {}}));
  ASSERT_TRUE(log.append({local(14, 8), QStringLiteral("巡检"), QStringLiteral("队列 1,5"), QStringLiteral("!! 停止应答: 5"), {}}));
  ASSERT_TRUE(log.append({local(14, 9), QStringLiteral("早餐"), QStringLiteral("队列 2,4"), QStringLiteral("已发送"), {2, 4}}));
  open();
  // The table puts the newest record first, so row 0 is the 09:00 line appended last and row 2 the
  // one from 07:30.
  ASSERT_EQ(panel->logTable()->rowCount(), 3);
  EXPECT_EQ(logCell(0, 4), QStringLiteral("2,4"));
  EXPECT_EQ(logCell(1, 3), QStringLiteral("!! 停止应答: 5"));
  // Only the presence change stands out in bold. The ordinary line with silent addresses in row 0
  // does not.
  EXPECT_TRUE(panel->logTable()->item(1, 3)->font().bold());
  EXPECT_FALSE(panel->logTable()->item(0, 3)->font().bold());
  EXPECT_EQ(logCell(2, 1), QStringLiteral("早餐"));
}

// "立即运行" of a presence check compares with the entry's last check in the run log (by the
// service or by an earlier "立即运行"), and logs the changes with the service's texts.
TEST_F(SchedulePanelTest, RunNowOfAPresenceCheckLogsTheChangesSinceTheLastCheckInTheLog) {
  putSchedule(
      "[entry]\nname = 巡检\nstart = 2026-12-14 12:00\nkind = presence-check\naddresses = 1,2,5\n"
      "target = queue 1,2,5\n");
  const QString logPath = QDir(dir.path()).filePath(QString::fromLatin1(kRunLogFileName));
  using Lines = QList<RunRecord>;
  // Builds a record from the day before, by default for this test's own entry. All of them carry
  // the same time, so their order in the file alone decides which check was the last.
  auto check = [](const char* result, QList<int> silent, const char* entry = "巡检") {
    return RunRecord{local(13, 12), QString::fromUtf8(entry), QStringLiteral("队列 1,2,5"), QString::fromUtf8(result), silent};
  };
  struct Row {
    const char* what;
    Lines history;
    Lines older;  // the rotated part of the log
    RunResult result;
    QStringList changes;
  };
  // The changes are the difference between two lists of silent addresses, those that stopped
  // first. With {2} before and {5} now, 5 has stopped and 2 is back. With the checks {} and then
  // {1, 2} before and {1} now, only 2 is back. Comparing with the first of them would wrongly
  // report that 1 had stopped.
  const QList<Row> rows = {
      // Never checked: 5 never answered, it did not stop (its own record says it does not answer).
      {"no check before: nothing stopped", {}, {}, {true, {}, {5}, 0}, {}},
      {"the service's check before", {check("已发送", {5})}, {}, {true, {}, {}, 0}, {"!! 恢复应答: 5"}},
      {"an earlier run-now", {check("立即运行：已发送", {2})}, {}, {true, {}, {5}, 0}, {"!! 停止应答: 5", "!! 恢复应答: 2"}},
      {"nothing changed", {check("已发送", {5})}, {}, {true, {}, {5}, 0}, {}},
      {"the last check counts, not an earlier one", {check("已发送", {}), check("已发送", {1, 2})}, {}, {true, {}, {1}, 0},
       {"!! 恢复应答: 2"}},
      {"another entry's check is not this one's", {check("已发送", {}), check("已发送", {5}, "大堂巡检")}, {},
       {true, {}, {5}, 0}, {"!! 停止应答: 5"}},
      {"only another entry's check: nothing to compare with", {check("已发送", {}, "大堂巡检")}, {}, {true, {}, {5}, 0},
       {}},
      {"a failed run and a change record are no checks",
       {check("已发送", {1}), check("通信错误 3", {}), check("!! 停止应答: 1", {})}, {}, {true, {}, {1}, 0}, {}},
      {"the check before is in the rotated part", {check("已发送", {}, "大堂")}, {check("已发送", {2})}, {true, {}, {}, 0},
       {"!! 恢复应答: 2"}},
      {"a run that did not reach the line compares nothing", {check("已发送", {})}, {}, {true, {}, {1, 2, 5}, 3}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Both parts of the log are removed, or a row would find the checks of the row before and
    // compare with them.
    QFile::remove(logPath);
    QFile::remove(logPath + QStringLiteral(".1"));
    RunLog older(logPath + QStringLiteral(".1"));
    for (const RunRecord& r : row.older) ASSERT_TRUE(older.append(r));
    RunLog log(logPath);
    for (const RunRecord& r : row.history) ASSERT_TRUE(log.append(r));
    // The executor is shared by all rows, so the calls of the row before are dropped ahead of the
    // count below.
    executor.calls.clear();
    executor.results = {row.result};
    // Opened after the log is written, so the panel starts with this row's history in place.
    open();
    ASSERT_TRUE(panel->runNow(0));
    ASSERT_EQ(executor.calls.size(), 1);  // a presence check is never retried
    EXPECT_EQ(executor.calls[0].content.kind, ContentKind::PresenceCheck);

    QFile f(logPath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The file runs from oldest to newest: the history, the run's own record, then one line for
    // each change. A row with one old check and two changes therefore gives four lines. The
    // rotated part is another file and is not counted.
    ASSERT_EQ(lines.size(), row.history.size() + 1 + row.changes.size());
    QStringList written;
    // Skips the history and the run's own record, so the loop starts at the first change.
    for (qsizetype i = row.history.size() + 1; i < lines.size(); ++i) {
      // The fields of a line are separated by tabs: the entry is field 1, the target 2 and the
      // result 3.
      const QStringList fields = lines[i].split(QLatin1Char('\t'));
      EXPECT_EQ(fields.value(1), QStringLiteral("巡检"));
      EXPECT_EQ(fields.value(2), QStringLiteral("队列 1,2,5"));
      written << fields.value(3);
    }
    EXPECT_EQ(written, row.changes);
    // Shown as the service's changes are: newest first, in bold red.
    for (int r = 0; r < row.changes.size(); ++r) {
      // The table is the reverse of the file. With two changes, row 0 shows the second and row 1
      // the first.
      EXPECT_EQ(logCell(r, 3), row.changes[row.changes.size() - 1 - r]);
      EXPECT_TRUE(panel->logTable()->item(r, 3)->font().bold());
    }
    // The row below the changes is the run's own record, which stays in the ordinary font.
    EXPECT_FALSE(panel->logTable()->item(int(row.changes.size()), 3)->font().bold());
  }
}

// A new entry starts at the next full hour of now, also across midnight.
TEST_F(SchedulePanelTest, ANewEntryStartsAtTheNextFullHour) {
  // No schedule file has been written here, so this also shows that a new entry can be started in
  // an empty folder.
  open();
  struct Case {
    qint64 now;
    QDate date;
    QTime time;
  };
  // An exact hour still moves on, so 06:00 gives 07:00. 10:23 gives 11:00, and 23:30 gives 00:00
  // with the date moved to the 15th.
  const Case cases[] = {{local(14, 6), QDate(2026, 12, 14), QTime(7, 0)},
                        {local(14, 10, 23), QDate(2026, 12, 14), QTime(11, 0)},
                        {local(14, 23, 30), QDate(2026, 12, 15), QTime(0, 0)}};
  for (const Case& c : cases) {
    now = c.now;
    Entry given;
    panel->editor = [&](const Entry& e) {
      given = e;
      // Returns nothing, as a cancelled dialog does, so the cases leave no entries behind for each
      // other.
      return std::optional<Entry>();
    };
    panel->addEntry();
    EXPECT_EQ(given.startDate, c.date);
    EXPECT_EQ(given.startTime, c.time);
  }
}

// "立即运行" shows that it runs and keeps its button until the run is back, then says how it
// went, the silent addresses included.
TEST_F(SchedulePanelTest, RunNowShowsItsProgressAndOutcome) {
  putSchedule(kFixture);
  open();
  std::function<void()> pendingWork, pendingAfter;
  // Keeps both functions instead of calling them, which holds the run in the middle so the panel
  // can be looked at. Elsewhere in these tests runOnLine is not set, and the run is over when
  // runNow() returns.
  panel->runOnLine = [&](std::function<void()> work, std::function<void()> after) {
    pendingWork = std::move(work);
    pendingAfter = std::move(after);
  };
  executor.results.push_back(RunResult{true, {}, {3}, 0});
  executor.results.push_back(RunResult{true, {}, {3}, 0});  // the retry
  panel->entryTable()->selectRow(1);
  // True only means that the run was started. The executor has no call yet, because the work is
  // still held back.
  ASSERT_TRUE(panel->runNow(1));
  EXPECT_TRUE(panel->running());
  EXPECT_FALSE(panel->runNowButton()->isEnabled());
  EXPECT_EQ(panel->runStatusLabel()->text(), QStringLiteral("正在运行“节日问候”……"));
  EXPECT_FALSE(panel->runNow(1));  // one run at a time
  // The work comes first and the follow-up second. The panel may show the outcome only when both
  // are done.
  pendingWork();
  pendingAfter();
  EXPECT_FALSE(panel->running());
  EXPECT_TRUE(panel->runNowButton()->isEnabled());
  // The label shows the last attempt and not the first send. Address 3 stayed silent in the retry
  // too, and with one retry allowed the run ends there.
  EXPECT_EQ(panel->runStatusLabel()->text(), QStringLiteral("“节日问候”第1次重试：立即运行：已发送，无应答：3"));
}

// An entry repeating every minute shows as a row of marks with the ground between them, not as
// a band painted over.
TEST_F(SchedulePanelTest, AnEntryRepeatingEveryMinuteStaysARowOfMarks) {
  putSchedule(
      "[entry]\nname = 心跳\nstart = 2026-12-14 00:00\nrrule = FREQ=MINUTELY\nkind = captions-on\n");
  open();
  TimelineView* view = panel->timeline();
  // Without an end each repetition is a mark, and seven days of minutes give about ten thousand.
  // The check makes sure that the drawing below is really crowded.
  ASSERT_GT(view->days().marks.size(), 1000);
  // Leaves 24 * 28 = 672 pixels for the 1440 minutes of a day, so there are more than two marks
  // for each pixel. Drawing every one of them would fill the row.
  view->resize(96 + 24 * 28, view->sizeHint().height());
  QImage image(view->size(), QImage::Format_RGB32);
  view->render(&image);
  // The first day's row, inside its marks' height, right of the day labels.
  int dark = 0, all = 0;
  const int y = 18 + 26 / 2;
  // Walks along one line of pixels, at a height of 18 + 13 = 31, and counts all of them as well as
  // the dark ones. At a width of 768 that is x from 100 to 763, 664 pixels in all.
  for (int x = 100; x < image.width() - 4; ++x, ++all)
    if (qGray(image.pixel(x, y)) < 100) ++dark;
  // The two limits belong together. The lower one fails when nothing is drawn, the upper one when
  // at least half the line is dark and the marks have run into a band.
  EXPECT_GT(dark, 20) << "the marks are drawn";
  EXPECT_LT(dark * 2, all) << dark << " of " << all << " pixels dark";
}

}  // namespace
}  // namespace caption::app

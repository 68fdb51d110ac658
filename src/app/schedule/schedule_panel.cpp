/*
 * Lists the schedule's entries with their next run, a timeline of the coming days and the latest
 * lines of the run log, and lets the operator change or run an entry. Each change works on a copy
 * of entries_ and goes through save, which compares the file with what was shown, writes it and
 * calls reload to show the result. runNow sends one entry outside its schedule, either through
 * runOnLine or directly, and shows the outcome when it ends. problem_ blocks edits and runs while
 * the file cannot be read, and running_ allows one such run at a time.
 */
#include "app/schedule/schedule_panel.h"

#include <QPointer>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/schedule/schedule_entry_dialog.h"
#include "app/schedule/schedule_timeline.h"
#include "schedule/presence.h"
#include "schedule/recurrence.h"
#include "schedule/run_log.h"

namespace caption::app {

using namespace schedule;

namespace {

const QString kTitle = QStringLiteral("定时播出");
// The last value counts the columns. The order must match the headers given to makeTable and the
// cells put together in showEntries.
enum EntryColumn { ColName, ColEnabled, ColKind, ColTarget, ColWhen, ColNext, EntryColumns };
// Also the order of the tab-separated fields in a line of the log, since showLog uses the column
// number to pick the field.
enum LogColumn { LogTime, LogEntry, LogTargets, LogResult, LogFailed, LogColumns };

QString localText(qint64 t) {
  return QDateTime::fromSecsSinceEpoch(t).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// The recurrence in words where the everyday choices describe it, else the rule itself.
QString ruleText(const QString& rrule) {
  static const char* const kDays[] = {"一", "二", "三", "四", "五", "六", "日"};
  const auto c = RecurrenceChoice::fromRule(rrule);
  // A rule beyond the everyday choices is shown as written.
  if (!c) return rrule;
  QString text;
  // The number appears from 2 on: every two weeks on Monday and Friday reads "每2周一五", every week
  // "每周一五".
  const QString every = c->interval > 1 ? QStringLiteral("每%1").arg(c->interval) : QStringLiteral("每");
  switch (c->frequency) {
    case RecurrenceChoice::Once: return QStringLiteral("一次");
    case RecurrenceChoice::Daily: text = every + QStringLiteral("天"); break;
    case RecurrenceChoice::Weekly:
      text = every + QStringLiteral("周");
      for (int d : c->weekdays) text += QString::fromUtf8(kDays[d - 1]);
      break;
    case RecurrenceChoice::Monthly: text = every + QStringLiteral("月%1日").arg(c->monthDay); break;
  }
  if (c->until.isValid()) text += QStringLiteral("，至") + c->until.toString(QStringLiteral("yyyy-MM-dd"));
  return text;
}

// An entry from 23:00 to 01:00 the next day, daily with two dates left out, reads "2026-12-25
// 23:00–+1天 01:00  每天，除2天". An end on the same day shows its time alone.
QString whenText(const Entry& e) {
  QString text = e.startDate.toString(QStringLiteral("yyyy-MM-dd ")) + e.startTime.toString(QStringLiteral("HH:mm"));
  if (e.end) {
    text += QStringLiteral("–");
    if (e.end->days > 0) text += QStringLiteral("+%1天 ").arg(e.end->days);
    text += e.end->time.toString(QStringLiteral("HH:mm"));
  }
  text += QStringLiteral("  ") + ruleText(e.rrule);
  if (!e.exdates.isEmpty()) text += QStringLiteral("，除%1天").arg(e.exdates.size());
  return text;
}

QTableWidget* makeTable(const QStringList& headers, QWidget* parent) {
  auto* t = new QTableWidget(0, int(headers.size()), parent);
  t->setHorizontalHeaderLabels(headers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setSelectionMode(QAbstractItemView::SingleSelection);
  // Stops typing into cells; a checkable item can still be ticked, as that does not open an
  // editor.
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  return t;
}

}  // namespace

SchedulePanel::SchedulePanel(const QString& programDir, Operator& op, Executor& executor,
                             std::function<qint64()> nowSeconds, QWidget* parent)
    : QWidget(parent, Qt::Window),
      file_(programDir),
      programDir_(programDir),
      op_(op),
      executor_(executor),
      now_(std::move(nowSeconds)) {
  setObjectName(QStringLiteral("schedulePanel"));
  setWindowTitle(kTitle);
  auto* layout = new QVBoxLayout(this);
  problemLabel_ = new QLabel(this);
  problemLabel_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
  problemLabel_->setWordWrap(true);
  problemLabel_->hide();
  layout->addWidget(problemLabel_);
  table_ = makeTable({QStringLiteral("名称"), QStringLiteral("启用"), QStringLiteral("内容"), QStringLiteral("目标"),
                      QStringLiteral("时间"), QStringLiteral("下次运行")},
                     this);
  layout->addWidget(table_, 3);
  auto* buttons = new QHBoxLayout;
  add_ = new QPushButton(QStringLiteral("添加"), this);
  edit_ = new QPushButton(QStringLiteral("修改"), this);
  remove_ = new QPushButton(QStringLiteral("删除"), this);
  runNow_ = new QPushButton(QStringLiteral("立即运行"), this);
  auto* reread = new QPushButton(QStringLiteral("重新读取"), this);
  for (QPushButton* b : {add_, edit_, remove_, runNow_}) buttons->addWidget(b);
  runStatus_ = new QLabel(this);
  runStatus_->setObjectName(QStringLiteral("runStatus"));
  buttons->addWidget(runStatus_, 1);
  buttons->addWidget(reread);
  layout->addLayout(buttons);
  layout->addWidget(new QLabel(QStringLiteral("未来七天"), this));
  timeline_ = new TimelineView(this);
  layout->addWidget(timeline_);
  layout->addWidget(new QLabel(QStringLiteral("运行记录"), this));
  log_ = makeTable({QStringLiteral("时间"), QStringLiteral("条目"), QStringLiteral("目标"), QStringLiteral("结果"),
                    QStringLiteral("无应答地址")},
                   this);
  layout->addWidget(log_, 2);

  connect(add_, &QPushButton::clicked, this, [this] { addEntry(); });
  connect(edit_, &QPushButton::clicked, this, [this] { editEntry(currentRow()); });
  connect(remove_, &QPushButton::clicked, this, [this] { removeEntry(currentRow()); });
  connect(runNow_, &QPushButton::clicked, this, [this] { runNow(currentRow()); });
  connect(reread, &QPushButton::clicked, this, &SchedulePanel::reload);
  connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { editEntry(row); });
  // The signal also comes when the program fills the table. showing_ tells the two apart; without
  // it every redraw would try to save the entries.
  connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (showing_ || item->column() != ColEnabled) return;
    setEntryEnabled(item->row(), item->checkState() == Qt::Checked);
  });
  // addEntry and editEntry get their entry through this function, which waits until the dialog is
  // closed. Cancelling gives std::nullopt, and the callers then leave the file alone.
  editor = [this](const Entry& e) -> std::optional<Entry> {
    EntryDialog dialog(op_, this);
    dialog.chooseFile = chooseFile;
    dialog.setEntry(e);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.entry();
  };
  resize(940, 680);
  // Comes last because it fills the widgets made above.
  reload();
}

QString SchedulePanel::logPath() const {
  return QDir(programDir_).filePath(QString::fromLatin1(kRunLogFileName));
}

// Takes the file as the truth and redraws everything from it. entries_ then holds what was last
// read, which save later compares with the file.
void SchedulePanel::reload() {
  const ScheduleFile::Loaded loaded = file_.load();
  entries_ = loaded.entries;
  problem_ = loaded.problem;
  if (problem_) {
    problemLabel_->setText(QStringLiteral("定时表文件有误，未作改动：%1\n%2").arg(problem_->text(), file_.path()));
  }
  problemLabel_->setVisible(problem_.has_value());
  for (QPushButton* b : {add_, edit_, remove_}) b->setEnabled(!problem_);
  // The run button also waits for a run in progress, so rereading the file in the middle of one
  // does not release it.
  runNow_->setEnabled(!problem_ && !running_);
  showEntries();
  timeline_->setDays(entries_, timelineOf(entries_, localDayStarts(now_(), kTimelineDays)));
  showLog();
}

// Rebuilds the rows with new items and selects the same row number again, if there still is one.
// After a removal that is the entry which moved up into the place.
void SchedulePanel::showEntries() {
  showing_ = true;
  const int keep = table_->currentRow();
  table_->setRowCount(int(entries_.size()));
  const qint64 now = now_();
  for (int i = 0; i < entries_.size(); ++i) {
    const Entry& e = entries_[i];
    QString next = QStringLiteral("—");
    // Asked from one second before now, so a start falling on this very second can still show as
    // the next run. A disabled entry is not looked up at all.
    if (!e.enabled) next = QStringLiteral("已停用");
    else if (const auto o = firstStartAfter(e, i, now - 1)) next = localText(o->start);
    const QStringList cells = {e.name, QString(), kindDisplay(e.content.kind), targetDisplay(e.target), whenText(e), next};
    for (int c = 0; c < EntryColumns; ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      if (c == ColEnabled) {
        // The given flags replace the default ones, and the check state goes with the entry's own
        // setting.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(e.enabled ? Qt::Checked : Qt::Unchecked);
      }
      table_->setItem(i, c, item);
    }
  }
  table_->resizeColumnsToContents();
  if (keep >= 0 && keep < table_->rowCount()) table_->selectRow(keep);
  showing_ = false;
}

// Reads the whole log and shows its tail in reverse. A log that cannot be opened leaves the table
// empty, with no message.
void SchedulePanel::showLog() {
  QStringList lines;
  QFile f(logPath());
  if (f.open(QIODevice::ReadOnly))
    lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  const int shown = std::min<int>(kLogRowsShown, int(lines.size()));
  log_->setRowCount(shown);
  // With 500 lines, row 0 takes lines[499] and row 1 lines[498].
  for (int r = 0; r < shown; ++r) {  // the newest first
    const QStringList fields = lines[lines.size() - 1 - r].split(QLatin1Char('\t'));
    // value gives an empty string for a field that is not there, so a short line shows blank cells
    // instead of reading past the end.
    const bool notable = fields.value(LogResult).startsWith(QLatin1String("!!"));
    for (int c = 0; c < LogColumns; ++c) {
      QString text = fields.value(c);
      // The column header already says that these addresses did not answer.
      if (c == LogFailed) text.remove(QStringLiteral("无应答: "));
      auto* item = new QTableWidgetItem(text);
      if (notable) {
        item->setForeground(QColor(176, 0, 0));
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      log_->setItem(r, c, item);
    }
  }
  log_->resizeColumnsToContents();
}

// Gives -1 when no entry is selected; the methods that take a row refuse a negative one, so the
// buttons need no check of their own.
int SchedulePanel::currentRow() const {
  const int row = table_->currentRow();
  return row >= 0 && row < entries_.size() ? row : -1;
}

// Writes the given list and returns whether the file took it. Each way out reloads, so a tick or
// an edit that was not saved disappears from the table again.
bool SchedulePanel::save(const QList<Entry>& entries) {
  // The file may have changed since it was shown (captionctl, an edit by hand): writing the
  // panel's older list would drop those changes, so the panel shows the file again instead.
  const ScheduleFile::Loaded current = file_.load();
  // entries_ must still be the list as last read, which is why callers change a copy. A file that
  // no longer loads skips this comparison and is left to file_.save to accept or refuse.
  if (!current.problem && current.entries != entries_) {
    tell(op_, Icon::Information, kTitle, QStringLiteral("定时表文件已在别处修改，已重新读取，请再操作一次"));
    reload();
    return false;
  }
  const QString refusal = file_.save(entries);
  if (!refusal.isEmpty()) {
    tell(op_, Icon::Warning, kTitle, refusal);
    reload();
    return false;
  }
  reload();
  return true;
}

bool SchedulePanel::addEntry() {
  if (problem_) return false;
  Entry fresh;
  fresh.name = QStringLiteral("新条目");
  // At the next full hour: a new entry is mostly meant for later today.
  const QDateTime now = QDateTime::fromSecsSinceEpoch(now_());
  // The hour is added to a date and time together so that the day can change: at 14:25 the entry
  // starts at 15:00, at 23:40 it starts at 00:00 the next day.
  const QDateTime hour = QDateTime(now.date(), QTime(now.time().hour(), 0)).addSecs(3600);
  fresh.startDate = hour.date();
  fresh.startTime = hour.time();
  const auto e = editor(fresh);
  if (!e) return false;
  // A copy, because an entry added straight to entries_ would look to save like a change made
  // elsewhere.
  QList<Entry> next = entries_;
  next << *e;
  if (!save(next)) return false;
  // save has reloaded by now, so the size includes the new entry, which was added at the end.
  table_->selectRow(int(entries_.size()) - 1);
  return true;
}

bool SchedulePanel::editEntry(int row) {
  if (problem_ || row < 0 || row >= entries_.size()) return false;
  const auto e = editor(entries_[row]);
  if (!e) return false;
  QList<Entry> next = entries_;
  next[row] = *e;
  return save(next);
}

bool SchedulePanel::removeEntry(int row) {
  if (problem_ || row < 0 || row >= entries_.size()) return false;
  const Answer a = op_.ask(Message{Icon::Question, kTitle,
                                   QStringLiteral("删除条目“%1”？").arg(entries_[row].name), Buttons::YesNo,
                                   Answer::No});
  // Any answer other than Yes keeps the entry.
  if (a != Answer::Yes) return false;
  QList<Entry> next = entries_;
  next.removeAt(row);
  return save(next);
}

// Called when the operator clicks a check box in the table; the change is saved at once, without a
// dialog.
bool SchedulePanel::setEntryEnabled(int row, bool enabled) {
  if (problem_ || row < 0 || row >= entries_.size()) return false;
  QList<Entry> next = entries_;
  next[row].enabled = enabled;
  return save(next);
}

// Returns true when the run was handed over or carried out, not when it succeeded; the outcome
// goes to runStatus_ and the log. The work is split in two: work talks to the devices and uses
// copies and the executor but not the panel, and after brings the results back to the panel.
bool SchedulePanel::runNow(int row) {
  if (problem_ || running_ || row < 0 || row >= entries_.size()) return false;
  if (lineBusy && lineBusy()) {
    tell(op_, Icon::Information, kTitle, QStringLiteral("正在执行其他操作，请稍后再试"));
    return false;
  }
  // A copy, since a reload during the run may replace entries_.
  const Entry e = entries_[row];
  const QString path = logPath();
  // Taken once, so the retries and presence changes of this run carry the same time in the log.
  const qint64 now = now_();
  Executor* executor = &executor_;
  // What the run found out for the panel: the reason of the first line the log did not take.
  auto unlogged = std::make_shared<std::optional<QString>>();
  // Shared by both closures: work fills them and after reads them, which keeps them alive even if
  // the panel is gone by then.
  auto logFile = std::make_shared<QString>();
  auto outcome = std::make_shared<QString>();
  // The run goes out whatever the log does; a log that took no line is said after the run.
  const auto work = [e, path, now, executor, unlogged, logFile, outcome] {
    RunLog log(path);
    *logFile = log.path();
    // Keeps the first error only, and a failed write does not stop the run.
    const auto write = [&](const RunRecord& r) {
      if (!log.append(r) && !*unlogged) *unlogged = log.errorString();
    };
    const bool presence = e.content.kind == ContentKind::PresenceCheck;
    // A presence check is compared with the entry's last check in the log, as the service does
    // (none yet: nothing to compare with, and no address "stopped").
    const std::optional<QSet<int>> silentBefore = presence ? lastPresenceSilent(path, e.name) : std::nullopt;
    RunResult result = executor->run(e.content, e.target, e.verify);
    write({now, e.name, targetDisplay(e.target), runNowOutcome(result), result.failedAddresses});
    *outcome = runNowOutcome(result);
    // Without a send over a working link, the list of failed addresses says nothing about which
    // devices went silent, so no change is recorded.
    if (presence && silentBefore && result.sent && result.linkError == 0) {
      const QSet<int> silentNow(result.failedAddresses.begin(), result.failedAddresses.end());
      const PresenceChanges changes = comparePresence(e.content.addresses, *silentBefore, silentNow);
      for (const RunRecord& r : presenceChangeRecords(changes, now, e.name, targetDisplay(e.target))) write(r);
    }
    // The addresses that did not answer are sent to again, as a queue, as the schedule does.
    for (int attempt = 1; !presence && attempt <= e.retries && result.sent && !result.failedAddresses.isEmpty();
         ++attempt) {
      // Each attempt goes to those that failed in the one before. If 2 and 5 stay silent, the
      // first retry goes to both; if then only 5 is silent, the second goes to 5 alone.
      const Target retry{TargetKind::Queue, 0, result.failedAddresses};
      result = executor->run(e.content, retry, e.verify);
      write({now, e.name, targetDisplay(retry), QStringLiteral("第%1次重试：").arg(attempt) + runNowOutcome(result),
             result.failedAddresses});
      *outcome = QStringLiteral("第%1次重试：").arg(attempt) + runNowOutcome(result);
    }
    // result is now that of the last attempt, so the status names the addresses still silent at
    // the end.
    if (!result.failedAddresses.isEmpty()) {
      QStringList silent;
      for (int a : result.failedAddresses) silent << QString::number(a);
      *outcome += QStringLiteral("，无应答：") + silent.join(QLatin1Char(','));
    }
  };
  // Becomes null if the panel is destroyed before the run ends. The operator and the executor are
  // held by plain pointers and have to outlive the run.
  QPointer<SchedulePanel> panel(this);
  Operator* op = &op_;
  const QString name = e.name;
  const auto after = [panel, op, unlogged, logFile, outcome, name] {
    if (panel) {
      panel->running_ = false;
      panel->runNow_->setEnabled(!panel->problem_);
      panel->runStatus_->setText(QStringLiteral("“%1”%2").arg(name, *outcome));
      panel->showLog();
    }
    // Outside the check for the panel, so the operator hears of a failed log even after the panel
    // is gone.
    if (*unlogged)
      tell(*op, Icon::Warning, kTitle,
           QStringLiteral("运行记录写不进去：%1（%2）").arg(QDir::toNativeSeparators(*logFile), **unlogged));
  };
  // The run shows it is going; the button waits for it to end.
  running_ = true;
  runNow_->setEnabled(false);
  runStatus_->setText(QStringLiteral("正在运行“%1”……").arg(e.name));
  if (runOnLine) {
    runOnLine(work, after);
  } else {
    // With no runOnLine set, the run happens right here and the caller waits for it.
    work();
    after();
  }
  return true;
}

}  // namespace caption::app

#pragma once
// The schedule in the station window: the entries of savefiles/SCHEDULE.TXT with their next
// run, add / edit / remove / enable, "立即运行", the next seven days as a timeline, and the run
// log. Every change is written through the schedule file's atomic save; a damaged file is shown
// with its line and reason and is left as it is.

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

#include "link/operator.h"
#include "schedule/executor.h"
#include "schedule/schedule_file.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace caption::app {

class TimelineView;

class SchedulePanel : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kTimelineDays = 7;
  static constexpr int kLogRowsShown = 500;

  // `op` and `executor` must outlive the panel; `nowSeconds` tells the time (UTC seconds).
  SchedulePanel(const QString& programDir, Operator& op, schedule::Executor& executor,
                std::function<qint64()> nowSeconds, QWidget* parent = nullptr);

  // Reads the file and the run log again and shows them.
  void reload();

  // The actions of the buttons, on a row of the entry table. Each returns true when done.
  bool addEntry();
  bool editEntry(int row);
  bool removeEntry(int row);
  bool setEntryEnabled(int row, bool enabled);
  bool runNow(int row);

  // Edits an entry (the entry dialog; tests replace it). std::nullopt: cancelled.
  std::function<std::optional<schedule::Entry>(const schedule::Entry&)> editor;
  // Picks a picture file for the dialog (a file dialog; tests replace it).
  std::function<QString()> chooseFile;
  // True while the station runs an operation: "立即运行" waits for it to end.
  std::function<bool()> lineBusy;
  // Where "立即运行" runs: `work` (the entry's sends, its retries and its log lines) on the
  // line's worker, then `after` (the log shown, a log that could not be written said) back on
  // the panel's thread. Unset: both at once, here.
  std::function<void(std::function<void()> work, std::function<void()> after)> runOnLine;

  const QList<schedule::Entry>& entries() const { return entries_; }
  const std::optional<schedule::FileProblem>& problem() const { return problem_; }
  QTableWidget* entryTable() const { return table_; }
  QTableWidget* logTable() const { return log_; }
  TimelineView* timeline() const { return timeline_; }
  QLabel* problemLabel() const { return problemLabel_; }
  QPushButton* runNowButton() const { return runNow_; }
  // What "立即运行" is doing or last did: "正在运行“名称”……" while it runs, then its outcome.
  QLabel* runStatusLabel() const { return runStatus_; }
  bool running() const { return running_; }

 private:
  void showEntries();
  void showLog();
  bool save(const QList<schedule::Entry>& entries);
  int currentRow() const;
  QString logPath() const;

  schedule::ScheduleFile file_;
  QString programDir_;
  Operator& op_;
  schedule::Executor& executor_;
  std::function<qint64()> now_;
  QList<schedule::Entry> entries_;
  std::optional<schedule::FileProblem> problem_;
  QTableWidget* table_;
  QTableWidget* log_;
  TimelineView* timeline_;
  QLabel* problemLabel_;
  QPushButton* add_;
  QPushButton* edit_;
  QPushButton* remove_;
  QPushButton* runNow_;
  QLabel* runStatus_;
  bool showing_ = false;
  bool running_ = false;
};

}  // namespace caption::app

#pragma once
// The window "通信监视": every frame and reply on the line as a row, decoded. It drains the
// link's recorder on a timer (decoding there, never on the write path), so rows arrive whenever
// the window thread runs its events, also in the middle of an operation. Filters by address
// and kind, pause, clear, copy, save as text, and the switch of the log file.
//
// The meanings are worded in Chinese, as the rest of the window. The log file logs/line.log is
// this window's record: it holds the rows as the window shows them (the date in front), so the
// operator finds in the file the same words as on screen.

#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/monitor/line_monitor_model.h"
#include "link/line_log.h"
#include "link/line_monitor.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace caption::app {

class LineMonitorWindow : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kDrainMs = 100;

  // `recorder` must outlive the window; `clockToEpochMs` maps the link's Clock to wall time;
  // the log file goes under `programDir`. A top-level window even with a parent.
  LineMonitorWindow(LineRecorder& recorder, qint64 clockToEpochMs, QString programDir, QWidget* parent = nullptr);

  // Takes the recorded events, decodes them and shows them (the timer calls it).
  void drain();
  // Turns the log file on or off (off at start).
  void setLogging(bool on);
  bool logging() const { return log_ != nullptr; }

  LineMonitorModel& model() { return model_; }
  LineMonitorFilter& filter() { return filter_; }
  QTableView* table() const { return table_; }
  QLineEdit* addressBox() const { return address_; }
  QComboBox* kindBox() const { return kind_; }
  QCheckBox* pauseBox() const { return pause_; }
  QCheckBox* logBox() const { return logBox_; }
  QPushButton* clearButton() const { return clear_; }
  QPushButton* copyButton() const { return copy_; }
  QPushButton* saveButton() const { return save_; }
  QLabel* countLabel() const { return count_; }

  // The shown rows (after the filters) as text, one line each; the selected rows only when
  // `selectedOnly` and some are selected.
  QString shownText(bool selectedOnly) const;
  // Picks the file for "保存" (a file dialog; tests replace it). Empty: cancelled.
  std::function<QString()> chooseSaveFile;

 private:
  void build();
  void addKind(const QString& kind);
  void applyAddressFilter();
  // Runs `change` (a filter set anew) keeping the rows in view in view.
  void keepPlace(const std::function<void()>& change);
  void widenPort(const QString& port);
  void saveToFile();
  void showCount();

  LineRecorder& recorder_;
  LineRowMaker maker_;
  QString programDir_;
  std::unique_ptr<RotatingLog> log_;
  LineMonitorModel model_;
  LineMonitorFilter filter_;
  QList<LineRow> held_;  // rows that arrived while paused
  QTimer timer_;
  QTableView* table_ = nullptr;
  QLineEdit* address_ = nullptr;
  QComboBox* kind_ = nullptr;
  QCheckBox* pause_ = nullptr;
  QCheckBox* logBox_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* copy_ = nullptr;
  QPushButton* save_ = nullptr;
  QLabel* count_ = nullptr;
};

}  // namespace caption::app

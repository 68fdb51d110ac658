#pragma once
// Editing one schedule entry: every field of it, the recurrence offered as everyday choices
// (daily, weekly on chosen days, every N weeks, monthly on a day, until a date) that write the
// rule, which may also be typed directly.

#include <QDialog>
#include <functional>

#include "link/operator.h"
#include "schedule/entry.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QFormLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace caption::app {

// The everyday recurrence choices; `rule` gives the RRULE value, `fromRule` reads one back
// (std::nullopt when the rule says more than the choices can).
struct RecurrenceChoice {
  enum Frequency { Once, Daily, Weekly, Monthly } frequency = Once;
  int interval = 1;
  QList<int> weekdays;  // 1 = Monday .. 7 = Sunday
  int monthDay = 1;
  QDate until;          // invalid: no end
  QString rule() const;
  static std::optional<RecurrenceChoice> fromRule(const QString& rule);
  bool operator==(const RecurrenceChoice&) const = default;
};

class EntryDialog : public QDialog {
  Q_OBJECT
 public:
  EntryDialog(Operator& op, QWidget* parent = nullptr);

  void setEntry(const schedule::Entry& e);
  schedule::Entry entry() const;
  // What stops the entry from being kept, as a short reason; empty when nothing does.
  QString problem() const;

  // Picks a picture file for the entry (a file dialog; tests replace it). Empty: none.
  std::function<QString()> chooseFile;

  QLineEdit* nameEdit() const { return name_; }
  QComboBox* frequencyBox() const { return frequency_; }
  QLineEdit* ruleEdit() const { return rule_; }
  QPushButton* browseButton() const { return browse_; }
  QLineEdit* fileEdit() const { return file_; }
  QLineEdit* exdatesEdit() const { return exdates_; }
  QComboBox* zoneBox() const { return zone_; }
  QCheckBox* hasEndBox() const { return hasEnd_; }
  QTimeEdit* endTimeEdit() const { return endTime_; }
  QPlainTextEdit* textEdit() const { return text_; }
  QLineEdit* queueEdit() const { return queue_; }
  QLineEdit* addressesEdit() const { return addresses_; }

 public slots:
  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWhen(QFormLayout* form);
  void buildWhat(QFormLayout* form);
  void buildWhom(QFormLayout* form);
  void writeRule();
  void showChoice(const RecurrenceChoice& c);
  void updateEnabled();

  Operator& op_;
  QLineEdit* name_;
  QCheckBox* enabled_;
  QComboBox* priority_;
  QDateTimeEdit* start_;
  QCheckBox* hasEnd_;
  QSpinBox* endDays_;
  QTimeEdit* endTime_;
  QComboBox* frequency_;
  QSpinBox* interval_;
  QList<QCheckBox*> weekdays_;
  QSpinBox* monthDay_;
  QCheckBox* hasUntil_;
  QDateEdit* until_;
  QLineEdit* rule_;
  QLineEdit* exdates_;
  QComboBox* zone_;
  QComboBox* kind_;
  QPlainTextEdit* text_;
  QLineEdit* qr_;
  QLineEdit* file_;
  QPushButton* browse_;
  QLineEdit* addresses_;
  QComboBox* target_;
  QSpinBox* address_;
  QLineEdit* queue_;
  QCheckBox* verify_;
  QSpinBox* retries_;
  bool writing_ = false;
};

// The Chinese names of the kinds and ranks the panel shows.
QString kindDisplay(schedule::ContentKind kind);
QString rankDisplay(schedule::Priority p);

}  // namespace caption::app

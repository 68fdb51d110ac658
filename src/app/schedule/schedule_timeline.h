#pragma once
// The next days of the schedule at a glance: one row per day from midnight to midnight, a
// coloured block for each stretch some entry holds the line (the colour tells its rank), and a
// short mark for each send at a moment or action.

#include <QList>
#include <QWidget>

#include "schedule/entry.h"

namespace caption::app {

struct TimelineBlock {
  int day = 0;      // the row, 0 for the first day
  qint64 from = 0;  // UTC seconds, inside the day
  qint64 to = 0;
  int entry = -1;
  schedule::Priority rank = schedule::Priority::Window;
  bool operator==(const TimelineBlock&) const = default;
};

struct TimelineMark {
  int day = 0;
  qint64 at = 0;
  int entry = -1;
  bool operator==(const TimelineMark&) const = default;
};

struct TimelineDays {
  QList<qint64> dayStarts;  // the local midnights, one more than the days (the last is the end)
  QList<TimelineBlock> blocks;
  QList<TimelineMark> marks;
};

// The midnights of `days` local days (system zone) from the one holding `nowSeconds`.
QList<qint64> localDayStarts(qint64 nowSeconds, int days);
// What the sweep puts on the line over the days given, cut at each midnight.
TimelineDays timelineOf(const QList<schedule::Entry>& entries, const QList<qint64>& dayStarts);

class TimelineView : public QWidget {
  Q_OBJECT
 public:
  explicit TimelineView(QWidget* parent = nullptr);
  void setDays(const QList<schedule::Entry>& entries, const TimelineDays& days);
  const TimelineDays& days() const { return days_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<schedule::Entry> entries_;
  TimelineDays days_;
};

}  // namespace caption::app

#pragma once
// The next days of the schedule at a glance: one row per day from midnight to midnight, a
// coloured block for each stretch some entry holds the line (the colour tells its rank), and a
// short mark for each send at a moment or action.

#include <QList>
#include <QWidget>

#include "schedule/entry.h"
#include "schedule/timeline.h"

namespace caption::app {

// The days' blocks and marks are worked out by the schedule layer (the service's page shows the
// same timeline).
using schedule::localDayStarts;
using schedule::TimelineBlock;
using schedule::TimelineDays;
using schedule::TimelineMark;
using schedule::timelineOf;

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

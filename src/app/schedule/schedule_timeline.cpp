#include "app/schedule/schedule_timeline.h"

#include <QDateTime>
#include <QPainter>
#include <algorithm>

#include "schedule/timeline.h"

namespace caption::app {

using namespace schedule;

namespace {

constexpr int kLabelWidth = 96;
constexpr int kHeaderHeight = 18;
constexpr int kRowHeight = 26;
constexpr int kMarkSpacing = 4;  // the least distance between two marks of a row, pixels

QColor rankColour(Priority p) {
  switch (p) {
    case Priority::Interrupt:
      return QColor(214, 96, 77);
    case Priority::Window:
      return QColor(86, 140, 206);
    case Priority::Default:
      return QColor(160, 166, 172);
  }
  return Qt::gray;
}

}  // namespace

TimelineView::TimelineView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("scheduleTimeline"));
}

void TimelineView::setDays(const QList<Entry>& entries, const TimelineDays& days) {
  entries_ = entries;
  days_ = days;
  updateGeometry();
  update();
}

QSize TimelineView::sizeHint() const {
  const int rows = std::max<int>(1, int(days_.dayStarts.size()) - 1);
  return {kLabelWidth + 24 * 28, kHeaderHeight + rows * kRowHeight + 2};
}

QSize TimelineView::minimumSizeHint() const {
  return {kLabelWidth + 24 * 14, sizeHint().height()};
}

void TimelineView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), palette().base());
  const int width = std::max(1, this->width() - kLabelWidth - 4);
  const auto xOf = [&](int day, qint64 t) {
    const qint64 span = std::max<qint64>(1, days_.dayStarts[day + 1] - days_.dayStarts[day]);
    return kLabelWidth + int((t - days_.dayStarts[day]) * width / span);
  };
  p.setPen(palette().color(QPalette::Mid));
  for (int h = 0; h <= 24; h += 3) {
    const int x = kLabelWidth + h * width / 24;
    p.drawLine(x, kHeaderHeight - 4, x, height());
    if (h < 24) p.drawText(QRect(x + 2, 0, 40, kHeaderHeight), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("%1时").arg(h));
  }
  static const char* const kWeekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
  for (int d = 0; d + 1 < days_.dayStarts.size(); ++d) {
    const QDate date = QDateTime::fromSecsSinceEpoch(days_.dayStarts[d]).date();
    const int y = kHeaderHeight + d * kRowHeight;
    p.setPen(palette().color(QPalette::Text));
    p.drawText(QRect(4, y, kLabelWidth - 8, kRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               date.toString(QStringLiteral("MM-dd ")) + QStringLiteral("周") +
                   QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]));
    p.setPen(palette().color(QPalette::Midlight));
    p.drawLine(kLabelWidth, y + kRowHeight - 1, this->width(), y + kRowHeight - 1);
  }
  for (const TimelineBlock& b : days_.blocks) {
    const int y = kHeaderHeight + b.day * kRowHeight + 3;
    const QRect r(QPoint(xOf(b.day, b.from), y), QPoint(std::max(xOf(b.day, b.from), xOf(b.day, b.to) - 1), y + kRowHeight - 8));
    p.fillRect(r, rankColour(b.rank));
    p.setPen(Qt::white);
    const QString name = b.entry >= 0 && b.entry < entries_.size() ? entries_[b.entry].name : QString();
    // A block too narrow for the first character of its name shows the colour alone.
    const QString shown = p.fontMetrics().elidedText(name, Qt::ElideRight, std::max(0, r.width() - 5));
    if (shown.size() > 1 || shown == name)
      p.drawText(r.adjusted(3, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, shown);
  }
  // A mark for each send at a moment; sends closer together than the marks' spacing (an entry
  // repeating every few minutes) share one mark, so that a day of them stays a row of marks
  // with the rows' ground between them, never one black band.
  p.setPen(QPen(QColor(40, 40, 40), 1));
  QList<int> lastX(std::max<qsizetype>(0, days_.dayStarts.size() - 1), -kMarkSpacing - 1);
  for (const TimelineMark& m : days_.marks) {
    if (m.day < 0 || m.day >= lastX.size()) continue;
    const int x = xOf(m.day, m.at);
    if (x >= lastX[m.day] && x - lastX[m.day] < kMarkSpacing) continue;
    lastX[m.day] = x;
    const int y = kHeaderHeight + m.day * kRowHeight;
    p.drawLine(x, y + 1, x, y + kRowHeight - 3);
  }
}

}  // namespace caption::app

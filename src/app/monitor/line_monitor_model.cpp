/*
 * Keeps decoded line rows in a deque and serves them to Qt views as a flat table. New rows enter
 * at the back and room is made at the front, so a row's index shifts down whenever old rows are
 * dropped. The filter proxy reads the stored rows directly instead of going through data(), so it
 * matches on fields no column shows.
 */
#include "app/monitor/line_monitor_model.h"

#include <QBrush>
#include <QColor>

namespace caption::app {

int LineMonitorModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int LineMonitorModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant LineMonitorModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const LineRow& r = row(index.row());
  // A damaged row is red in every column, since the column is not looked at here.
  if (role == Qt::ForegroundRole && r.damaged) return QBrush(QColor(Qt::red));
  if (role == Qt::ToolTipRole && index.column() == Meaning) return r.meaning;
  if (role != Qt::DisplayRole) return {};
  switch (index.column()) {
    case Time: return r.time;
    case Direction: return r.direction;
    case Port: return r.port;
    // A negative pause stands for no value and shows as a dash; 0 shows as "0 ms".
    case Pause: return r.pauseMs < 0 ? QStringLiteral("-") : QStringLiteral("%1 ms").arg(r.pauseMs);
    case Meaning: return r.meaning;
    case Hex: return r.hex;
    default: return {};
  }
}

QVariant LineMonitorModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  switch (section) {
    case Time: return QStringLiteral("时间");
    case Direction: return QStringLiteral("方向");
    case Port: return QStringLiteral("端口");
    case Pause: return QStringLiteral("间隔");
    case Meaning: return QStringLiteral("内容");
    case Hex: return QStringLiteral("十六进制");
    default: return {};
  }
}

void LineMonitorModel::append(const QList<LineRow>& rows) {
  if (rows.isEmpty()) return;
  // Rows that would drop off at once are never inserted.
  const qsizetype skip = std::max<qsizetype>(0, rows.size() - kMaxRows);
  const int adding = static_cast<int>(rows.size() - skip);
  // With 19990 rows held and 30 coming, overflow is 20 and rows 0 to 19 go. As adding is at most
  // kMaxRows, overflow never exceeds the rows held.
  const int overflow = static_cast<int>(rows_.size()) + adding - kMaxRows;
  if (overflow > 0) {
    beginRemoveRows({}, 0, overflow - 1);
    rows_.erase(rows_.begin(), rows_.begin() + overflow);
    endRemoveRows();
  }
  // Read after the removal, as the insertion position must count only the rows that are left.
  const int first = static_cast<int>(rows_.size());
  beginInsertRows({}, first, first + adding - 1);
  rows_.insert(rows_.end(), rows.begin() + skip, rows.end());
  endInsertRows();
}

void LineMonitorModel::clear() {
  beginResetModel();
  rows_.clear();
  endResetModel();
}

void LineMonitorFilter::setAddress(int address) {
  address_ = address;
  invalidateFilter();
}

void LineMonitorFilter::setKind(const QString& kind) {
  kind_ = kind;
  invalidateFilter();
}

bool LineMonitorFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
  // The cast is unchecked: the source must be a LineMonitorModel.
  const auto* model = static_cast<const LineMonitorModel*>(sourceModel());
  const LineRow& r = model->row(sourceRow);
  // Address 0 is a real filter value; only negative ones let every row through.
  if (address_ >= 0 && !rowConcerns(r, address_)) return false;
  return kind_.isEmpty() || r.kind == kind_;
}

}  // namespace caption::app

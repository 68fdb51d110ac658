#pragma once
// The rows of the line monitor as a table: time, direction, port and rate, pause, content,
// hex. Holds at most `kMaxRows` rows; older rows drop off the top. A filter proxy shows the
// rows of one address and one kind.

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <deque>

#include "link/line_monitor.h"

namespace caption::app {

class LineMonitorModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  static constexpr int kMaxRows = 20000;
  enum Column { Time, Direction, Port, Pause, Meaning, Hex, ColumnCount };

  using QAbstractTableModel::QAbstractTableModel;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Adds rows at the end in one insertion; drops the oldest beyond kMaxRows.
  void append(const QList<LineRow>& rows);
  void clear();
  const LineRow& row(int index) const { return rows_[static_cast<size_t>(index)]; }

 private:
  std::deque<LineRow> rows_;
};

// Shows the rows that concern device `address` (its own rows, the frames whose queue holds it
// and those to every device; -1: every row) and whose kind is `kind` (empty: every kind).
class LineMonitorFilter : public QSortFilterProxyModel {
  Q_OBJECT
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;
  void setAddress(int address);
  void setKind(const QString& kind);

 protected:
  bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

 private:
  int address_ = -1;
  QString kind_;
};

}  // namespace caption::app

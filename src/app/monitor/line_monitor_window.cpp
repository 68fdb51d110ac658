/*
 * Shows the line's traffic as a filtered table. A timer empties the recorder; each event becomes a
 * row that goes to the log file if that is on, extends the kind list and the port column, and then
 * enters the model, or a waiting list while paused. The table sees the model only through the
 * filter proxy, so its row numbers must be mapped before they are used on the model. Filter
 * changes run through keepPlace so that the view does not jump.
 */
#include "app/monitor/line_monitor_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <algorithm>

namespace caption::app {

LineMonitorWindow::LineMonitorWindow(LineRecorder& recorder, qint64 clockToEpochMs, QString programDir,
                                     QWidget* parent)
    : QWidget(parent, Qt::Window),
      recorder_(recorder),
      maker_(clockToEpochMs, QTimeZone::systemTimeZone(), Wording::Chinese),
      programDir_(std::move(programDir)) {
  setWindowTitle(QStringLiteral("通信监视"));
  filter_.setSourceModel(&model_);
  // Needs the filter's source set, as it gives the table its model and counts rows; it must also
  // come before the timer starts, because drain() uses the widgets made here.
  build();
  chooseSaveFile = [this] {
    return QFileDialog::getSaveFileName(this, QStringLiteral("保存"), programDir_, QStringLiteral("文本文件 (*.txt)"));
  };
  timer_.setInterval(kDrainMs);
  connect(&timer_, &QTimer::timeout, this, &LineMonitorWindow::drain);
  // Runs from construction on, shown or not, so the recorder is emptied and the log written while
  // the window is hidden too.
  timer_.start();
  resize(1000, 480);
}

void LineMonitorWindow::build() {
  address_ = new QLineEdit(this);
  address_->setPlaceholderText(QStringLiteral("全部"));
  address_->setValidator(new QIntValidator(0, 255, address_));
  address_->setMaximumWidth(60);
  kind_ = new QComboBox(this);
  // This entry carries no data and stays at index 0; addKind() inserts from index 1 on.
  kind_->addItem(QStringLiteral("全部"));
  // As wide as its longest kind ("0x89 台标/二维码/服务读取"), in the box and in its list: a
  // kind cut to "0…测" cannot be told from the others.
  kind_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  pause_ = new QCheckBox(QStringLiteral("暂停"), this);
  logBox_ = new QCheckBox(QStringLiteral("写入日志"), this);
  clear_ = new QPushButton(QStringLiteral("清除"), this);
  copy_ = new QPushButton(QStringLiteral("复制"), this);
  save_ = new QPushButton(QStringLiteral("保存"), this);
  count_ = new QLabel(this);

  auto* bar = new QHBoxLayout;
  bar->addWidget(new QLabel(QStringLiteral("地址"), this));
  bar->addWidget(address_);
  bar->addWidget(new QLabel(QStringLiteral("类型"), this));
  bar->addWidget(kind_);
  bar->addWidget(pause_);
  bar->addWidget(clear_);
  bar->addWidget(copy_);
  bar->addWidget(save_);
  bar->addWidget(logBox_);
  bar->addStretch();
  bar->addWidget(count_);

  table_ = new QTableView(this);
  table_->setModel(&filter_);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->verticalHeader()->setDefaultSectionSize(20);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->setWordWrap(false);
  table_->setColumnWidth(LineMonitorModel::Meaning, 420);
  // Each column as wide as what it shows; the port grows when a longer name arrives.
  const QFontMetrics metrics(table_->font());
  const int pad = 16;
  table_->setColumnWidth(LineMonitorModel::Time, metrics.horizontalAdvance(QStringLiteral("00:00:00.000")) + pad);
  table_->setColumnWidth(LineMonitorModel::Direction, metrics.horizontalAdvance(QStringLiteral("发送发")) + pad);
  table_->setColumnWidth(LineMonitorModel::Port, metrics.horizontalAdvance(QStringLiteral("COM12 115200")) + pad);
  table_->setColumnWidth(LineMonitorModel::Pause, metrics.horizontalAdvance(QStringLiteral("00000 ms")) + pad);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(bar);
  layout->addWidget(table_);

  connect(address_, &QLineEdit::textChanged, this, &LineMonitorWindow::applyAddressFilter);
  connect(kind_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // The item data is the bare kind that rows carry; the visible text may have a command name
    // added. Index 0, or -1 for no choice, clears the filter.
    keepPlace([&] { filter_.setKind(index <= 0 ? QString() : kind_->itemData(index).toString()); });
    showCount();
  });
  connect(pause_, &QCheckBox::toggled, this, [this](bool paused) {
    if (!paused) {
      // Releases the rows that waited and leaves held_ empty, so the next pause starts afresh. The
      // view is not scrolled here.
      model_.append(std::exchange(held_, {}));
      showCount();
    }
  });
  connect(logBox_, &QCheckBox::toggled, this, &LineMonitorWindow::setLogging);
  connect(clear_, &QPushButton::clicked, this, [this] {
    model_.clear();
    // Without this, rows from before the clearing would come back when the pause ends. The kind
    // list and the log file are left as they are.
    held_.clear();
    showCount();
  });
  connect(copy_, &QPushButton::clicked, this, [this] { QApplication::clipboard()->setText(shownText(true)); });
  connect(save_, &QPushButton::clicked, this, &LineMonitorWindow::saveToFile);
  showCount();
}

void LineMonitorWindow::drain() {
  const QList<LineEvent> events = recorder_.takeAll();
  if (events.isEmpty()) return;
  QList<LineRow> rows;
  rows.reserve(events.size());
  for (const LineEvent& e : events) {
    rows.append(maker_.make(e));
    // Logged ahead of the pause check: a pause holds back the table only, not the file.
    if (log_) log_->append(logRowText(rows.back()));
    addKind(rows.back().kind);
    widenPort(rows.back().port);
  }
  if (pause_->isChecked()) {
    held_ += rows;
    // The waiting list has the same limit as the model: at 20010 rows the oldest 10 go, which the
    // model would refuse anyway.
    if (held_.size() > LineMonitorModel::kMaxRows) held_.remove(0, held_.size() - LineMonitorModel::kMaxRows);
    return;
  }
  // Must be read before the append, which moves the maximum. An operator who has scrolled up to
  // read older rows is then left there, while a view at the end follows the new rows.
  const bool atBottom = table_->verticalScrollBar() == nullptr || !table_->isVisible() ||
                        table_->verticalScrollBar()->value() >= table_->verticalScrollBar()->maximum();
  model_.append(rows);
  if (atBottom && table_->isVisible()) table_->scrollToBottom();
  showCount();
}

void LineMonitorWindow::addKind(const QString& kind) {
  if (kind_->findData(kind) >= 0) return;
  // Keep the kinds in order after "全部": command codes first, then the others. A command
  // shows its name beside its code.
  int at = 1;
  while (at < kind_->count() && kind_->itemData(at).toString() < kind) ++at;
  // For "0x89" the digits "89" parse as hex to 137, whose name is looked up. A kind without the
  // prefix, or with digits that do not parse, leaves isCode false and is listed without a name.
  bool isCode = false;
  const int code = kind.startsWith(QStringLiteral("0x")) ? kind.mid(2).toInt(&isCode, 16) : -1;
  const QString name = isCode ? commandName(code) : QString();
  // The bare kind goes in as item data, which the duplicate check, the ordering and the filter all
  // work on.
  kind_->insertItem(at, name.isEmpty() ? kind : kind + QLatin1Char(' ') + name, kind);
}

void LineMonitorWindow::widenPort(const QString& port) {
  const int wanted = table_->fontMetrics().horizontalAdvance(port) + 16;
  // Only ever widens, so a short port name does not shrink the column again. The 16 matches the
  // padding used in build().
  if (table_->columnWidth(LineMonitorModel::Port) < wanted) table_->setColumnWidth(LineMonitorModel::Port, wanted);
}

void LineMonitorWindow::keepPlace(const std::function<void()>& change) {
  // The row in view stays in view when the filter changes: the newest rows when the table
  // showed its end, else the row at the top of the view (or the first shown after it).
  QScrollBar* bar = table_->verticalScrollBar();
  const bool atEnd = bar == nullptr || bar->value() >= bar->maximum();
  // A current row takes precedence over the one at the top of the view, even if it is scrolled out
  // of sight.
  const QModelIndex current = table_->currentIndex();
  const QModelIndex top = current.isValid() ? current : table_->indexAt(QPoint(0, 0));
  // Kept as a source row, because proxy row numbers change with the filter while source rows stay
  // put during the change.
  const int anchor = top.isValid() ? filter_.mapToSource(top).row() : -1;
  change();
  table_->doItemsLayout();  // the scroll range of the rows now shown, before scrolling in it
  // Also taken when all rows fitted before the change, since value and maximum are then equal.
  if (atEnd || anchor < 0) {
    table_->scrollToBottom();
    return;
  }
  // If the anchor was source row 50 and the new filter hides 50 and 51, the view goes to 52. When
  // nothing from the anchor on is shown, the loop runs out and the table goes to its end.
  for (int source = anchor; source < model_.rowCount(); ++source) {
    const QModelIndex shown = filter_.mapFromSource(model_.index(source, 0));
    if (shown.isValid()) {
      table_->scrollTo(shown, current.isValid() ? QAbstractItemView::PositionAtCenter : QAbstractItemView::PositionAtTop);
      return;
    }
  }
  table_->scrollToBottom();
}

void LineMonitorWindow::applyAddressFilter() {
  bool ok = false;
  // An empty box does not parse, so ok is false and the address filter is switched off with -1.
  const int a = address_->text().trimmed().toInt(&ok);
  keepPlace([&] { filter_.setAddress(ok ? a : -1); });
  showCount();
}

void LineMonitorWindow::setLogging(bool on) {
  // Switching on twice keeps the log already open.
  if (on && !log_) log_ = std::make_unique<RotatingLog>(lineLogFolder(programDir_));
  if (!on) log_.reset();
  // Called from code, this ticks the box, whose toggled signal calls setLogging() again. That
  // second call finds the log and the box already in agreement and ends, so there is no loop.
  if (logBox_->isChecked() != on) logBox_->setChecked(on);
}

QString LineMonitorWindow::shownText(bool selectedOnly) const {
  QList<int> rows;
  if (selectedOnly && table_->selectionModel())
    for (const QModelIndex& i : table_->selectionModel()->selectedRows()) rows.append(i.row());
  // With nothing selected, copying takes all the rows shown.
  if (rows.isEmpty())
    for (int r = 0; r < filter_.rowCount(); ++r) rows.append(r);
  // The selection may list rows in the order they were picked; the text follows the table.
  std::sort(rows.begin(), rows.end());
  QString text;
  for (int r : rows) text += rowText(model_.row(filter_.mapToSource(filter_.index(r, 0)).row())) + QStringLiteral("\r\n");
  return text;
}

void LineMonitorWindow::saveToFile() {
  const QString path = chooseSaveFile();
  if (path.isEmpty()) return;
  QFile file(path);
  const QByteArray bytes = shownText(false).toUtf8();
  // A write that takes fewer bytes than given counts as failed, like a file that does not open.
  const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
  // The result borrows the count label and stays until the next showCount().
  count_->setText(saved ? QStringLiteral("已保存") : QStringLiteral("保存失败：") + path);
}

void LineMonitorWindow::showCount() {
  // Rows passing the filter against rows in the model; rows waiting behind a pause are not
  // counted.
  count_->setText(QStringLiteral("%1 / %2 行").arg(filter_.rowCount()).arg(model_.rowCount()));
}

}  // namespace caption::app

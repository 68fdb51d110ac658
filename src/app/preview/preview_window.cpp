/*
 * Shows live pictures of the simulated devices on the chosen port. While the window is visible, a
 * timer calls refresh(), which takes a snapshot of the line, rebuilds the labels if the addresses
 * changed, and renders one image per device. The lists addresses_ and images_ share one index i,
 * while screens_ holds two labels per device: the screen at 2i and its caption at 2i + 1. lay()
 * alone decides the final grid cells, and the sizing methods fit the window to them.
 */
#include "app/preview/preview_window.h"

#include <algorithm>

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "lines/named_port.h"
#include "app/widget_helpers.h"
#include "sim/screen.h"

namespace caption::app {

namespace {
constexpr int kColumns = 2;  // at most; fewer where the window is narrower
constexpr int kShownWidth = 360;  // half the video frame
constexpr int kShownHeight = 288;
}  // namespace

PreviewWindow::PreviewWindow(const NamedPort& port, QWidget* parent) : QWidget(parent), port_(port) {
  setWindowFlags(Qt::Window);
  setObjectName(QStringLiteral("PreviewWindow"));
  setWindowTitle(QStringLiteral("模拟字幕机画面预览"));
  auto* column = new QVBoxLayout(this);
  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("PreviewNote"));
  column->addWidget(note_);
  // The screens scroll when there are more devices than the screen has room for.
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  auto* screens = new QWidget(scroll_);
  grid_ = new QGridLayout(screens);
  // The screens and their captions keep together at the top left, however large the window.
  grid_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  scroll_->setWidget(screens);
  column->addWidget(scroll_);
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &PreviewWindow::refresh);
  // The clock behind the time given to the renderer; it runs on while the window is hidden,
  // whereas the refresh timer starts only in showEvent().
  since_.start();
}

void PreviewWindow::rebuild(const QList<int>& addresses) {
  // Must be read before addresses_ is replaced below.
  const bool hadScreens = !addresses_.isEmpty();
  for (QLabel* label : screens_) label->deleteLater();
  screens_.clear();
  images_.clear();
  addresses_ = addresses;
  for (qsizetype i = 0; i < addresses.size(); ++i) {
    auto* caption = new QLabel(QStringLiteral("地址码 %1").arg(addresses[i]), this);
    auto* screen = new QLabel(this);
    screen->setObjectName(QStringLiteral("Screen%1").arg(addresses[i]));
    screen->setFixedSize(kShownWidth, kShownHeight);
    grid_->addWidget(caption, 0, 0);  // laid out in lay()
    grid_->addWidget(screen, 1, 0);
    caption->show();
    screen->show();
    // Screen first, then caption: lay() and refresh() find the labels by this order.
    screens_.append(screen);
    screens_.append(caption);  // removed with the screens on the next rebuild
    images_.append(QImage());
  }
  // No real layout has 0 columns, so this keeps lay() from returning early and leaving all new
  // labels in the first cells.
  columns_ = 0;
  lay();
  if (isVisible() && hadScreens) fitToScreen();  // the first screens: the station places the window
}

int PreviewWindow::columnsThatFit() const {
  const int room = scroll_->viewport()->width() - grid_->contentsMargins().left() - grid_->contentsMargins().right();
  const int each = kShownWidth + grid_->horizontalSpacing();
  // n columns need only n - 1 gaps, so one gap is added to the room before dividing. With a
  // spacing of 6, a room of 726 gives 732 / 366 = 2 columns, and 725 gives 1. The clamp keeps one
  // column even in a window too narrow for it.
  return std::clamp((room + grid_->horizontalSpacing()) / std::max(1, each), 1, kColumns);
}

void PreviewWindow::lay() {
  // A window not yet shown has no settled width to go by, so the full column count is assumed;
  // showEvent() calls lay() again.
  const int columns = isVisible() ? columnsThatFit() : kColumns;
  if (columns == columns_) return;
  columns_ = columns;
  for (qsizetype i = 0; i < addresses_.size(); ++i) {
    QLabel* screen = screens_[i * 2];
    QLabel* caption = screens_[i * 2 + 1];
    grid_->removeWidget(caption);
    grid_->removeWidget(screen);
    // Each line of devices takes two grid rows, caption above screen. With 2 columns, device 3
    // gets row 2 and column 1, and its screen goes to row 3.
    const int row = static_cast<int>(i / columns) * 2;
    const int column = static_cast<int>(i % columns);
    grid_->addWidget(caption, row, column);
    grid_->addWidget(screen, row + 1, column);
  }
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  lay();  // as many columns as the width takes
}

QSize PreviewWindow::wantedSize() const {
  QWidget* screens = scroll_->widget();
  // Brings the inner widget up to date with its labels before its size hint is read.
  screens->adjustSize();
  const QMargins margins = layout()->contentsMargins();
  const int bar = scroll_->verticalScrollBar()->sizeHint().width();
  // Added up by hand, because a scroll area limits its own size hint and would ask for less than
  // all screens need. The scroll bar's width is reserved even when no bar shows.
  return {std::max(note_->sizeHint().width(), screens->sizeHint().width() + bar) + margins.left() + margins.right(),
          note_->sizeHint().height() + layout()->spacing() + screens->sizeHint().height() + margins.top() +
              margins.bottom()};
}

QSize PreviewWindow::leastSize() const {
  const QMargins margins = layout()->contentsMargins();
  const int bar = scroll_->verticalScrollBar()->sizeHint().width();
  const int caption = fontMetrics().height() + 2 * grid_->verticalSpacing();
  // Room for one column and for a caption with half a screen (144 pixels) below it; the rest is
  // reached by scrolling.
  return {kShownWidth + bar + margins.left() + margins.right() + 2 * grid_->contentsMargins().left(),
          note_->sizeHint().height() + layout()->spacing() + caption + kShownHeight / 2 + margins.top() +
              margins.bottom()};
}

void PreviewWindow::fitToScreen() {
  const QScreen* place = screen();
  if (place == nullptr) return;
  // No larger than the free area right and below of the window's frame.
  const QRect free = place->availableGeometry();
  const QRect frame = frameGeometry();
  const QSize decorations = frame.size() - geometry().size();
  // QRect::right() is the last pixel inside, hence the + 1. With a free area ending at pixel 1919
  // and a frame starting at 100, 1820 pixels remain, less the frame's borders, as resize() counts
  // without them.
  const QSize room = QSize(free.right() + 1 - frame.left(), free.bottom() + 1 - frame.top()) - decorations;
  // Near the screen's edge the room may be tiny or negative, so it is raised to the least size
  // first. The result can then reach past the edge, which is why the position is corrected
  // afterwards.
  resize(wantedSize().boundedTo(room.expandedTo(leastSize())));
  keepOnScreen(this);
}

void PreviewWindow::refresh() {
  // A copy of the devices' states: the line's worker may be sending to them meanwhile.
  const std::optional<NamedPort::SimulatedScreens> line = port_.simulatedScreens();
  const QList<int> addresses = line ? line->addresses : QList<int>();
  // Labels are reused while the addresses stay the same. A port that is not simulated gives an
  // empty list, which removes the old screens.
  if (addresses != addresses_) rebuild(addresses);
  note_->setText(line ? QStringLiteral("端口 %1：%2 台模拟字幕机").arg(line->portName).arg(addresses.size())
                     : QStringLiteral("当前选择的端口不是模拟线路，没有可预览的画面。"));
  for (qsizetype i = 0; i < addresses_.size(); ++i) {
    // line is set whenever this loop runs, since without it addresses_ is empty by now.
    images_[i] = sim::renderScreen(line->states[i], since_.elapsed());
    // Only the label gets the reduced picture; images_ keeps the rendered size for screenOf().
    screens_[i * 2]->setPixmap(QPixmap::fromImage(
        images_[i].scaled(kShownWidth, kShownHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  }
}

QImage PreviewWindow::screenOf(int address) const {
  const qsizetype i = addresses_.indexOf(address);
  // An unknown address gives a null image; a known one gives the picture of the last refresh,
  // which may be old if the window is hidden.
  return i < 0 ? QImage() : images_[i];
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Fills the screens at once instead of waiting for the first tick. The columns are counted
  // afterwards, now that the window is visible and its real width applies.
  refresh();
  lay();
  timer_.start();
}

void PreviewWindow::hideEvent(QHideEvent* event) {
  // No pictures are rendered while nobody can see them.
  timer_.stop();
  QWidget::hideEvent(event);
}

}  // namespace caption::app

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
constexpr int kColumns = 2;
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
  scroll_->setWidget(screens);
  column->addWidget(scroll_);
  timer_.setInterval(kRefreshMs);
  connect(&timer_, &QTimer::timeout, this, &PreviewWindow::refresh);
  since_.start();
}

void PreviewWindow::rebuild(const QList<int>& addresses) {
  for (QLabel* label : screens_) label->deleteLater();
  screens_.clear();
  images_.clear();
  addresses_ = addresses;
  for (qsizetype i = 0; i < addresses.size(); ++i) {
    auto* caption = new QLabel(QStringLiteral("地址码 %1").arg(addresses[i]), this);
    auto* screen = new QLabel(this);
    screen->setObjectName(QStringLiteral("Screen%1").arg(addresses[i]));
    screen->setFixedSize(kShownWidth, kShownHeight);
    const int row = static_cast<int>(i / kColumns) * 2;
    const int column = static_cast<int>(i % kColumns);
    grid_->addWidget(caption, row, column);
    grid_->addWidget(screen, row + 1, column);
    caption->show();
    screen->show();
    screens_.append(screen);
    screens_.append(caption);  // removed with the screens on the next rebuild
    images_.append(QImage());
  }
  if (isVisible()) fitToScreen();
}

void PreviewWindow::fitToScreen() {
  const QScreen* place = screen();
  if (place == nullptr) return;
  QWidget* screens = scroll_->widget();
  screens->adjustSize();
  // As large as the screens ask for, no larger than the free area less the window's frame.
  const QSize decorations = frameGeometry().size() - geometry().size();
  const QSize room = place->availableGeometry().size() - decorations;
  const QMargins margins = layout()->contentsMargins();
  const int bar = scroll_->verticalScrollBar()->sizeHint().width();
  const QSize wanted(std::max(note_->sizeHint().width(), screens->sizeHint().width() + bar) + margins.left() +
                         margins.right(),
                     note_->sizeHint().height() + layout()->spacing() + screens->sizeHint().height() + margins.top() +
                         margins.bottom());
  resize(wanted.boundedTo(room));
  keepOnScreen(this);
}

void PreviewWindow::refresh() {
  // A copy of the devices' states: the line's worker may be sending to them meanwhile.
  const std::optional<NamedPort::SimulatedScreens> line = port_.simulatedScreens();
  const QList<int> addresses = line ? line->addresses : QList<int>();
  if (addresses != addresses_) rebuild(addresses);
  note_->setText(line ? QStringLiteral("端口 %1：%2 台模拟字幕机").arg(line->portName).arg(addresses.size())
                     : QStringLiteral("当前选择的端口不是模拟线路，没有可预览的画面。"));
  for (qsizetype i = 0; i < addresses_.size(); ++i) {
    images_[i] = sim::renderScreen(line->states[i], since_.elapsed());
    screens_[i * 2]->setPixmap(QPixmap::fromImage(
        images_[i].scaled(kShownWidth, kShownHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
  }
}

QImage PreviewWindow::screenOf(int address) const {
  const qsizetype i = addresses_.indexOf(address);
  return i < 0 ? QImage() : images_[i];
}

void PreviewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  refresh();
  fitToScreen();
  timer_.start();
}

void PreviewWindow::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}

}  // namespace caption::app

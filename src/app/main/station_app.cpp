#include "app/main/station_app.h"

#include "app/main/picture_panel.h"
#include "app/main/qr_panel.h"
#include "app/monitor/line_monitor_window.h"
#include "app/preview/preview_window.h"
#include "app/schedule/schedule_panel.h"

#include "app/shapes.h"
#include "app/window_places.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "lines/port_table.h"
#include "link/port_map.h"
#include "schedule/port_lock.h"
#include "window_model/device_list.h"
#include "window_model/port_selection.h"
#include "window_model/send_mode.h"
#include "runner/operation_executor.h"
#include "window_model/startup.h"
#include "window_model/auto_close_countdown.h"

namespace caption::app {

namespace {

// "立即运行" in the window: the entry goes out through the operations on the line's worker, on
// the port chosen in the window; with no port chosen it is refused as the window's own sends
// refuse it. The worker sets the line and the port's state for each run.
class WindowScheduleExecutor final : public schedule::Executor {
 public:
  const SendContext* line = nullptr;
  bool portChosen = false;

  schedule::RunResult run(const schedule::Content& content, const schedule::Target& target, bool verify) override {
    if (line == nullptr) return schedule::RunResult{false, QString(), {}, 0};
    if (!portChosen) {
      const QString text = QStringLiteral("串口关闭，先选择串口");
      tell(line->op, Icon::Error, QStringLiteral("错误"), text);
      return schedule::RunResult{false, text, {}, 0};
    }
    return OperationExecutor(*line).run(content, target, verify);
  }
};

// Space, Enter or Return: what presses a button from the keyboard.
bool isPressKey(QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->modifiers() & ~Qt::KeypadModifier) return false;
  return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

void underline(QLabel* label, bool on) {
  QFont font = label->font();
  font.setUnderline(on);
  label->setFont(font);
}

}  // namespace

StationApp::StationApp(const QString& programDir, Clock& clock, LineWorker::Mode lineMode)
    : port_(clock),
      window_(std::make_unique<MainWindow>()),
      form2_(new Form2(window_.get())),
      op_(*window_),
      files_(programDir),
      ctx_{station_, line_, op_, files_, {}},
      scheduleExecutor_(std::make_unique<WindowScheduleExecutor>()),
      line_(port_, clock, lineMode) {
  ctx_.portDevice = [this](int index) {
    return resolvePortName(QStringLiteral("COM%1").arg(index),
                           parsePortMap(files_.ReadSaveFile(QString::fromLatin1(kPortMapSaveName))));
  };
  // The label says when the chosen port is unplugged or its network line is down, and clears
  // when the next operation finds it again. The port tells it on the line's worker.
  port_.onLineState = [this](int state) {
    QMetaObject::invokeMethod(
        this,
        [this, state] {
          station_.lineState = state;
          refreshLinkStatus(station_);
          if (!rendering_ && !tearingDown_) render();
        },
        Qt::AutoConnection);
  };
  // One program at a time on a line: the schedule service takes the same lock per run.
  line_.link().claimPort = schedule::claimPort;
  line_.link().releasePort = schedule::releasePort;
  // A box shows over the window as the operation has left it so far.
  op_.beforeAsk = [this](const Message&) {
    if (!tearingDown_ && !rendering_) render();
  };
  timer4_.setInterval(1000);
  connect(&timer4_, &QTimer::timeout, this, &StationApp::tick);
  window_->installEventFilter(this);
  bind();
}

void StationApp::showPortList() {
  QComboBox* list = window_->combo1();
  const QStringList entries =
      portListEntries(parsePortMap(files_.ReadSaveFile(QString::fromLatin1(kPortMapSaveName))));
  for (int i = 0; i < list->count() && i < entries.size(); ++i) list->setItemText(i, entries[i]);
  list->view()->setMinimumWidth(list->view()->sizeHintForColumn(0) + 2 * list->view()->frameWidth());
}

StationApp::~StationApp() {
  // What runs on the line stops first; nothing of it comes back any more.
  line_.cancel();
  // The window's children still send events while it is destroyed; by then it is no longer a
  // MainWindow, so the filter must not look at it.
  tearingDown_ = true;
  window_.reset();
}

void StationApp::start() {
  Station& st = station_;
  st.StartupDone = false;
  st.Form2Visible = true;
  form2_->showSplash();

  restoreSettings(ctx_);
  ApplySendMode(ctx_);  // the first layout, in mode 0
  window_->setWindowTitle(st.windowTitle);
  render();
  window_->show();
  form2_->hide();  // the splash goes as the main window shows, before the last mode's notice
  st.Form2Visible = false;
  restoreAddressMode(ctx_);
  if (savedSendMode(ctx_) >= 4) fillFontLists();  // the picture modes read the saved font index
  restoreSendMode(ctx_);
  st.StartupDone = true;
  render();
  actOnLine([this] { return testSavedPort(ctx_); });
}

void StationApp::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  // A request still running stops at its next frame, block or address and closes the line.
  line_.cancel();
  timer4_.stop();
  for (QWidget* shown : std::initializer_list<QWidget*>{preview_, lineMonitor_, schedule_})
    if (shown != nullptr && shown->isVisible()) rememberPlace(shown);
  saveAtShutdown(ctx_);
  form2_->close();
}

void StationApp::act(const std::function<void()>& operation) {
  // A box the handler shows keeps the schedule panel's sends back until it is answered.
  const bool outer = !busy_;
  busy_ = true;
  operation();
  if (outer) busy_ = false;
  if (station_.countdown.running && !timer4_.isActive()) timer4_.start();
  render();
}

void StationApp::actOnLine(const std::function<Task<void>()>& start) {
  if (busy_ || shutDown_) return;  // dropped: one operation at a time, input is never replayed
  busy_ = true;
  op_.blockInput(true);
  Task<void> task = start();
  if (task.done()) {
    finishOnLine();
    return;
  }
  running_ = std::move(task);
  render();
  // The task ends on the window's thread when its last request came back; it is let go of
  // outside its own frame.
  running_.onDone([this] { QMetaObject::invokeMethod(this, [this] { finishOnLine(); }, Qt::QueuedConnection); });
}

void StationApp::finishOnLine() {
  running_ = Task<void>();
  busy_ = false;
  op_.blockInput(reportBlocks_);
  if (station_.countdown.running && !timer4_.isActive()) timer4_.start();
  render();
  if (onIdle) onIdle();
}

void StationApp::runScheduleOnLine(std::function<void()> work, std::function<void()> after) {
  actOnLine([this, work, after] { return scheduleOnLine(work, after); });
}

Task<void> StationApp::scheduleOnLine(std::function<void()> work, std::function<void()> after) {
  auto* window = dynamic_cast<WindowScheduleExecutor*>(scheduleExecutor_.get());
  const bool portChosen = station_.Combo1 != 0;
  Task<bool> ran = onLine(ctx_, [window, portChosen, work](const SendContext& line) {
    if (window != nullptr) {
      window->line = &line;
      window->portChosen = portChosen;
    }
    work();
    if (window != nullptr) window->line = nullptr;
    return true;
  });
  co_await ran;
  after();
}

void StationApp::hideSecondaryWindow() {
  station_.Form2Visible = false;
  form2_->hide();
}

PictureContext StationApp::pictureContextOf(WorkSurface& surface,
                                            const std::function<QString(const QString&, const QString&)>& pick) {
  return PictureContext{ctx_, surface, pick, [this] { hideSecondaryWindow(); }};
}

void StationApp::tick() {
  if (!CountdownTick(station_)) timer4_.stop();
  render();
}

bool StationApp::eventFilter(QObject* watched, QEvent* event) {
  if (tearingDown_) return false;
  if (watched == window_.get()) {
    if (event->type() == QEvent::Close) shutDown();
    if (event->type() == QEvent::WindowStateChange && station_.StartupDone &&
        !window_->isMinimized()) {
      restoreAddressMode(ctx_);  // `RefreshMainWindow`: the saved option comes back
      render();
    }
    if (event->type() == QEvent::MouseMove) hoverNothing();
    if (event->type() == QEvent::Move && !placeAgain_.isEmpty()) placeAgainBesideMain();
    return false;
  }
  if (watched == window_->listView1()->viewport() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
    QTreeWidget* list = window_->listView1();
    const int row = list->indexOfTopLevelItem(list->itemAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
    act([&] {
      if (row >= 0) selectRow(ctx_, row);
      if (!station_.ListView1.isEmpty()) deleteDevice(ctx_);
    });
    return true;
  }
  if ((watched == preview_ || watched == lineMonitor_ || watched == schedule_) && event->type() == QEvent::Hide &&
      !shutDown_) {
    rememberPlace(static_cast<QWidget*>(watched));
    return false;
  }
  if (watched == form2_ && (event->type() == QEvent::Close || event->type() == QEvent::Hide) &&
      station_.StartupDone) {
    station_.Form2Visible = false;  // the viewer or dialog closed
    reportBlocks_ = false;  // a scan report blocked the main window while it showed
    if (!busy_) op_.blockInput(false);
    return false;
  }
  if (watched == window_->label8() && (event->type() == QEvent::MouseButtonRelease || isPressKey(event))) {
    toggleOtherFunctions();
    return true;
  }
  // The labels that act as buttons show the keyboard focus underlined; an item of the panel
  // shows it as the mouse over it does.
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const bool in = event->type() == QEvent::FocusIn;
    if (watched == window_->label8()) underline(window_->label8(), in);
    for (int i = 0; i <= 20; ++i)
      if (watched == window_->label2(i)) {
        underline(window_->label2(i), in);
        if (in && i < 20) hoverItem(i);
        if (!in) hoverNothing();
      }
  }
  if (watched == window_->frame1() && event->type() == QEvent::MouseMove) hoverNothing();
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    for (int i = 0; i < 20; ++i)
      if (watched == window_->label2(i)) hoverItem(i);
  }
  if (event->type() == QEvent::MouseButtonRelease || isPressKey(event)) {
    for (int i = 0; i <= 20; ++i)
      if (watched == window_->label2(i)) {
        otherFunctionClicked(i);
        return true;
      }
  }
  return false;
}

void StationApp::placeAgainBesideMain() {
  const QList<QPointer<QWidget>> windows = std::exchange(placeAgain_, {});
  for (const QPointer<QWidget>& w : windows) {
    if (w.isNull() || !w->isVisible()) continue;
    const QString name = w == preview_ ? kPreviewPlace : w == lineMonitor_ ? kMonitorPlace : kSchedulePlace;
    QSize least = w->minimumSizeHint();
    if (w == preview_) least = preview_->leastSize();
    placeWindow(w, name, w->size(), least.boundedTo(w->size()));
  }
  // Still no frame: the main window's next move tries again.
  if (!frameMargins(window_.get()).isNull()) placeAgain_.clear();
}

void StationApp::toggleOtherFunctions() {
  QLabel* toggle = window_->label8();
  const bool opening = toggle->text() != QStringLiteral("收起其他功能");
  toggle->setText(opening ? QStringLiteral("收起其他功能") : QStringLiteral("打开其他功能"));
  otherFunctionsOpen_ = !otherFunctionsOpen_;
  window_->frame13()->setVisible(!opening);
  for (QWidget* w : std::initializer_list<QWidget*>{window_->frame1(), window_->label2(20), window_->label19(),
                                                   window_->shape3(), window_->line3(), window_->line5()})
    w->setVisible(opening);
}

void StationApp::hoverItem(int index) {
  if (hoverIndex_ == index + 128) return;
  window_->setItemHighlighted(index, true);
  if (hoverIndex_ >= 128) window_->setItemHighlighted(hoverIndex_ - 128, false);
  hoverIndex_ = index + 128;
}

void StationApp::hoverNothing() {
  if (hoverIndex_ < 128) return;
  hoverIndex_ -= 128;
  window_->setItemHighlighted(hoverIndex_, false);
}

}  // namespace caption::app

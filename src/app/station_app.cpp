#include "app/station_app.h"

#include "app/picture_panel.h"
#include "app/qr_panel.h"
#include "app/schedule_panel.h"

#include "app/shapes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTreeWidget>

#include "lines/port_table.h"
#include "link/port_map.h"
#include "schedule/port_lock.h"
#include "station/device_list.h"
#include "station/port_selection.h"
#include "station/send_mode.h"
#include "runner/operation_executor.h"
#include "station/startup.h"
#include "station/auto_close_countdown.h"

namespace caption::app {

namespace {

// "立即运行" in the window: the entry goes out through the operations on the port chosen in the
// window; with no port chosen it is refused as the window's own sends refuse it.
class WindowScheduleExecutor final : public schedule::Executor {
 public:
  WindowScheduleExecutor(const Station& station, SendContext ctx) : station_(station), ctx_(ctx), inner_(ctx) {}
  schedule::RunResult run(const schedule::Content& content, const schedule::Target& target, bool verify) override {
    if (station_.Combo1 == 0) {
      const QString text = QStringLiteral("串口关闭，先选择串口");
      tell(ctx_.op, Icon::Error, QStringLiteral("错误"), text);
      return schedule::RunResult{false, text, {}, 0};
    }
    return inner_.run(content, target, verify);
  }

 private:
  const Station& station_;
  SendContext ctx_;
  OperationExecutor inner_;
};

}  // namespace

StationApp::StationApp(const QString& programDir, Clock& clock)
    : port_(clock),
      window_(std::make_unique<MainWindow>()),
      form2_(new Form2(window_.get())),
      op_(*window_),
      link_(port_, clock, op_),
      files_(programDir),
      ctx_{station_, link_, op_, files_, {}},
      scheduleExecutor_(std::make_unique<WindowScheduleExecutor>(station_, SendContext{link_, op_, programDir})) {
  ctx_.portDevice = [this](int index) {
    return resolvePortName(QStringLiteral("COM%1").arg(index),
                           parsePortMap(files_.ReadSaveFile(QString::fromLatin1(kPortMapSaveName))));
  };
  bindPortSelection(ctx_);
  // The label says when the chosen port is unplugged or its network line is down, and clears
  // when the next operation finds it again.
  port_.onLineState = [this](int state) {
    station_.lineState = state;
    refreshLinkStatus(station_);
  };
  // One program at a time on a line: the schedule service takes the same lock per run.
  link_.claimPort = schedule::claimPort;
  link_.releasePort = schedule::releasePort;
  // A box shows over the panels the operation has switched to (the mode-6 notice comes after
  // its panel). A port that an operation found missing is deselected before its box shows.
  op_.beforeAsk = [this](const Message& message) {
    if (tearingDown_) return;
    forgetMissingPort(ctx_, message.linkError);
    if (!rendering_) render();
  };
  op_.onHideSecondaryWindow = [this] {
    station_.Form2Visible = false;
    form2_->hide();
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
  ctx_.clock().processEvents();

  restoreSettings(ctx_);
  ApplySendMode(ctx_);  // the first layout, in mode 0
  window_->setWindowTitle(st.windowTitle);
  render();
  window_->show();
  form2_->hide();  // the splash goes as the main window shows, before the last mode's notice
  st.Form2Visible = false;
  restoreAddressMode(ctx_);
  restoreSendMode(ctx_);
  st.StartupDone = true;
  render();
  ctx_.clock().processEvents();
  act([&] { testSavedPort(ctx_); });
}

void StationApp::shutDown() {
  if (shutDown_) return;
  shutDown_ = true;
  timer4_.stop();
  saveAtShutdown(ctx_);
  form2_->close();
}

void StationApp::act(const std::function<void()>& operation) {
  // An operation may let events through while it waits on the line; the schedule panel sees
  // the flag and keeps its own sends back until the operation ends.
  const bool outer = !busy_;
  busy_ = true;
  operation();
  if (outer) busy_ = false;
  if (station_.countdown.running && !timer4_.isActive()) timer4_.start();
  render();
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
  if (watched == form2_ && (event->type() == QEvent::Close || event->type() == QEvent::Hide) &&
      station_.StartupDone) {
    station_.Form2Visible = false;  // the viewer or dialog closed
    op_.setMainWindowEnabled(true);  // a scan report blocked the main window while it showed
    return false;
  }
  if (watched == window_->label8() && event->type() == QEvent::MouseButtonRelease) {
    toggleOtherFunctions();
    return true;
  }
  if (watched == window_->frame1() && event->type() == QEvent::MouseMove) hoverNothing();
  if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
    for (int i = 0; i < 20; ++i)
      if (watched == window_->label2(i)) hoverItem(i);
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    for (int i = 0; i <= 20; ++i)
      if (watched == window_->label2(i)) {
        otherFunctionClicked(i);
        return true;
      }
  }
  return false;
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

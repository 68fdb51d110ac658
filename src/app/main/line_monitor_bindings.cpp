// The line monitor's place in the station: an entry of the main window's context menu and the
// shortcut Ctrl+L, both opening "通信监视".

#include <QAction>
#include <QDateTime>

#include "app/widget_helpers.h"
#include "app/window_places.h"
#include "app/monitor/line_monitor_window.h"
#include "app/main/station_app.h"

namespace caption::app {

void StationApp::bindLineMonitor() {
  auto* open = new QAction(QStringLiteral("通信监视"), window_.get());
  open->setObjectName(QStringLiteral("lineMonitorAction"));
  open->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
  open->setShortcutContext(Qt::WindowShortcut);
  window_->addAction(open);
  window_->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(open, &QAction::triggered, this, &StationApp::openLineMonitor);
  // The recorder keeps the line's events from now on, for a monitor opened later.
  LineRecorder* recorder = &lineRecorder_;
  line_.post([recorder](DeviceLink& link) { link.setTap(recorder); });
}

void StationApp::openLineMonitor() {
  if (lineMonitor_ == nullptr) {
    Clock& clock = line_.link().clock();  // read-only: the time the link stamps its events with
    const qint64 toEpoch = QDateTime::currentMSecsSinceEpoch() - clock.nowMs();
    lineMonitor_ = new LineMonitorWindow(lineRecorder_, toEpoch, files_.programDir(), window_.get());
    lineMonitor_->installEventFilter(this);
  }
  if (!lineMonitor_->isVisible()) placeWindow(lineMonitor_, kMonitorPlace, lineMonitor_->size(), lineMonitor_->minimumSizeHint());
  lineMonitor_->show();
  lineMonitor_->raise();
}

}  // namespace caption::app

// The other-functions items and the top buttons that switch what the devices show.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "app/main/station_app.h"
#include "window_sends/device_sends.h"

namespace caption::app {

// The display-item combo box takes its index from the model before the handler is connected. The
// handler listens to `activated`, which fires on a user's pick, even of the entry already chosen,
// and not on setCurrentIndex, so start-up sends nothing.
void StationApp::bindOtherFunctions() {
  MainWindow& w = *window_;
  w.combo20()->setCurrentIndex(station_.Combo20);
  connect(w.combo20(), &QComboBox::activated, this, [this](int index) {
    station_.Combo20 = index;
    actOnLine([this, index] { return SendDisplayItems(ctx_, index); });
  });
  // State 0 goes to command11(1), "关闭字幕", and state 1 to command11(2), "恢复字幕". command11(0)
  // chooses the serial port and is not bound here.
  for (int state = 0; state < 2; ++state)
    connect(w.command11(state + 1), &QPushButton::clicked, this,
            [this, state] { actOnLine([this, state] { return switchSubtitle(state); }); });
}

// Waits for the switch frame, then for the pause. The bool from the first task is not looked at,
// so the pause follows a send that reports false too.
Task<void> StationApp::switchSubtitle(int state) {
  Task<bool> sent = SendSubtitleSwitch(ctx_, state);
  co_await sent;
  // The pause after the top buttons' frame, kept on the line.
  Task<bool> paused = onLine(ctx_, [](const SendContext& line) {
    line.clock().sleepMs(50);
    return true;
  });
  co_await paused;
}

void StationApp::otherFunctionClicked(int index) {
  const ItemDispatch item = otherFunctionItem(index);
  switch (item.action) {
    case ItemAction::DisplayFunction:
    case ItemAction::SubtitleOff:
    case ItemAction::SubtitleOn:
    case ItemAction::Restart:
      actOnLine([this, index] { return discard(runSendingItem(ctx_, index)); });
      return;
    case ItemAction::DisplayItems:
      station_.Label19 = lastOperationLine(index);
      render();
      window_->combo20()->setEnabled(true);
      // Nothing is sent here: a pick in the list emits `activated`, and the handler from
      // bindOtherFunctions sends it.
      window_->popUp(window_->combo20(), window_->label2(11));
      return;
    case ItemAction::Help:
      showHelp(otherFunctionsHelp());
      return;
    default:  // the read-backs and the administration dialogs
      station_.Label19 = lastOperationLine(index);
      render();
      deviceItemClicked(index);
      return;
  }
}

}  // namespace caption::app

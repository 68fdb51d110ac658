// The help buttons: the topic's file in `Form2`.
#include <QPushButton>

#include "app/main/station_app.h"

namespace caption::app {

void StationApp::bindHelp() {
  connect(window_->command4(), &QPushButton::clicked, this, [this] { showHelp(mainHelp(station_)); });
  connect(window_->command23(), &QPushButton::clicked, this, [this] { showHelp(deviceListHelp()); });
  form2_->installEventFilter(this);
}

void StationApp::showHelp(const HelpRequest& help) {
  // `ShowHelpFile`: while the viewer is open the start-up-sensitive selectors send nothing.
  station_.Form2Visible = true;
  form2_->showReport(help.title, ReadHelpFile(files_, help.file), QSize(8300, 8600));
}

}  // namespace caption::app

#pragma once
// SIGTERM and SIGINT close the given window the normal way, so that its shut-down runs.
// (Where the platform has no such signals this does nothing.)

class QWidget;

namespace caption::app {

void closeOnQuitSignals(QWidget* window);

}  // namespace caption::app

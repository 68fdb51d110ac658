#pragma once
// SIGTERM and SIGINT close the given window the normal way, so that its shut-down runs, and end
// the program, also while a message box waits for an answer. (Where the platform has no such
// signals this does nothing.)

class QWidget;

namespace caption::app {

void closeOnQuitSignals(QWidget* window);
// True once such a signal came: a program whose start-up it interrupted does not enter its loop.
bool quitSignalled();

}  // namespace caption::app

/*
 * Installs no handler and ignores the window, so quitSignalled() is constantly false.
 */
#include "app/main/quit_signals.h"

namespace caption::app {

void closeOnQuitSignals(QWidget*) {}

bool quitSignalled() { return false; }

}  // namespace caption::app

/*
 * Gives closeOnQuitSignals an empty body, so callers need no platform check.
 */
#include "app/main/quit_signals.h"

namespace caption::app {

void closeOnQuitSignals(QWidget*) {}

}  // namespace caption::app

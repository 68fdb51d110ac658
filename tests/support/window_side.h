#pragma once
// What the tests of the window's side of the operations share: the settings model on an
// in-memory line in virtual time, its line's worker running each request at once on the test's
// thread, a recording operator (which also hears the link outside a request), and a program
// directory of its own. Tests derive their fixtures from it beside ::testing::Test.

#include <QTemporaryDir>

#include "link/memory_line.h"
#include "window_model/context.h"
#include "support/recording_operator.h"

namespace caption::testing {

struct WindowSide {
  VirtualClock clock;
  MemoryLine line{clock};
  RecordingOperator op{&clock};
  LineWorker worker{line, clock, LineWorker::Mode::Inline, &op};
  DeviceLink& link = worker.link();
  QTemporaryDir dir;
  SaveFiles files{dir.path()};
  Station station;
  Context ctx{station, worker, op, files, {}};
};

}  // namespace caption::testing

#pragma once
// What every captionctl command that talks to devices works with: the port named by the global
// options, the terminal operator, the program directory's files, and who the content goes to.

#include <QCommandLineParser>
#include <QCoreApplication>
#include <memory>

#include "link/clock.h"
#include "link/line_log.h"
#include "link/line_trace.h"
#include "lines/named_port.h"
#include "send/send_steps.h"
#include "window_model/save_files.h"
#include "tools/captionctl.h"
#include "tools/cli_options.h"
#include "tools/console_operator.h"
#include "worker/line_worker.h"

namespace caption {

struct CliSession {
  // `lineMode`: Inline for the commands (their only thread is their own); OwnThread for `serve`,
  // whose event loop must stay free while the line works.
  CliSession(const QString& programDir, const CliStreams& streams, bool assumeYes,
             LineWorker::Mode lineMode = LineWorker::Mode::Inline);

  RealClock clock;
  NamedPort port;  // a device path, a pseudo-terminal or the built-in simulated line
  ConsoleOperator op;
  // The line's worker. captionctl has no window to keep responsive: the requests run on its
  // own thread (inline), with the worker's link, clock and cancellation (SIGTERM raises it).
  LineWorker line;
  DeviceLink& link;
  SaveFiles files;
  SendContext ctx;  // what the operations take besides their request
  Delivery delivery;  // who the command's content goes to, from --broadcast, --address, --queue
  FILE* out;  // where a command prints a report
  // The line monitor's rows without a window: printed on `traceTo` (nullptr: not printed)
  // and/or appended to the rotating log under the program directory, as the operation runs.
  LineRecorder recorder;
  std::unique_ptr<RotatingLog> lineLog;
  std::unique_ptr<LineTraceWorker> trace;  // stopped (every row handed over) before the rest goes
  void startLineTrace(FILE* traceTo, bool toLog);
  ~CliSession();

  // Prints `text` as a terminal shows it (CR LF as LF) with a line end after it.
  void print(const QString& text);
};

// Exit status of an operation's outcome.
int exitStatus(Outcome outcome);
int exitStatus(const Result& result);

}  // namespace caption

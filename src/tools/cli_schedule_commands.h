#pragma once
// captionctl schedule: the schedule file from the command line, and the service that runs it.

#include "tools/cli_commands.h"
#include "schedule/run_log.h"
#include "schedule/schedule_file.h"

#include <functional>

namespace caption {

// `schedule run`: runs the program directory's schedule until SIGTERM or SIGINT.
int runScheduleService(CliSession& s, const QCommandLineParser& p);
// The schedule's loop on the session's line until `stopRequested` returns true (checked at least
// once a second); each run's record is printed and handed to `onRecord` (on the calling thread).
// The caller holds the service's lock. Used by `schedule run` and by `serve`, which runs it on a
// thread of its own.
int runScheduleLoop(CliSession& s, const QList<schedule::Entry>& entries, int grace,
                    const std::function<bool()>& stopRequested,
                    const std::function<void(const schedule::RunRecord&)>& onRecord);

// The schedule of the session's program directory; a damaged file prints its line and reason
// on the session's output and gives std::nullopt.
std::optional<QList<schedule::Entry>> loadScheduleOrSay(CliSession& s);

}  // namespace caption

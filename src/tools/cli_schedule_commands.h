#pragma once
// captionctl schedule: the schedule file from the command line, and the service that runs it.

#include "tools/cli_commands.h"
#include "schedule/schedule_file.h"

namespace caption {

// `schedule run`: runs the program directory's schedule until SIGTERM or SIGINT.
int runScheduleService(CliSession& s, const QCommandLineParser& p);

// The schedule of the session's program directory; a damaged file prints its line and reason
// on the session's output and gives std::nullopt.
std::optional<QList<schedule::Entry>> loadScheduleOrSay(CliSession& s);

}  // namespace caption

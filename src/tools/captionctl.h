#pragma once
// captionctl: the station's operations from a shell. Global options choose the port, the rate
// and the targets; a command names the operation and takes its own options.
//
//   captionctl [global options] COMMAND [command options] ARGUMENTS
//
// Exit status: 0 when the operation ran to its end (also when the delivery check listed
// failures), 1 when it stopped at an error message, 2 for a usage error.

#include <QStringList>
#include <cstdio>

namespace caption {

struct CliStreams {
  FILE* out = stdout;
  FILE* err = stderr;
  FILE* in = stdin;
  bool interactive = false;  // standard input is a terminal
};

// Runs captionctl with `args` (args[0] is the program name). Needs a QCoreApplication.
int runCaptionctl(const QStringList& args, const CliStreams& streams);

}  // namespace caption

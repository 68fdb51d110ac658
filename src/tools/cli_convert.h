#pragma once
// captionctl convert: a picture file converted as the picture send would, into a PBM file to
// preview. Needs no port: run in captionctl, or alone in captionctl-convert, which links only
// what converting a picture needs (captionctl hands `captionctl convert ...` over to it).

#include <QCommandLineParser>

#include "link/operator.h"
#include "tools/cli_options.h"

namespace caption {

// The command's name, synopsis, summary and options.
CommandText convertCommandText();

// Runs it with its parsed arguments: the station's messages go to `op`. Throws UsageError for
// bad arguments. Returns the exit status.
int runConvertCommand(Operator& op, const QCommandLineParser& parser);

}  // namespace caption

#include "tools/cli_session.h"

namespace caption {

CliSession::CliSession(const QString& programDir, const CliStreams& streams, bool assumeYes)
    : op(streams.out, streams.in, assumeYes, streams.interactive),
      link(port, clock, op),
      files(programDir),
      ctx{station, link, op, files, {}} {}

int intOption(const QCommandLineParser& parser, const QString& name, int min, int max, int fallback) {
  if (!parser.isSet(name)) return fallback;
  bool ok = false;
  const int value = parser.value(name).trimmed().toInt(&ok);
  if (!ok || value < min || value > max)
    throw UsageError{QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\"")
                         .arg(name)
                         .arg(min)
                         .arg(max)
                         .arg(parser.value(name))};
  return value;
}

int exitStatus(Outcome outcome) { return outcome == Outcome::Done ? 0 : 1; }

}  // namespace caption

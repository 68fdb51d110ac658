#include "tools/cli_session.h"

#include <QDateTime>
#include "schedule/port_lock.h"

namespace caption {

CliSession::CliSession(const QString& programDir, const CliStreams& streams, bool assumeYes, LineWorker::Mode lineMode)
    : port(clock),
      op(streams.out, streams.in, assumeYes, streams.interactive),
      line(port, clock, lineMode),
      link(line.link()),
      files(programDir),
      ctx{link, op, programDir},
      out(streams.out) {
  // The operations run on the worker's link straight from the commands: its boxes go to the
  // terminal.
  line.setRestingOperator(op);
  // The station window and a schedule service on the same line wait for each other's turn.
  link.claimPort = schedule::claimPort;
  link.releasePort = schedule::releasePort;
}

CliSession::~CliSession() {
  if (trace) trace->stop();
  link.setTap(nullptr);
}

void CliSession::startLineTrace(FILE* traceTo, bool toLog) {
  if (traceTo == nullptr && !toLog) return;
  if (toLog) lineLog = std::make_unique<RotatingLog>(lineLogFolder(files.programDir()));
  const qint64 toEpoch = QDateTime::currentMSecsSinceEpoch() - clock.nowMs();
  trace = std::make_unique<LineTraceWorker>(recorder, toEpoch, [this, traceTo](const LineRow& row) {
    const QString text = rowText(row);
    if (traceTo) {
      std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), traceTo);
      std::fflush(traceTo);
    }
    if (lineLog) lineLog->append(text);
  });
  link.setTap(&recorder);
}

void CliSession::print(const QString& text) {
  std::fputs((terminalText(text) + QLatin1Char('\n')).toUtf8().constData(), out);
  std::fflush(out);
}

int exitStatus(Outcome outcome) { return outcome == Outcome::Done ? 0 : 1; }
int exitStatus(const Result& result) { return exitStatus(result.outcome); }

}  // namespace caption

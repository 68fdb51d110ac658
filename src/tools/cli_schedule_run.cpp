// captionctl schedule run: the schedule as a service on the real clock, one program per port.
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <csignal>
#include <cstdio>

#include "schedule/port_lock.h"
#include "runner/operation_executor.h"
#include "schedule/service.h"
#include "tools/cli_schedule_commands.h"

namespace caption {

using namespace schedule;

namespace {

volatile std::sig_atomic_t stopSignal = 0;
// The line's worker: a stop ends the request that runs at its next frame, block or address.
LineWorker* stopLine = nullptr;

extern "C" void onStopSignal(int) {
  stopSignal = 1;
  if (stopLine != nullptr) stopLine->stopFromSignal();
}

// Each of the schedule's sends is one request on the line's worker.
class LineExecutor final : public Executor {
 public:
  LineExecutor(LineWorker& line, Operator& op, QString programDir)
      : line_(line), op_(op), programDir_(std::move(programDir)) {}
  RunResult run(const Content& content, const Target& target, bool verify) override {
    return line_.call<RunResult>(op_, programDir_, [&](const SendContext& ctx) {
      return OperationExecutor(ctx).run(content, target, verify);
    });
  }

 private:
  LineWorker& line_;
  Operator& op_;
  QString programDir_;
};

// The schedule file's state, to notice an edit (by `schedule add`, or by hand) while running.
struct FileStamp {
  QDateTime modified;
  qint64 size = -1;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? FileStamp{info.lastModified(), info.size()} : FileStamp{};
}

}  // namespace

int runScheduleLoop(CliSession& s, const QList<Entry>& entries, int grace, const std::function<bool()>& stopRequested,
                    const std::function<void(const RunRecord&)>& onRecord) {
  RunLog log(QDir(s.files.programDir()).filePath(QString::fromLatin1(kRunLogFileName)));
  LineExecutor executor(s.line, s.op, s.files.programDir());
  ServiceOptions options;
  options.graceSeconds = grace;
  options.portName = s.port.portName();
  // The service waits on the line's clock, whose pauses a stop cuts short.
  ScheduleService service(entries, executor, s.link.clock(), [] { return QDateTime::currentMSecsSinceEpoch(); }, log,
                          options);
  service.onRecord = [&s, &onRecord](const RunRecord& r) {
    s.print(RunLog::lineOf(r));
    if (onRecord) onRecord(r);
  };
  // The runs still print above; the problem goes to standard error so a service manager logs it.
  service.onLogProblem = [](const QString& text) { std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stderr); };
  // An edited file takes effect at once; a damaged one is named and the entries in use stay.
  const ScheduleFile file(s.files.programDir());
  FileStamp stamp = stampOf(file.path());
  service.changedEntries = [&]() -> std::optional<QList<Entry>> {
    const FileStamp now = stampOf(file.path());
    if (now == stamp) return std::nullopt;
    stamp = now;
    const ScheduleFile::Loaded loaded = file.load();
    if (loaded.problem) {
      s.print(QStringLiteral("定时表文件有误，仍按原条目运行：%1").arg(loaded.problem->text()));
      return std::nullopt;
    }
    s.print(QStringLiteral("定时表已更新：%1 个条目").arg(loaded.entries.size()));
    return loaded.entries;
  };
  service.run(stopRequested);
  return 0;
}

int runScheduleService(CliSession& s, const QCommandLineParser& p) {
  const int grace = intOption(p, QStringLiteral("grace"), 0, 86400, 300);
  const auto entries = loadScheduleOrSay(s);
  if (!entries) return 1;
  // One service per line; each run then claims the line itself, so that the station window can
  // use it between runs.
  PortLock lock(s.port.portName(), {}, QStringLiteral("schedule"));
  if (!lock.tryLock()) {
    s.print(lock.refusal());
    return 1;
  }
  stopSignal = 0;
  stopLine = &s.line;
  std::signal(SIGTERM, onStopSignal);
  std::signal(SIGINT, onStopSignal);
  s.print(QStringLiteral("定时服务已启动：%1 个条目，端口 %2").arg(entries->size()).arg(s.port.portName()));
  runScheduleLoop(s, *entries, grace, [] { return stopSignal != 0; }, {});
  std::signal(SIGTERM, SIG_DFL);
  std::signal(SIGINT, SIG_DFL);
  stopLine = nullptr;  // the service logged (and printed) its stop
  return 0;
}

}  // namespace caption

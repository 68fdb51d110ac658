#pragma once
// What the schedule asks of the station: send one content (or run one action) to one target.
// The station's operations stand behind it; tests put a recording fake there.

#include <QList>
#include <QString>

#include "schedule/entry.h"

namespace caption::schedule {

struct RunResult {
  bool sent = false;          // false: refused or stopped (message says why)
  QString message;            // the operation's own message, if any
  QList<int> failedAddresses;  // no answer to the delivery check, or to the presence check
  int linkError = 0;           // the link's error number; 0 when the line worked
  // Stopped part-way by a stop request (the service told to stop): `message` says how far it got.
  bool cancelled = false;
};

class Executor {
 public:
  virtual ~Executor() = default;
  // Runs `content` for `target`; with `verify` the targets are asked afterwards whether the
  // content arrived (never for all devices at once). Blocks until done.
  virtual RunResult run(const Content& content, const Target& target, bool verify) = 0;
};

// The targets as the log and the command line show them: "全部设备", "地址 12", "队列 3,12".
QString targetDisplay(const Target& t);

// The run log's outcome of an entry run at once by hand ("立即运行：已发送", "立即运行：未发送：…",
// "立即运行：通信错误 N…").
QString runNowOutcome(const RunResult& r);

}  // namespace caption::schedule

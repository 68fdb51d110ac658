#pragma once
// The executor used until the station's operations take requests: it names nothing on the
// line and reports every run as not sent, so the run log says honestly that nothing went out.

#include "schedule/executor.h"

namespace caption::schedule {

class RehearsalExecutor final : public Executor {
 public:
  RunResult run(const Content&, const Target&, bool) override {
    return RunResult{false, QStringLiteral("演练，未接入设备操作"), {}, 0};
  }
};

}  // namespace caption::schedule

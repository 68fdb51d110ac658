#pragma once
// An Executor that writes down every run (the wall-clock time, the content and the target)
// and answers from a script: by default every run is sent and every address answers.

#include <functional>
#include <string>
#include <vector>

#include "schedule/executor.h"

namespace caption::schedule::testing {

struct RecordedRun {
  qint64 wallSeconds = 0;
  Content content;
  Target target;
  bool verify = false;
};

class RecordingExecutor final : public Executor {
 public:
  explicit RecordingExecutor(std::function<qint64()> wallSeconds) : wallSeconds_(std::move(wallSeconds)) {}

  RunResult run(const Content& content, const Target& target, bool verify) override {
    runs.push_back({wallSeconds_(), content, target, verify});
    if (answer) return answer(content, target);
    return RunResult{true, {}, {}, 0};
  }

  std::vector<RecordedRun> runs;
  std::function<RunResult(const Content&, const Target&)> answer;

 private:
  std::function<qint64()> wallSeconds_;
};

}  // namespace caption::schedule::testing

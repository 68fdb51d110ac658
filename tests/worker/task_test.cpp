// Tasks: one that never waits is done when it returns; one that waits resumes where it stopped,
// passes its value to the task awaiting it, and tells its onDone callback once.
#include <gtest/gtest.h>

#include <coroutine>
#include <optional>

#include "worker/task.h"

using namespace caption;

namespace {

// An awaitable that suspends until the test resumes it by hand.
struct Gate {
  std::coroutine_handle<> waiting;
  int value = 0;
  struct Awaiter {
    Gate& gate;
    bool await_ready() const { return false; }
    void await_suspend(std::coroutine_handle<> h) { gate.waiting = h; }
    int await_resume() const { return gate.value; }
  };
  Awaiter wait() { return Awaiter{*this}; }
  void open(int v) {
    value = v;
    std::exchange(waiting, {}).resume();
  }
};

Task<int> twice(Gate& gate) {
  const int v = co_await gate.wait();
  co_return v * 2;
}

Task<int> plusOne(Gate& gate) {
  Task<int> inner = twice(gate);
  const int v = co_await inner;
  co_return v + 1;
}

Task<int> immediate(int v) { co_return v; }

}  // namespace

TEST(TaskTest, ATaskThatNeverWaitsIsDoneWhenItReturns) {
  Task<int> t = immediate(7);
  ASSERT_TRUE(t.done());
  EXPECT_EQ(t.result(), 7);
  int calls = 0;
  t.onDone([&] { ++calls; });
  EXPECT_EQ(calls, 1);
}

TEST(TaskTest, AWaitingTaskResumesAndHandsItsValueUp) {
  Gate gate;
  Task<int> outer = plusOne(gate);
  EXPECT_FALSE(outer.done());
  int calls = 0;
  outer.onDone([&] { ++calls; });
  EXPECT_EQ(calls, 0);
  gate.open(20);
  ASSERT_TRUE(outer.done());
  EXPECT_EQ(outer.result(), 41);
  EXPECT_EQ(calls, 1);
}

TEST(TaskTest, DestroyingAWaitingTaskLeavesNothingToResume) {
  Gate gate;
  {
    Task<int> t = twice(gate);
    EXPECT_FALSE(t.done());
  }
  // The frame is gone; the gate must not be opened. Nothing leaks (the sanitizer run checks).
  EXPECT_TRUE(static_cast<bool>(gate.waiting));
}

TEST(TaskTest, OnDoneMayDestroyTheTask) {
  Gate gate;
  auto held = std::make_optional<Task<int>>(twice(gate));
  int seen = 0;
  held->onDone([&] {
    seen = held->result();
    held.reset();
  });
  gate.open(5);
  EXPECT_EQ(seen, 10);
  EXPECT_FALSE(held.has_value());
}

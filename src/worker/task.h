#pragma once
// `Task<T>`: a coroutine that starts at once and runs on the thread that resumes it. The window's
// side of an operation is one: it checks and builds a request on the window's thread, awaits the
// line's worker (the window's thread goes back to its events meanwhile) and keeps the result
// when the worker hands it back. A task whose awaits all completed at once (an inline worker,
// a request refused before it went anywhere) is done when it returns.
//
// Await a task held in a named local (`Task<R> sent = f(); R r = co_await sent;`): g++ 12 ends
// the life of a temporary task awaited inside a larger expression too early.
//
// A task may be awaited by another task once; `onDone` gives a plain callback instead. Destroying
// an unfinished task destroys its frame: whatever it awaited must not resume it afterwards (the
// worker drops a hand-back whose receiver is gone).

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace caption {

template <class T>
class Task;

namespace detail {

struct TaskPromiseBase {
  std::coroutine_handle<> continuation;
  std::function<void()> onDone;
  bool finished = false;

  std::suspend_never initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      TaskPromiseBase& p = h.promise();
      p.finished = true;
      // The callback may destroy the task, and with it this frame: nothing of it is read after.
      const std::coroutine_handle<> next = p.continuation ? p.continuation : std::noop_coroutine();
      if (p.onDone) {
        std::function<void()> done = std::move(p.onDone);
        done();
      }
      return next;
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { std::terminate(); }
};

template <class T>
struct TaskPromise : TaskPromiseBase {
  std::optional<T> value;
  Task<T> get_return_object();
  void return_value(T v) { value = std::move(v); }
};

template <>
struct TaskPromise<void> : TaskPromiseBase {
  Task<void> get_return_object();
  void return_void() {}
};

}  // namespace detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::TaskPromise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& other) noexcept : h_(std::exchange(other.h_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      h_ = std::exchange(other.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return h_ && h_.promise().finished; }
  // The returned value of a finished task.
  template <class U = T>
  const U& result() const
    requires(!std::is_void_v<U>)
  {
    return *h_.promise().value;
  }
  // Runs `callback` once the task finishes (at once when it has). Replaces an earlier one.
  void onDone(std::function<void()> callback) {
    if (done()) {
      callback();
      return;
    }
    h_.promise().onDone = std::move(callback);
  }

  // Awaiting a task from another task.
  bool await_ready() const { return done(); }
  void await_suspend(std::coroutine_handle<> awaiting) { h_.promise().continuation = awaiting; }
  T await_resume() {
    if constexpr (!std::is_void_v<T>) return std::move(*h_.promise().value);
  }

 private:
  void reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() {
  return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() {
  return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// A task that awaits `task` and forgets its value (for a handler that only starts it).
template <class T>
Task<void> discard(Task<T> task) {
  co_await task;
}

// The value of a task that finished when it returned (every request it made ran on an inline
// worker); a task still waiting is a broken precondition and ends the program.
template <class T>
T doneValue(Task<T> task) {
  if (!task.done()) std::terminate();
  if constexpr (!std::is_void_v<T>) return task.result();
}

}  // namespace caption

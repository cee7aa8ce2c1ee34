#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace platform::engine {

class Player;

// A resumable routine run by the player on a component (Component::StartRoutine). The body starts
// inside StartRoutine and runs to its first co_await; the player resumes it in the routine phase of
// a later frame. The Routine owns the coroutine frame: destroying it destroys the frame unresumed.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  // What a suspended routine waits for; checked in each routine phase.
  struct Wait {
    enum class Kind { kNone, kNextFrame, kSeconds, kUntil };
    Kind kind = Kind::kNone;
    std::int64_t frame = 0;  // kNextFrame: the frame it suspended in
    double due = 0;          // kSeconds: engine time to resume at
    std::function<bool()> ready;
  };

  struct promise_type {
    Wait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept;
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return handle_ != nullptr; }
  bool Done() const { return !handle_ || handle_.done(); }
  // True when the routine waits for something that has now happened (may call a WaitUntil check).
  bool IsDue(const Player& player) const;
  // Runs the body to its next co_await or its end; an exception that escaped the body is rethrown
  // here.
  void Resume();

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  void Reset();

  Handle handle_ = nullptr;
};

// co_await NextFrame{}: resume in the next frame's routine phase.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};

// co_await WaitSeconds{s}: resume at the first routine phase where Time() >= the time of the wait +
// s.
struct WaitSeconds {
  double seconds = 0;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle) const;
  void await_resume() const noexcept {}
};

// co_await WaitUntil{f}: resume at the first routine phase where f() is true. An exception from f
// ends the routine like one from its body.
struct WaitUntil {
  std::function<bool()> ready;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle handle);
  void await_resume() const noexcept {}
};

}  // namespace platform::engine

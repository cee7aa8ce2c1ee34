/*
 * Runs a coroutine in steps by keeping in its promise what it waits for. An awaiter's
 * await_suspend fills in that Wait, IsDue tests it against the player's frame count or clock or
 * calls the stored check, and Resume clears it and continues the body. A Routine is the sole owner
 * of its handle, so a move empties the source.
 */
#include "platform/engine/routine.h"

#include <utility>

#include "platform/engine/player.h"

namespace platform::engine {

namespace {
// Below this a WaitSeconds counts as elapsed, so that e.g. ten ticks of 0.1 s satisfy a 1 s wait
// despite the rounding of the summed clock.
constexpr double kTimeSlack = 1e-9;
}  // namespace

Routine::Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    Reset();
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

Routine::~Routine() { Reset(); }

void Routine::Reset() {
  if (handle_) {
    handle_.destroy();
    handle_ = nullptr;
  }
}

bool Routine::IsDue(const Player& player) const {
  if (Done()) return false;
  const Wait& wait = handle_.promise().wait;
  switch (wait.kind) {
    case Wait::Kind::kNone:
      return true;
    case Wait::Kind::kNextFrame:
      // Strictly greater, so a routine suspended in frame 7 is not due until frame 8, even if
      // asked again in frame 7.
      return player.FrameCount() > wait.frame;
    case Wait::Kind::kSeconds:
      return player.Time() + kTimeSlack >= wait.due;
    case Wait::Kind::kUntil:
      return !wait.ready || wait.ready();
  }
  return false;
}

void Routine::Resume() {
  if (Done()) return;
  auto& promise = handle_.promise();
  // Cleared before resuming, because the body's next co_await stores its new Wait during resume()
  // and a later clear would erase it.
  promise.wait = Wait{};
  handle_.resume();
  if (promise.error) {
    std::rethrow_exception(std::exchange(promise.error, nullptr));
  }
}

void NextFrame::await_suspend(Routine::Handle handle) const {
  auto& wait = handle.promise().wait;
  wait.kind = Routine::Wait::Kind::kNextFrame;
  wait.frame = Player::Current().FrameCount();
}

void WaitSeconds::await_suspend(Routine::Handle handle) const {
  auto& wait = handle.promise().wait;
  wait.kind = Routine::Wait::Kind::kSeconds;
  wait.due = Player::Current().Time() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle handle) {
  auto& wait = handle.promise().wait;
  wait.kind = Routine::Wait::Kind::kUntil;
  wait.ready = std::move(ready);
}

}  // namespace platform::engine

#include "platform/engine/component.h"

#include <stdexcept>
#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"

namespace platform::engine {

GameObject& Component::gameObject() const {
  if (!owner_) throw std::logic_error("component is not attached to an object yet");
  return *owner_;
}

Player& Component::player() const { return gameObject().GetPlayer(); }

void Component::OnMessage(std::string method, std::function<void(const std::string&)> handler) {
  handlers_.insert_or_assign(std::move(method), std::move(handler));
}

bool Component::HasMessageHandler(std::string_view method) const {
  return handlers_.find(method) != handlers_.end();
}

void Component::ReceiveMessage(std::string_view method, const std::string& text) {
  auto it = handlers_.find(method);
  if (it == handlers_.end() || !it->second) return;
  // A copy: the handler may register a new handler under its own name while it runs.
  auto handler = it->second;
  handler(text);
}

void Component::StartRoutine(Routine routine) {
  if (!routine.Valid()) throw std::invalid_argument("StartRoutine: empty routine");
  gameObject();  // throws when not attached
  if (destroyed_) return;
  auto slot = std::make_unique<Slot>();
  slot->routine = std::move(routine);
  Slot& ref = *slot;
  routines_.push_back(std::move(slot));
  RunSlot(ref, false);
}

void Component::StopAllRoutines() {
  ++busy_;
  // By index: destroying a routine runs its locals' destructors, which may start routines.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    Slot& slot = *routines_[i];
    slot.cancelled = true;
    if (!slot.running) {
      // Empty the slot before the frame goes away, so nothing reaches a half-destroyed frame.
      Routine dead = std::move(slot.routine);
    }
  }
  --busy_;
  Compact();
}

std::size_t Component::RoutineCount() const {
  std::size_t count = 0;
  for (const auto& slot : routines_) {
    if (!slot->cancelled && !slot->routine.Done()) ++count;
  }
  return count;
}

void Component::RunSlot(Slot& slot, bool checkDue) {
  slot.running = true;
  ++busy_;
  bool failed = false;
  player().RunGuarded([&] {
    try {
      if (checkDue && !slot.routine.IsDue(player())) return;
      slot.routine.Resume();
    } catch (...) {
      failed = true;  // the routine (or its wait condition) threw: it ends here
      throw;
    }
  });
  --busy_;
  slot.running = false;
  if (failed || destroyed_) slot.cancelled = true;
  if (slot.cancelled) {
    Routine dead = std::move(slot.routine);
  }
  Compact();
}

void Component::ResumeDueRoutines() {
  ++busy_;  // keeps the slots in place while routines run; ones started now wait for the next frame
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Slot& slot = *routines_[i];
    if (destroyed_) break;
    if (slot.running || slot.cancelled || slot.routine.Done()) continue;
    RunSlot(slot, true);
  }
  --busy_;
  Compact();
}

void Component::Compact() {
  if (busy_ > 0) return;
  std::erase_if(routines_, [](const std::unique_ptr<Slot>& slot) {
    return slot->cancelled || slot->routine.Done();
  });
}

}  // namespace platform::engine

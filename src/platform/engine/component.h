#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/routine.h"

namespace platform::engine {

class GameObject;
class Player;

// Base of every behaviour attached to a GameObject. The owner is set right after construction, so
// use Awake (not the constructor) for work that needs gameObject() or player().
//
// Lifecycle, all run by the engine and guarded (an exception is logged and the engine goes on):
//   Awake     inside GameObject::AddComponent;
//   Start     once, in the first frame after the component was added in which its object is active
//             and it is enabled, before its first Update;
//   Update    every frame while active, enabled and started, with the frame time;
//   OnGUI     after all updates and routines, same conditions;
//   OnDestroy when its object is destroyed (after its routines were destroyed).
class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const;
  Player& player() const;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update(double dt) { static_cast<void>(dt); }
  virtual void OnGUI() {}
  virtual void OnDestroy() {}

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled) { enabled_ = enabled; }
  bool Started() const { return started_; }
  bool Destroyed() const { return destroyed_; }

  bool HasMessageHandler(std::string_view method) const;
  // Calls the handler registered under method, if any. Not guarded: the player guards deliveries.
  void ReceiveMessage(std::string_view method, const std::string& text);

  // Takes the routine and runs its body up to its first co_await right now (guarded). On a
  // destroyed component the routine is destroyed without running.
  void StartRoutine(Routine routine);
  // Destroys every routine of this component without resuming it (a running one once it suspends).
  void StopAllRoutines();
  std::size_t RoutineCount() const;

 protected:
  // Registers (or replaces) the handler of engine messages named method.
  void OnMessage(std::string method, std::function<void(const std::string&)> handler);

 private:
  friend class GameObject;
  friend class Player;

  struct Slot {
    Routine routine;
    bool running = false;
    bool cancelled = false;
  };

  void RunSlot(Slot& slot, bool checkDue);
  void ResumeDueRoutines();
  void Compact();

  GameObject* owner_ = nullptr;
  bool enabled_ = true;
  bool started_ = false;
  bool destroyed_ = false;
  std::int64_t addedFrame_ = 0;
  std::map<std::string, std::function<void(const std::string&)>, std::less<>> handlers_;
  // unique_ptr slots so that a routine may start or stop routines while one of them runs.
  std::vector<std::unique_ptr<Slot>> routines_;
  int busy_ = 0;
};

}  // namespace platform::engine

#pragma once
// ReceiverObject<R>: the scene object on which a bridge singleton receives the native side's
// engine messages, tied to the singleton's life in both directions.
//
// The singleton (NativeAgentManager, TarnAgent) makes its receiver when it is constructed: a
// scene object of the given name with an R component, kept across scene loads. When the
// singleton goes (a test reset), the receiver goes with it: it leaves the scene's lookups at
// once, so a fresh singleton's receiver answers from then on, and is destroyed at the end of
// the frame. When the receiver goes first (its player shuts down, or someone destroys the
// object), it calls the singleton's onGone, which drops the singleton; the next use makes a
// fresh pair in the live player. So no order of reset and destruction leaves a message
// handler that reaches a dead agent, or an agent that points at a dead scene object.
//
//   class NativeAgentManager {
//     ReceiverObject<NativeCallbackManager> _receiver;
//     NativeAgentManager() {
//       _mCallbackManager = &_receiver.Create("NativeCallbackManager", [this] { Drop(this); });
//     }
//   };

#include <functional>
#include <string>
#include <utility>

#include "platform/engine/component.h"
#include "platform/engine/game_object.h"
#include "platform/engine/player.h"

namespace bridge {

// Base of the receiver components: tells its ReceiverObject when the engine destroys it.
class ReceiverComponent : public platform::engine::Component {
 public:
  void OnDestroy() override {
    // Moved out first: the call may destroy the singleton that holds the ReceiverObject.
    if (std::function<void()> gone = std::exchange(onGone_, nullptr)) gone();
  }

 private:
  template <typename R>
  friend class ReceiverObject;
  std::function<void()> onGone_;
};

template <typename R>
class ReceiverObject {
 public:
  ReceiverObject() = default;
  ReceiverObject(const ReceiverObject&) = delete;
  ReceiverObject& operator=(const ReceiverObject&) = delete;
  ~ReceiverObject() { Release(); }

  // Makes the object in the current player (std::logic_error when there is none) and keeps
  // it across scene loads. onGone runs if the engine destroys the object first.
  R& Create(std::string name, std::function<void()> onGone) {
    auto& player = platform::engine::Player::Current();
    auto& object = player.CreateObject(std::move(name));
    R& component = object.template AddComponent<R>();
    component.onGone_ = [this, onGone = std::move(onGone)] {
      component_ = nullptr;
      if (onGone) onGone();
    };
    component_ = &component;
    player.DontDestroyOnLoad(object);
    return component;
  }

  // The component, or nullptr once its object is gone.
  R* Get() const { return component_; }

 private:
  void Release() {
    R* component = std::exchange(component_, nullptr);
    if (component == nullptr) return;
    component->onGone_ = nullptr;
    auto& object = component->gameObject();
    object.SetActive(false);
    object.GetPlayer().Destroy(object);
  }

  R* component_ = nullptr;
};

}  // namespace bridge

#pragma once
// CallStored: the one way code below the SDK facades calls a callback it keeps in a member
// (an event, a hook, an injected clock). The facades call the game's listeners with
// sdk::core::CallListener (sdk/core/facade_listener.h), which does the same for a shared_ptr.
//
//   group.onStateChanged = [&](const CullingGroupEvent& e) { group.Dispose(); ... };
//   CallStored(onStateChanged, event);   // inside Update
//
// The call goes through a copy: a callback that clears or replaces the member it was called
// through (it disposes its owner, or sets another) lives until it returns. Nothing happens
// without a callback; one that returns a value then gives a value-initialised one.

#include <functional>
#include <type_traits>
#include <utility>

namespace platform {

template <typename R, typename... P, typename... A>
R CallStored(const std::function<R(P...)>& stored, A&&... args) {
  if (const std::function<R(P...)> held = stored) return held(std::forward<A>(args)...);
  if constexpr (!std::is_void_v<R>) return R{};
}

}  // namespace platform

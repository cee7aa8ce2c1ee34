#pragma once
// BindListener: a game listener's method as a registration's callback; CallListener: the
// one way a facade calls a listener it holds.
//
//   RegisterOnce(Key::onOpenExternalAppCallback, OnOpenExternalAppParse,
//                BindListener(listener, &VLMOpenExternalAppListener::OpenResult));
//
// The callback keeps the shared_ptr, so the listener lives as long as the record that calls
// it. A missing listener gives an empty callback, and the registration helper then applies
// its missing-callback policy (no record; a replacing registration's OnMissing or Refusal).
// The callback's value types are the method's parameter types without reference and const,
// which are the value types of the parser that feeds it.
//
//   CallListener(rewardedAdDelegate, [&](RewardedAdDelegate& d) { d.OnAdClosed(ad); });
//
// CallListener calls through a copy of the pointer: a listener that lets go of itself inside
// the call (the game clears the facade's member, or registers another) lives until the call
// returns. Nothing happens without a listener.

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace sdk::core {

template <typename L, typename F>
void CallListener(const std::shared_ptr<L>& listener, F&& call) {
  // The copy is the point: it keeps the listener alive through its own call.
  // NOLINTNEXTLINE(performance-unnecessary-copy-initialization)
  if (const std::shared_ptr<L> held = listener) std::forward<F>(call)(*held);
}

template <typename L, typename C, typename... A>
requires std::is_base_of_v<C, L> std::function<void(std::remove_cvref_t<A>...)> BindListener(
    const std::shared_ptr<L>& listener, void (C::*method)(A...)) {
  if (!listener) return {};
  return [listener, method](std::remove_cvref_t<A>... values) {
    (static_cast<C&>(*listener).*method)(std::forward<A>(values)...);
  };
}

template <typename L, typename C, typename... A>
requires std::is_base_of_v<C, L> std::function<void(std::remove_cvref_t<A>...)> BindListener(
    const std::shared_ptr<L>& listener, void (C::*method)(A...) const) {
  if (!listener) return {};
  return [listener, method](std::remove_cvref_t<A>... values) {
    (static_cast<const C&>(*listener).*method)(std::forward<A>(values)...);
  };
}

}  // namespace sdk::core

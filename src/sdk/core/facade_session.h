#pragma once
// Completions of session calls, made from the same named parsers as the keyed records.
//
//   kEndpoint.Session(Method::show, Params::Whole(args),
//                     Completion(OnShowParse, BindListener(listener, &L::OnShown)),
//                     bridge::RegisterType::Listener);
//
// A completion reads the session answer's "args" (nullptr when it had none) with the parser
// and calls the callback, exactly as a keyed record does with "method_params": a parser that
// raises ends that answer's delivery before the callback, and an AsyncCallback session then
// stays registered. A missing callback gives an empty completion, which registers nothing.

#include <functional>
#include <type_traits>
#include <utility>

#include "bridge/call_method_info.h"
#include "bridge/tarn_agent.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/facade_types.h"

namespace sdk::core {

inline bridge::TarnAgent::Action Completion(std::function<void()> callback) {
  if (!callback) return {};
  return [record = detail::Record(std::move(callback))](const Map* args) {
    record->InvokeCallback(args);
  };
}

template <typename... T>
bridge::TarnAgent::Action Completion(bridge::HashParamsParse<T...> parse,
                                     std::type_identity_t<std::function<void(T...)>> callback) {
  if (!callback) return {};
  return [record = detail::Record<T...>(std::move(parse), std::move(callback))](const Map* args) {
    record->InvokeCallback(args);
  };
}

}  // namespace sdk::core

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
//
// Where part of the answer is read whether or not the game gave a callback (a conversion
// that must fail even then), ReadingCompletion names that part as a parser of its own:
//
//   kEndpoint.Session(Method::Consent::Reset,
//                     ReadingCompletion(Parse(Field{"errCode", ToInt16}), RespHandleParse,
//                     handler), bridge::RegisterType::AsyncCallback);   // handler may be empty
//
// With a callback it reads every field of the full parser; without one, only the fields of
// the first parser.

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

// A completion that reads the answer even without a callback: with one, parse's fields and
// then the call; without one, only required's fields (nothing is called). A failing read
// ends the delivery either way, and an AsyncCallback session then stays.
template <typename... R, typename... T>
bridge::TarnAgent::Action ReadingCompletion(
    bridge::HashParamsParse<R...> required, bridge::HashParamsParse<T...> parse,
    std::type_identity_t<std::function<void(T...)>> callback) {
  if (callback) return Completion<T...>(std::move(parse), std::move(callback));
  return Completion<R...>(std::move(required), [](R...) {});
}

}  // namespace sdk::core

#pragma once
// Endpoint: one native module as a facade sees it, with one helper per way an operation
// uses the module's answer. Every helper takes the same Params; the forms without Params
// send no "method_params" (the session form sends {}). From the toolkit's compiled
// walk-through (facade.h):
//
//   constexpr Endpoint kEndpoint{Method::kModule};
//   kEndpoint.Fire(Method::init, Params::Of("cropSize", cropSize));       // answer ignored
//   std::string url = kEndpoint.Get(Method::getUrl, Params::Of("url", url),
//                                   conv::TextForm);                      // "result" converted
//   State state = kEndpoint.GuardedGet(Method::state, EnumFrom<State, conv::ToInt16>,
//                                      kNotDetermined);                   // line + fallback
//   Map answer = kEndpoint.Call(Method::state);                           // the whole answer
//   kEndpoint.Session(Method::show, Params::Whole(args),
//                     ReadingCompletion(OnShownCodeParse, OnShownParse, handler),
//                     bridge::RegisterType::AsyncCallback);               // session path
//   kEndpoint.SessionFire(Method::startPreload);                          // no action, once
//   bool loaded = kEndpoint.SessionGet(Method::hasLoaded, Params::Of("unit", unit),
//                                      conv::ToBool);                     // reply's "result"
//
// A host answer that is missing or not a map raises bridge::BridgeError to the caller, and
// Get raises bridge::ConversionError when "result" cannot be converted.

#include <string_view>
#include <type_traits>
#include <utility>

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "bridge/tarn_agent.h"
#include "sdk/core/facade_call.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_types.h"

namespace sdk::core {

// What GuardedGet gives, and the line it writes, when "result" cannot be converted.
//   constexpr Fallback kNotDetermined{VelmoPushAuthorizationStatus::NotDetermined,
//                                     LogChannel::kEngineError, "推送返回结果类型出错"};
template <typename T>
struct Fallback {
  T value;
  LogChannel channel{};
  std::string_view message;
};
template <typename T>
Fallback(T, LogChannel, std::string_view) -> Fallback<T>;
template <typename T>
Fallback(T, LogChannel, const char*) -> Fallback<T>;

class Endpoint {
 public:
  constexpr explicit Endpoint(std::string_view module) : module_(module) {}

  constexpr std::string_view module() const { return module_; }

  // The keyed call and its whole answer.
  Map Call(std::string_view method) const {
    return bridge::NativeAgentManager::CallNative(module_, method, nullptr);
  }
  Map Call(std::string_view method, const Params& params) const {
    return bridge::NativeAgentManager::CallNative(module_, method, &params.map());
  }

  // A keyed call whose answer the operation does not read.
  void Fire(std::string_view method) const { Call(method); }
  void Fire(std::string_view method, const Params& params) const { Call(method, params); }

  // A keyed call whose "result" is converted by rule (whatever the answer's code); a failed
  // conversion raises.
  template <typename T>
  T Get(std::string_view method, Rule<T> rule) const {
    return ResultOf(Call(method), rule);
  }
  template <typename T>
  T Get(std::string_view method, const Params& params, Rule<T> rule) const {
    return ResultOf(Call(method, params), rule);
  }

  // Like Get, but a "result" that cannot be converted writes the fallback's line and gives
  // its value. A missing or unusable host answer still raises.
  template <typename T>
  T GuardedGet(std::string_view method, std::type_identity_t<Rule<T>> rule,
               const Fallback<T>& fallback) const {
    return Guarded(Call(method), rule, fallback);
  }
  template <typename T>
  T GuardedGet(std::string_view method, const Params& params, std::type_identity_t<Rule<T>> rule,
               const Fallback<T>& fallback) const {
    return Guarded(Call(method, params), rule, fallback);
  }

  // A session call (class = this module): completion runs with the answer's "args" under
  // the session, once or as a listener as registerType says; an empty completion registers
  // nothing. Returns the synchronous answer, which carries the session number as text.
  Map Session(std::string_view method, bridge::TarnAgent::Action completion,
              bridge::RegisterType registerType) const {
    return Session(method, Params(), std::move(completion), registerType);
  }
  Map Session(std::string_view method, const Params& args, bridge::TarnAgent::Action completion,
              bridge::RegisterType registerType) const {
    return bridge::TarnAgent::Instance().Tarn2SDK(module_, method, &args.map(),
                                                  std::move(completion), registerType);
  }

  // A session call without an action (AsyncCallback): only its session number is used up.
  Map SessionFire(std::string_view method, const Params& args = Params()) const {
    return Session(method, args, {}, bridge::RegisterType::AsyncCallback);
  }
  // A session call without an action whose synchronous reply's "result" is converted by
  // rule (whatever the reply's code); a failed conversion raises.
  template <typename T>
  T SessionGet(std::string_view method, Rule<T> rule) const {
    return ResultOf(SessionFire(method), rule);
  }
  template <typename T>
  T SessionGet(std::string_view method, const Params& args, Rule<T> rule) const {
    return ResultOf(SessionFire(method, args), rule);
  }

 private:
  template <typename T>
  static T Guarded(const Map& answer, Rule<T> rule, const Fallback<T>& fallback) {
    try {
      return ResultOf(answer, rule);
    } catch (const bridge::ConversionError&) {
      Report(fallback.channel, fallback.message);
      return fallback.value;
    }
  }

  std::string_view module_;
};

}  // namespace sdk::core

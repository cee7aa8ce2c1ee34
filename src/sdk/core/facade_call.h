#pragma once
// Keyed calls of the facades, one helper per way an operation uses its answer.
//
//   Fire(Module::VelmoTerms, NativeMethod::Terms::hidePolicyTerms);              // answer ignored
//   bool b = Get(Module::VelmoCMP, NativeMethod::CMP::IsInEurope, bridge::conv::ToBool);
//   auto s = GuardedGet(module, method, bridge::conv::ToInt16, std::int16_t{-1},
//                       LogChannel::kEngineError, "...");                 // failure: line +
//                       fallback
//   OptMap info = DecodeResultMap(Call(module, method));                   // "result" is JSON text
//
// A host answer that is missing or not a map raises bridge::BridgeError to the caller, and
// Get raises bridge::ConversionError when "result" cannot be converted.

#include <string_view>

#include "bridge/bridge_error.h"
#include "bridge/global_params.h"
#include "bridge/native_agent_manager.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_types.h"

namespace sdk::core {

// The keyed call and its whole answer; params == nullptr sends no "method_params".
inline Map Call(std::string_view module, std::string_view method, const Map* params = nullptr) {
  return bridge::NativeAgentManager::CallNative(module, method, params);
}

// A keyed call whose answer the operation does not read.
inline void Fire(std::string_view module, std::string_view method) { Call(module, method); }
inline void Fire(std::string_view module, std::string_view method, const Map& params) {
  Call(module, method, &params);
}

// The answer's "result" converted by rule (whatever the answer's code).
template <typename T>
T ResultOf(const Map& answer, Rule<T> rule) {
  return rule(answer.Find(bridge::GlobalParams::ResultKey));
}

// A keyed call whose "result" is converted by rule; a failed conversion raises.
template <typename T>
T Get(std::string_view module, std::string_view method, Rule<T> rule, const Map* params = nullptr) {
  return ResultOf(Call(module, method, params), rule);
}

// Like Get, but a "result" that cannot be converted writes message on channel and gives
// fallback. A missing or unusable host answer still raises.
template <typename T>
T GuardedGet(std::string_view module, std::string_view method, Rule<T> rule, T fallback,
             LogChannel channel, std::string_view message, const Map* params = nullptr) {
  const Map answer = Call(module, method, params);
  try {
    return ResultOf(answer, rule);
  } catch (const bridge::ConversionError&) {
    Report(channel, message);
    return fallback;
  }
}

// The answer's "result" converted to text and decoded once more as JSON; none when that is
// not a map.
OptMap DecodeResultMap(const Map& answer);

}  // namespace sdk::core

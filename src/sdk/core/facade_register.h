#pragma once
// Registration of the facades' callback records, one helper per registration style.
//
//   RegisterOnce(key, parse, callback);                          // one-shot: appended, runs once
//   RegisterReplacing(key, parse, callback, OnMissing::NoRecord());  // the key's records replaced
//   RegisterAdded(key, parse, callback);                         // lasting, appended
//
// What happens when the game gives no callback is the policy argument of the replacing
// style (a one-shot or added registration without a callback simply adds no record):
// - OnMissing::NoRecord(): no record, but the key's earlier records are still removed;
// - OnMissing::Skip(): the registration is skipped entirely, earlier records stay;
// - OnMissing::Refuse(channel, message): a log line (none when message is empty) and the
//   helper returns false, telling the facade to make no call.
// The value types follow from the parser, so a named parser is all a facade passes.
// RegisterReplacing returns whether the facade goes on to make its call.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bridge/call_method_info.h"
#include "bridge/native_agent_manager.h"
#include "sdk/core/facade_log.h"

namespace sdk::core {

struct OnMissing {
  enum class Kind { kNoRecord, kSkip, kRefuse };
  Kind kind = Kind::kNoRecord;
  LogChannel channel = LogChannel::kSdkError;
  std::string_view message;

  static constexpr OnMissing NoRecord() { return {Kind::kNoRecord, LogChannel::kSdkError, {}}; }
  static constexpr OnMissing Skip() { return {Kind::kSkip, LogChannel::kSdkError, {}}; }
  static constexpr OnMissing Refuse(LogChannel channel = LogChannel::kSdkError,
                                    std::string_view message = {}) {
    return {Kind::kRefuse, channel, message};
  }
};

namespace detail {

inline std::shared_ptr<bridge::CallMethodInfo<>> Record(std::function<void()> callback) {
  return std::make_shared<bridge::CallMethodInfoA>(std::move(callback));
}
template <typename... T>
std::shared_ptr<bridge::CallMethodInfo<>> Record(bridge::HashParamsParse<T...> parse,
                                                 std::function<void(T...)> callback) {
  return std::make_shared<bridge::CallMethodInfo<T...>>(std::move(parse), std::move(callback));
}

// Applies the policy when the callback is missing; true when the facade goes on.
inline bool Missing(std::int32_t key, OnMissing policy) {
  switch (policy.kind) {
    case OnMissing::Kind::kNoRecord:
      bridge::NativeAgentManager::Instance().RemoveNativeCallback(key);
      return true;
    case OnMissing::Kind::kSkip:
      return true;
    case OnMissing::Kind::kRefuse:
      if (!policy.message.empty()) Report(policy.channel, policy.message);
      return false;
  }
  return true;
}

inline void Append(std::int32_t key, std::shared_ptr<bridge::CallMethodInfo<>> record, bool once) {
  record->OnceCall = once;
  bridge::NativeAgentManager::Instance().AddNativeCallback(key, std::move(record));
}

}  // namespace detail

// One-shot registration: appended with OnceCall set; pending records of repeated requests
// pile up and each runs once at the key's next callback. No record without a callback.
inline void RegisterOnce(std::int32_t key, std::function<void()> callback) {
  if (callback) detail::Append(key, detail::Record(std::move(callback)), true);
}
template <typename... T>
void RegisterOnce(std::int32_t key, bridge::HashParamsParse<T...> parse,
                  std::type_identity_t<std::function<void(T...)>> callback) {
  if (callback)
    detail::Append(key, detail::Record<T...>(std::move(parse), std::move(callback)), true);
}

// Replacing listener registration: the key's records are removed, then a lasting record is
// appended. The policy says what a missing callback does.
inline bool RegisterReplacing(std::int32_t key, std::function<void()> callback, OnMissing policy) {
  if (!callback) return detail::Missing(key, policy);
  bridge::NativeAgentManager::Instance().RemoveNativeCallback(key);
  detail::Append(key, detail::Record(std::move(callback)), false);
  return true;
}
template <typename... T>
bool RegisterReplacing(std::int32_t key, bridge::HashParamsParse<T...> parse,
                       std::type_identity_t<std::function<void(T...)>> callback, OnMissing policy) {
  if (!callback) return detail::Missing(key, policy);
  bridge::NativeAgentManager::Instance().RemoveNativeCallback(key);
  detail::Append(key, detail::Record<T...>(std::move(parse), std::move(callback)), false);
  return true;
}

// Added listener registration: a lasting record appended without any removal; registering
// the same callback twice runs it twice. No record without a callback.
inline void RegisterAdded(std::int32_t key, std::function<void()> callback) {
  if (callback) detail::Append(key, detail::Record(std::move(callback)), false);
}
template <typename... T>
void RegisterAdded(std::int32_t key, bridge::HashParamsParse<T...> parse,
                   std::type_identity_t<std::function<void(T...)>> callback) {
  if (callback)
    detail::Append(key, detail::Record<T...>(std::move(parse), std::move(callback)), false);
}

}  // namespace sdk::core

#pragma once
// Registration of the facades' callback records, one helper per registration style.
//
//   RegisterOnce(key, parse, callback);                              // one-shot: runs once
//   RegisterReplacing(key, parse, callback, OnMissing::NoRecord());  // the key's records replaced
//   RegisterAdded(key, parse, callback);                             // lasting, appended
//   if (!RegisterReplacing(key, parse, callback, OnMissing::Refuse(channel, "... is null")))
//     return;                                                        // refused: make no call
//   RemoveKeys({1407, 1408, 1420});                                  // every record of each key
//
// What happens when the game gives no callback is the policy argument of the replacing
// style (a one-shot or added registration without a callback simply adds no record):
// - OnMissing::NoRecord(): no record, but the key's earlier records are still removed;
// - OnMissing::Skip(): the registration is skipped entirely, earlier records stay;
// - OnMissing::Refuse(channel, message): a log line (none when message is empty), earlier
//   records stay, and the helper returns false: the facade must then make no call. Only
//   this form returns an answer, and the answer cannot be ignored.
// The value types follow from the parser, so a named parser is all a facade passes. A
// listener's method becomes a callback with BindListener (facade_listener.h).

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>

#include "bridge/call_method_info.h"
#include "bridge/native_agent_manager.h"
#include "sdk/core/facade_log.h"

namespace sdk::core {

// A missing callback refused: the registration and the facade's call are not made.
struct Refusal {
  LogChannel channel = LogChannel::kSdkError;
  std::string_view message;
};

struct OnMissing {
  enum class Kind { kNoRecord, kSkip };
  Kind kind = Kind::kNoRecord;

  static constexpr OnMissing NoRecord() { return {Kind::kNoRecord}; }
  static constexpr OnMissing Skip() { return {Kind::kSkip}; }
  static constexpr Refusal Refuse(LogChannel channel = LogChannel::kSdkError,
                                  std::string_view message = {}) {
    return {channel, message};
  }
};

namespace detail {

using RecordPtr = std::shared_ptr<bridge::CallMethodInfo<>>;

inline RecordPtr Record(std::function<void()> callback) {
  return std::make_shared<bridge::CallMethodInfoA>(std::move(callback));
}
template <typename... T>
RecordPtr Record(bridge::HashParamsParse<T...> parse, std::function<void(T...)> callback) {
  return std::make_shared<bridge::CallMethodInfo<T...>>(std::move(parse), std::move(callback));
}

inline void Append(std::int32_t key, RecordPtr record, bool once) {
  record->OnceCall = once;
  bridge::NativeAgentManager::Instance().AddNativeCallback(key, std::move(record));
}

inline void Replace(std::int32_t key, RecordPtr record) {
  bridge::NativeAgentManager::Instance().RemoveNativeCallback(key);
  Append(key, std::move(record), false);
}

inline void Missing(std::int32_t key, OnMissing policy) {
  if (policy.kind == OnMissing::Kind::kNoRecord)
    bridge::NativeAgentManager::Instance().RemoveNativeCallback(key);
}

inline bool Refused(const Refusal& refusal) {
  if (!refusal.message.empty()) Report(refusal.channel, refusal.message);
  return false;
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
inline void RegisterReplacing(std::int32_t key, std::function<void()> callback, OnMissing policy) {
  if (!callback) return detail::Missing(key, policy);
  detail::Replace(key, detail::Record(std::move(callback)));
}
template <typename... T>
void RegisterReplacing(std::int32_t key, bridge::HashParamsParse<T...> parse,
                       std::type_identity_t<std::function<void(T...)>> callback, OnMissing policy) {
  if (!callback) return detail::Missing(key, policy);
  detail::Replace(key, detail::Record<T...>(std::move(parse), std::move(callback)));
}

// The refusing form: false (after the refusal's line) when the callback is missing, and the
// facade then returns without its call; true once the record replaced the key's records.
[[nodiscard]] inline bool RegisterReplacing(std::int32_t key, std::function<void()> callback,
                                            const Refusal& refusal) {
  if (!callback) return detail::Refused(refusal);
  detail::Replace(key, detail::Record(std::move(callback)));
  return true;
}
template <typename... T>
[[nodiscard]] bool RegisterReplacing(std::int32_t key, bridge::HashParamsParse<T...> parse,
                                     std::type_identity_t<std::function<void(T...)>> callback,
                                     const Refusal& refusal) {
  if (!callback) return detail::Refused(refusal);
  detail::Replace(key, detail::Record<T...>(std::move(parse), std::move(callback)));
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

// Drops every record of each key, in order; absent keys are no error.
inline void RemoveKeys(std::initializer_list<std::int32_t> keys) {
  auto& registry = bridge::NativeAgentManager::Instance();
  for (std::int32_t key : keys) registry.RemoveNativeCallback(key);
}

}  // namespace sdk::core

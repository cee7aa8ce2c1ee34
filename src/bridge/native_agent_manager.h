#pragma once
// NativeAgentManager: the keyed call path to the native SDK and its callback registry.
//
// A keyed call sends {"method_class", "method_name", "method_params"} to the Java bridge's
// "TarnNativeMethod" and returns the decoded answer map, whose "code" is 1 on success. The
// native side answers asynchronously with an engine message to "NativeCallbackManager";
// the registry runs every record registered under the message's callback key, in
// registration order, and drops the once-only ones. The registry is main-thread only (checked
// in debug and test builds, see platform/engine/main_thread.h).
//
//   Map params; params.Set("callback", 101);
//   NativeAgentManager::CallNative("VelmoSDK", "trn_registerSdkInitCallback", params);
//   NativeAgentManager::RegisterCallback(101, [] { ... });                 // added listener
//   NativeAgentManager::RegisterCallback<bool>(801, ParseAgreed, onAgreed);

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "bridge/call_method_info.h"
#include "bridge/native_callback_manager.h"
#include "bridge/receiver_object.h"
#include "bridge/uni_singleton.h"
#include "platform/json/value.h"

namespace bridge {

class NativeAgentManager : public UniSingleton<NativeAgentManager> {
 public:
  using Record = std::shared_ptr<CallMethodInfo<>>;
  using RecordList = std::vector<Record>;

  // Makes the scene object "NativeCallbackManager" in the current player (std::logic_error
  // when there is none). The agent and that object go together: see ReceiverObject.
  NativeAgentManager();
  ~NativeAgentManager();
  NativeAgentManager(const NativeAgentManager&) = delete;
  NativeAgentManager& operator=(const NativeAgentManager&) = delete;

  // --- calls ---------------------------------------------------------------------------
  // One keyed call; param == nullptr leaves "method_params" out. Raises BridgeError when
  // the host gives no answer or one that is not a map, ConversionError for a "code" that
  // is not a 32-bit integer. An answer whose code is not 1 is logged and still returned.
  platform::json::Map CallNativeMethodNameParams(std::string_view methodClass,
                                                 std::string_view methodName,
                                                 const platform::json::Map* param);
  platform::json::Map CallNativeMethodName(std::string_view methodClass,
                                           std::string_view methodName);
  static platform::json::Map CallNative(std::string_view methodClass, std::string_view methodName);
  static platform::json::Map CallNative(std::string_view methodClass, std::string_view methodName,
                                        const platform::json::Map* args);
  static platform::json::Map CallNative(std::string_view methodClass, std::string_view methodName,
                                        const platform::json::Map& args);
  // Sends a finished envelope text.
  static platform::json::Map CallNative(std::string_view json);
  // The raw Java call.
  static std::optional<std::string> TarnNativeMethod(const std::string& json);

  // The receiver component; nullptr only while the agent is being dropped with its object.
  NativeCallbackManager* GetCallbackManager() const { return _mCallbackManager.Get(); }

  // --- registry ------------------------------------------------------------------------
  void AddNativeCallback(std::int32_t methodName, Record varCallMethod);
  static void RegisterCallback(std::int32_t methodName, std::function<void()> callback);
  template <typename... T>
  static void RegisterCallback(std::int32_t methodName,
                               std::type_identity_t<HashParamsParse<T...>> paramsParse,
                               std::type_identity_t<std::function<void(T...)>> varCallback) {
    static_assert(sizeof...(T) >= 1 && sizeof...(T) <= 3);
    Instance().AddNativeCallback(methodName, std::make_shared<CallMethodInfo<T...>>(
                                                 std::move(paramsParse), std::move(varCallback)));
  }
  void RemoveNativeCallback(std::int32_t methodName);
  // Drops one record of the key (the key's list stays, as after a once-only run); false when
  // the record is not there. A dispatch walking the list skips the dropped record.
  bool RemoveNativeCallbackRecord(std::int32_t methodName, const Record& record);
  static void RemoveCallback(std::int32_t methodName);
  void RemoveAllNativeCallbacks();

  // The dispatcher: runs the records of the key. Errors from a parser or an action leave it
  // (the record that raised stays registered).
  void OnNativeCallback(std::int32_t methodName, const platform::json::Map* info);

  // Records under a key (0 when the key has no list); for tests and diagnostics.
  std::size_t CallbackCount(std::int32_t methodName) const;
  bool HasCallbackList(std::int32_t methodName) const;

 private:
  ReceiverObject<NativeCallbackManager> _mCallbackManager;
  // Lists are shared so that a dispatch keeps walking a list that a removal detached.
  std::unordered_map<std::int32_t, std::shared_ptr<RecordList>> _mCallBackDic;
};

}  // namespace bridge

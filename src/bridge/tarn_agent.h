#pragma once
// TarnAgent: the session call path to the native SDK.
//
// Every request takes a number from a locked session counter, stores the caller's action
// under it and sends {"methodName", "className", "args", "registerType", "session"} to the
// Java bridge's "Tarn2SDK" (a second instance of the bridge class). The native side answers
// later with an engine message to "SDK2TarnManager" naming the session; the action runs
// with the message's "args" and is forgotten unless the message's register type keeps it.
// Everything but Session is main-thread only (checked in debug and test builds, see
// platform/engine/main_thread.h).
//
//   TarnAgent::Instance().Tarn2SDK("VelmoAd", "trn_show", &args,
//                                  [](const Map* reply) { ... }, RegisterType::AsyncCallback);

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "bridge/android_helper.h"
#include "bridge/receiver_object.h"
#include "bridge/sdk2tarn_manager.h"
#include "bridge/uni_singleton.h"
#include "platform/java/java_object.h"
#include "platform/json/value.h"

namespace bridge {

enum class RegisterType : std::int32_t {
  AsyncCallback = 0,  // answers once and is then forgotten
  Listener = 1,       // stays registered
};

class TarnAgent : public UniSingleton<TarnAgent> {
 public:
  using Action = std::function<void(const platform::json::Map*)>;

  static constexpr std::string_view AndroidMainActivity =
      "com.velmo.sdk.tarn.bridge.VelmoSDKTarnBridge";

  // Makes the scene object "SDK2TarnManager" in the current player (std::logic_error when
  // there is none). The agent and that object go together: see ReceiverObject.
  TarnAgent();
  TarnAgent(const TarnAgent&) = delete;
  TarnAgent& operator=(const TarnAgent&) = delete;

  // One session request. An empty class or method name returns an empty map, sends nothing
  // and takes no session number. Raises BridgeError when the host gives no answer or one
  // that is not a map (the action stays registered).
  platform::json::Map Tarn2SDK(std::string_view className, std::string_view methodName,
                               const platform::json::Map* args, Action action,
                               RegisterType registerType);

  // Takes the next session number: 0, 1, 2, ... for the life of the process. Locked: the
  // one operation here that any thread may call (the others are main-thread only).
  std::int64_t Session();

  void Register(std::int64_t sessionId, Action callback);
  bool Unregister(std::int64_t sessionId);
  void UnregisterAllNativeCallbacks();
  bool IsRegistered(std::int64_t sessionId) const { return registerMap.count(sessionId) != 0; }

  void Android2Tarn(const platform::json::Map& args);
  void HandleNativeCallback(const platform::json::Map& args);

  // Sends a finished envelope text.
  static platform::json::Map CallNative(std::string_view json);
  // The raw Java call.
  static std::optional<std::string> Tarn2SDK(const std::string& json);

  // The receiver component; nullptr only while the agent is being dropped with its object.
  SDK2TarnManager* GetCallbackManager() const { return _mCallbackManager.Get(); }

  // Expires when this agent goes, and its registered actions with it: a facade that holds
  // sessions of its own keeps this to know that it must register them again.
  std::weak_ptr<const void> Lifetime() const { return _mLifetime; }

 private:
  // The numbers outlive every agent: the native side may still answer a session of an agent
  // that went with its player, and that answer must not find a new request under its number.
  struct SessionCounter {
    std::mutex lock;
    std::int64_t next = 0;
  };

  // The second bridge object, made when the session path is first used.
  static platform::java::JavaObject& MainActivity();

  ReceiverObject<SDK2TarnManager> _mCallbackManager;
  static inline platform::ProcessWide<BridgeJavaObject> _mMainActivity;
  // Made by the constructor (on the main thread), before any thread can ask for a number.
  static inline platform::ProcessWide<SessionCounter> _mSessionCounter;
  std::shared_ptr<const int> _mLifetime = std::make_shared<const int>(0);
  std::unordered_map<std::int64_t, Action> registerMap;
};

// Reads a session number out of a map in either form, number or text.
struct HashtableRPCExtension {
  // The map's "session" parsed from its text form; -1 when absent or not an integer.
  static std::int64_t GetSessionId(const platform::json::Map& table);
};

}  // namespace bridge

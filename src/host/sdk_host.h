#pragma once
// SdkHost: the native SDK as the phone's Java side would present it, simulated.
//
// Installing a host registers the Java bridge class "com.velmo.sdk.tarn.bridge.
// VelmoSDKTarnBridge"; every object of that class the bridge creates is one more instance
// of this host (the keyed path and the session path each make one). The host answers
// {"code":1} unless an answer is scripted for the (module, method) of a keyed call or the
// (className, methodName) of a session call, records every envelope text with the instance
// that received it, and posts callback texts to "NativeCallbackManager" and
// "SDK2TarnManager", either at once (inside the call that caused them) or on the next frame.
//
//   auto host = host::SdkHost::Install();
//   host->ScriptKeyed("VelmoTool", "trn_carrier", R"({"code":1,"result":"Carrier"})");
//   host->OnKeyed("VelmoSDK", "trn_registerSdkInitCallback", [&](const host::Envelope&) {
//     host->PostKeyed(101, std::nullopt, host::Delivery::kNow);
//     return std::optional<std::string>(R"({"code":1})");
//   });

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/value.h"

namespace host {

inline constexpr std::string_view kBridgeClass = "com.velmo.sdk.tarn.bridge.VelmoSDKTarnBridge";

enum class Delivery { kNow, kNextFrame };
enum class Path { kKeyed, kSession };

// One request as the host received it.
struct Envelope {
  int instance = 0;  // 1 for the first bridge object made, 2 for the second, ...
  Path path = Path::kKeyed;
  std::string text;         // exactly as received
  bool valid = false;       // the text is a JSON object
  platform::json::Map map;  // the envelope's members
  std::string module;       // "method_class" or "className"
  std::string method;       // "method_name" or "methodName"
  // "method_params" or "args"; nullptr when absent.
  const platform::json::Value* Params() const;
  // The session number of a session request; -1 when it carries none.
  std::int64_t Session() const;
};

class SdkHost {
 public:
  // Computes the answer text for one request; nullopt is Java's null.
  using Reply = std::function<std::optional<std::string>(const Envelope&)>;

  // Registers the bridge class with the Java class registry, bound to a new host.
  static std::shared_ptr<SdkHost> Install();

  // Scripted answers. A text stands as it is (no JSON check), nullopt answers with no text.
  void ScriptKeyed(std::string module, std::string method, std::optional<std::string> answer);
  void OnKeyed(std::string module, std::string method, Reply reply);
  void ScriptSession(std::string className, std::string methodName,
                     std::optional<std::string> answer);
  void OnSession(std::string className, std::string methodName, Reply reply);
  void ClearScripts();

  // What was received, in order.
  std::vector<Envelope> Calls() const;
  std::vector<Envelope> CallsTo(std::string_view module, std::string_view method) const;
  std::optional<Envelope> LastCall() const;
  void ClearCalls();
  int InstanceCount() const;

  // Callbacks to the bridge's receivers.
  void PostKeyed(std::int32_t key, std::optional<platform::json::Map> params, Delivery delivery);
  void PostKeyedRaw(std::string text, Delivery delivery);
  void PostSession(std::int64_t session, platform::json::Value registerType,
                   std::optional<platform::json::Map> args, Delivery delivery);
  void PostSessionRaw(std::string text, Delivery delivery);
  // A session callback answering a recorded request, as the phone answers: the request's
  // session number and register type, with args (none: the message carries no "args").
  void ReplyToSession(const Envelope& request, std::optional<platform::json::Map> args,
                      Delivery delivery);

  // Called by the bridge objects.
  std::optional<std::string> Receive(int instance, Path path, const std::string& text);
  int NewInstance();

 private:
  static void Post(std::string_view object, std::string_view method, std::string text,
                   Delivery delivery);

  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, Reply> keyed_;
  std::map<std::pair<std::string, std::string>, Reply> session_;
  std::vector<Envelope> calls_;
  int instances_ = 0;
};

}  // namespace host

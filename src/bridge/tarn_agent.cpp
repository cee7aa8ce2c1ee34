/*
 * Sends session requests to the Java bridge and routes its later callbacks to the waiting actions.
 * The five-argument Tarn2SDK stores the action in registerMap under a new number, then sends the
 * envelope through CallNative, which returns the host's immediate answer. HandleNativeCallback
 * takes the later message, finds its session in the same map and runs the action. The Java object
 * and the session counter are process-wide, while registerMap belongs to one agent.
 */
#include "bridge/tarn_agent.h"

#include <utility>

#include "bridge/bridge_error.h"
#include "bridge/conversions.h"
#include "bridge/global_params.h"
#include "bridge/json_codec.h"
#include "bridge/native_answer.h"
#include "bridge/sdk_log.h"
#include "bridge/secret_mask.h"
#include "platform/engine/main_thread.h"

namespace bridge {

namespace {

// The text form of a value, or nullopt when it has none (absent, null, or not a scalar).
std::optional<std::string> TextFormOf(const platform::json::Value* value) {
  // A failed conversion becomes nullopt, so HandleNativeCallback can log a malformed field and
  // return instead of throwing.
  try {
    return conv::TextForm(value);
  } catch (const ConversionError&) {
    return std::nullopt;
  }
}

// A register type named by a member name (with case) or an integer, white space around it
// allowed as for every enumeration text.
std::optional<std::int32_t> ParseRegisterType(std::string_view text) {
  // Both " Listener " and "1" give 1. The names are compared with case, so "listener" falls
  // through to the integer parser.
  text = TrimJsonWhiteSpace(text);
  if (text == "AsyncCallback") return 0;
  if (text == "Listener") return 1;
  return conv::ParseIntegerText<std::int32_t>(text);
}

}  // namespace

platform::java::JavaObject& TarnAgent::MainActivity() { return *_mMainActivity.Get().object; }

TarnAgent::TarnAgent() {
  // The type's first use makes its Java object.
  RaiseJavaAsBridgeError([] { MainActivity(); });
  _mSessionCounter.Get();
  SDKLog::Log("TarnAgent constructed");
  _mCallbackManager.Create("SDK2TarnManager", [this] { DropInstance(this); }).Init();
}

std::int64_t TarnAgent::Session() {
  SessionCounter& counter = _mSessionCounter.Get();
  std::lock_guard lock(counter.lock);
  return counter.next++;
}

platform::json::Map TarnAgent::Tarn2SDK(std::string_view className, std::string_view methodName,
                                        const platform::json::Map* args, Action action,
                                        RegisterType registerType) {
  SHELL_ASSERT_MAIN_THREAD("TarnAgent::Tarn2SDK");
  if (className.empty() || methodName.empty()) return {};
  // The number is spent even if the call below throws, so a failed request leaves a gap and its
  // number is not reused.
  const std::int64_t id = Session();

  platform::json::Map envelope;
  envelope.Reserve(5);
  envelope.Set("methodName", platform::json::Value(methodName));
  envelope.Set("className", platform::json::Value(className));
  envelope.Set("args", args != nullptr ? platform::json::Value(*args)
                                       : platform::json::Value(platform::json::Map()));
  envelope.Set("registerType", registerType == RegisterType::AsyncCallback ? 0 : 1);
  envelope.Set("session", id);
  // Stored before the call goes out, so a callback handled before CallNative returns already finds
  // its action.
  Register(id, std::move(action));

  platform::json::Map answer = CallNative(EncodeJson(platform::json::Value(std::move(envelope))));
  // The answer carries the session it belongs to, as text; a "session" the host put there
  // itself is replaced.
  answer.Set("session", std::to_string(id));
  SDKLog::PrintNativeResponseParam(platform::json::Value(answer));
  return answer;
}

void TarnAgent::Register(std::int64_t sessionId, Action callback) {
  SHELL_ASSERT_MAIN_THREAD("TarnAgent::Register");
  // An empty callback stores nothing, and a later message for that session is then ignored; a
  // non-empty one replaces the action already under the number.
  if (callback) registerMap.insert_or_assign(sessionId, std::move(callback));
}

bool TarnAgent::Unregister(std::int64_t sessionId) {
  SHELL_ASSERT_MAIN_THREAD("TarnAgent::Unregister");
  return registerMap.erase(sessionId) != 0;
}

void TarnAgent::UnregisterAllNativeCallbacks() {
  SHELL_ASSERT_MAIN_THREAD("TarnAgent::UnregisterAllNativeCallbacks");
  registerMap.clear();
}

platform::json::Map TarnAgent::CallNative(std::string_view json) {
  if (SDKLog::IsLogEnabled()) SDKLog::Log("call native, args = " + MaskSecretsInText(json));
  NativeAnswer answer =
      ReadNativeAnswer(RaiseJavaAsBridgeError([&] { return Tarn2SDK(std::string(json)); }));
  // A code other than 1 is only logged, even with the log switch off. The map is still returned,
  // so the caller must check the code itself.
  if (answer.code != 1) {
    SDKLog::LogErrorFormat(
        "错误参数 {0},\n tarn call Native Bridge Method error , error code is {1}",
        MaskSecretsInText(json), answer.code);
  }
  return std::move(answer.Map());
}

std::optional<std::string> TarnAgent::Tarn2SDK(const std::string& json) {
  return MainActivity().CallText("Tarn2SDK", {json});
}

void TarnAgent::Android2Tarn(const platform::json::Map& args) { HandleNativeCallback(args); }

void TarnAgent::HandleNativeCallback(const platform::json::Map& args) {
  SHELL_ASSERT_MAIN_THREAD("TarnAgent::HandleNativeCallback");
  std::optional<std::string> sessionText = TextFormOf(args.Find("session"));
  std::optional<std::int64_t> session;
  if (sessionText && !sessionText->empty()) {
    session = conv::ParseIntegerText<std::int64_t>(*sessionText);
  }
  if (!session) {
    SDKLog::LogError("Invoke cb error: invalid session");
    return;
  }
  std::optional<std::string> typeText = TextFormOf(args.Find("registerType"));
  std::optional<std::int32_t> type;
  if (typeText) type = ParseRegisterType(*typeText);
  // Checked before the lookup, so a message with a bad registerType never runs its action and
  // leaves the registration in place.
  if (!type) {
    SDKLog::LogError("Invoke cb error: invalid registerType");
    return;
  }
  auto found = registerMap.find(*session);
  // No action is waiting: the request had none, or it was already answered or unregistered.
  if (found == registerMap.end()) return;
  // Copy: the action may unregister itself or start new requests while it runs.
  Action action = found->second;
  // An "args" that is neither a map nor absent throws here, before the action runs or is erased.
  const platform::json::Map* reply = conv::AsMap(args.Find("args"));
  action(reply);
  // The message's type decides, not the one given to Tarn2SDK: 0 erases even a Listener's entry,
  // and 1 keeps an AsyncCallback's. Erasing by key rather than through found matters because the
  // action may have changed the map and invalidated the iterator. If the action throws, the entry
  // stays.
  if (*type == static_cast<std::int32_t>(RegisterType::AsyncCallback)) registerMap.erase(*session);
}

std::int64_t HashtableRPCExtension::GetSessionId(const platform::json::Map& table) {
  std::optional<std::string> text = TextFormOf(table.Find("session"));
  if (!text) return -1;
  // Issued numbers start at 0, so -1 cannot be mistaken for one of them. The text form lets 5 and
  // "5" both give 5, which covers the number in the envelope and the text in the answer.
  return conv::ParseIntegerText<std::int64_t>(*text).value_or(-1);
}

}  // namespace bridge

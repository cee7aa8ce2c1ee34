#include "bridge/native_agent_manager.h"

#include <algorithm>
#include <utility>

#include "bridge/android_helper.h"
#include "bridge/bridge_error.h"
#include "bridge/conversions.h"
#include "bridge/global_params.h"
#include "bridge/hashtable_pool.h"
#include "bridge/json_codec.h"
#include "bridge/native_answer.h"
#include "bridge/sdk_log.h"
#include "platform/engine/main_thread.h"

namespace bridge {

NativeAgentManager::NativeAgentManager() {
  NativeCallbackManager& manager =
      _mCallbackManager.Create("NativeCallbackManager", [this] { DropInstance(this); });
  manager.mNativeCbBridge = [this](std::int32_t key, const platform::json::Map* info) {
    OnNativeCallback(key, info);
  };
}

NativeAgentManager::~NativeAgentManager() {
  // The object lingers until the end of the frame: nothing may reach this agent through it.
  if (NativeCallbackManager* manager = _mCallbackManager.Get()) manager->mNativeCbBridge = nullptr;
}

// --- calls ---------------------------------------------------------------------------------

platform::json::Map NativeAgentManager::CallNativeMethodNameParams(
    std::string_view methodClass, std::string_view methodName, const platform::json::Map* param) {
  auto& pool = HashtablePool::Instance();
  platform::json::Map envelope = pool.Get();
  envelope.Set(std::string(GlobalParams::MethodClass), platform::json::Value(methodClass));
  envelope.Set(std::string(GlobalParams::MethodName), platform::json::Value(methodName));
  std::string text;
  if (param != nullptr) text.reserve(64);
  EncodeJson(envelope, text);
  if (param != nullptr) {
    // The caller's map is written in place, not copied into the envelope: the pooled map
    // only holds the two names, and the parameters follow as the third member.
    text.pop_back();  // the closing brace
    text += ",\"";
    text += GlobalParams::MethodParams;
    text += "\":";
    EncodeJson(*param, text);
    text += '}';
  }
  // The same map goes back, its storage kept for the next request.
  pool.Release(std::move(envelope));
  return CallNative(std::string_view(text));
}

platform::json::Map NativeAgentManager::CallNativeMethodName(std::string_view methodClass,
                                                             std::string_view methodName) {
  return CallNativeMethodNameParams(methodClass, methodName, nullptr);
}

platform::json::Map NativeAgentManager::CallNative(std::string_view methodClass,
                                                   std::string_view methodName) {
  return Instance().CallNativeMethodName(methodClass, methodName);
}

platform::json::Map NativeAgentManager::CallNative(std::string_view methodClass,
                                                   std::string_view methodName,
                                                   const platform::json::Map* args) {
  return Instance().CallNativeMethodNameParams(methodClass, methodName, args);
}

platform::json::Map NativeAgentManager::CallNative(std::string_view methodClass,
                                                   std::string_view methodName,
                                                   const platform::json::Map& args) {
  return Instance().CallNativeMethodNameParams(methodClass, methodName, &args);
}

platform::json::Map NativeAgentManager::CallNative(std::string_view json) {
  SDKLog::PrintCallNativeParam(json);
  NativeAnswer answer =
      ReadNativeAnswer(RaiseJavaAsBridgeError([&] { return TarnNativeMethod(std::string(json)); }));
  if (answer.code != 1 && SDKLog::IsLogEnabled()) {
    SDKLog::LogError(
        SDKLog::Format("Tarn call Native Bridge Method error. 错误参数: {0}. Code: {1}",
                       SDKLog::LoggedText(json), answer.code));
  }
  SDKLog::PrintNativeResponseParam(answer.value);
  return std::move(answer.Map());
}

std::optional<std::string> NativeAgentManager::TarnNativeMethod(const std::string& json) {
  return AndroidHelper::MainActivity().CallText("TarnNativeMethod", {json});
}

// --- registry --------------------------------------------------------------------------------

void NativeAgentManager::AddNativeCallback(std::int32_t methodName, Record varCallMethod) {
  SHELL_ASSERT_MAIN_THREAD("NativeAgentManager::AddNativeCallback");
  auto& list = _mCallBackDic[methodName];
  if (!list) list = std::make_shared<RecordList>();
  list->push_back(std::move(varCallMethod));
}

void NativeAgentManager::RegisterCallback(std::int32_t methodName, std::function<void()> callback) {
  Instance().AddNativeCallback(methodName, std::make_shared<CallMethodInfoA>(std::move(callback)));
}

void NativeAgentManager::RemoveNativeCallback(std::int32_t methodName) {
  SHELL_ASSERT_MAIN_THREAD("NativeAgentManager::RemoveNativeCallback");
  _mCallBackDic.erase(methodName);
}

bool NativeAgentManager::RemoveNativeCallbackRecord(std::int32_t methodName, const Record& record) {
  auto found = _mCallBackDic.find(methodName);
  if (found == _mCallBackDic.end()) return false;
  RecordList& list = *found->second;
  auto it = std::find(list.begin(), list.end(), record);
  if (it == list.end()) return false;
  list.erase(it);
  return true;
}

void NativeAgentManager::RemoveCallback(std::int32_t methodName) {
  Instance().RemoveNativeCallback(methodName);
}

void NativeAgentManager::RemoveAllNativeCallbacks() {
  SHELL_ASSERT_MAIN_THREAD("NativeAgentManager::RemoveAllNativeCallbacks");
  _mCallBackDic.clear();
}

void NativeAgentManager::OnNativeCallback(std::int32_t methodName,
                                          const platform::json::Map* info) {
  SHELL_ASSERT_MAIN_THREAD("NativeAgentManager::OnNativeCallback");
  auto found = _mCallBackDic.find(methodName);
  if (found == _mCallBackDic.end()) return;
  // Hold on to the list: a removal of the key during the dispatch detaches it from the
  // registry, and the walk goes on through it.
  std::shared_ptr<RecordList> list = found->second;

  // Only the records present when the dispatch begins run now. A record appended during
  // the dispatch (a one-shot callback repeating its own query) first runs at the key's next
  // callback; running it at once would hand it the same answer again, without end.
  const RecordList due = *list;
  std::size_t hint = 0;
  // Position of a record in the (possibly changed) list, trying the expected place first.
  auto position = [&](const Record& record) -> std::size_t {
    if (hint < list->size() && (*list)[hint] == record) return hint;
    auto it = std::find(list->begin(), list->end(), record);
    return static_cast<std::size_t>(it - list->begin());
  };
  for (const Record& record : due) {
    // A nested dispatch of the same key may already have run and dropped this record.
    std::size_t at = position(record);
    if (at == list->size()) continue;
    hint = at;
    record->InvokeCallback(info);
    // The action may have changed the list; find the record again before going on.
    at = position(record);
    if (at == list->size()) continue;
    if (record->OnceCall) {
      list->erase(list->begin() + static_cast<std::ptrdiff_t>(at));
      hint = at;
    } else {
      hint = at + 1;
    }
  }
}

std::size_t NativeAgentManager::CallbackCount(std::int32_t methodName) const {
  auto found = _mCallBackDic.find(methodName);
  return found == _mCallBackDic.end() ? 0 : found->second->size();
}

bool NativeAgentManager::HasCallbackList(std::int32_t methodName) const {
  return _mCallBackDic.count(methodName) != 0;
}

}  // namespace bridge

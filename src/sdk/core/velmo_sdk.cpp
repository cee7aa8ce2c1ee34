/*
 * Turns each facade call into a named parameter set and sends it to the native core module through
 * one endpoint. Calls with a callback first leave a record under a numbered key, and the native
 * answer later finds that record and runs it through the key's parser. UploadLog is different: its
 * completion travels with the session call instead of a key. Status, application information and
 * the language code come back synchronously. The two online calls check their input first and send
 * nothing when a required text is missing.
 */
#include "sdk/core/velmo_sdk.h"

#include <utility>

#include "bridge/enum_description_helper.h"
#include "bridge/global_params.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "bridge/tarn_agent.h"
#include "platform/device/device_info.h"
#include "sdk/core/facade_endpoint.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/facade_session.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::VELMOSDK;
using Key = NativeCBKey::VELMOSDK;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys below.
// The answer of updateGamePlayer on UpdateRoleCallback (100).
const auto UpdateRoleParse = Parse(Field{"isSuccess", bridge::conv::ToBool});

// The session answer of UploadLog: "isSuccess", then the text form of "url" on success or of
// "errorMsg" on failure. A missing map, or a missing value that the outcome needs, fails the
// delivery and the action is not called.
const bridge::HashParamsParse<bool, Text, Text> UploadLogParse =
    [](const Map* reply, bool& isSuccess, Text& url, Text& errorMsg) {
      // Tested before the first Find, which would otherwise go through a null pointer. Throwing
      // here keeps a reply without a map from reaching the action as an ordinary failed upload.
      if (reply == nullptr)
        throw bridge::ConversionError("the upload answer carries no argument map");
      isSuccess = bridge::conv::ToBool(reply->Find(bridge::GlobalParams::IsSuccess));
      // Only the value the outcome needs is read, and it must be there.
      if (isSuccess) {
        // errorMsg is left alone on this path, so a successful reply without an error text still
        // parses.
        url = bridge::conv::TextForm(reply->Find("url"));
      } else {
        errorMsg = bridge::conv::TextForm(reply->Find("errorMsg"));
      }
    };

}  // namespace

// The callback is optional. An empty one adds no record, yet the key is still sent and the native
// SDK is still started.
void VelmoSDK::Init(std::function<void()> callback) {
  // Must come before the Fire below: the native side may answer inside that call, and an answer
  // arriving earlier than its record would find nothing to run.
  RegisterOnce(Key::InitCallback, std::move(callback));
  kEndpoint.Fire(Method::init, Params::Of("callback", Key::InitCallback));
  // Follows the init request directly and does not wait for the callback, so the graphics facts
  // are sent even when initialisation is answered later.
  SetGpuInfo();
}

void VelmoSDK::SetGpuInfo() {
  const platform::device::GraphicsDevice& gpu = platform::device::DeviceInfo::Instance().Graphics();
  Params params;
  params.Set("gl_renderer", gpu.name).Set("gl_version", gpu.version).Set("gl_vendor", gpu.vendor);
  kEndpoint.Fire(Method::setGpuInfo, params);
}

void VelmoSDK::InitThirdPartySDKs(const OptMap& options, std::function<void()> callback) {
  Params params;
  // The key goes out as an argument beside the options, while the record itself is stored under
  // the same key on the next line. Both must name the same key, or the answer would miss its
  // record.
  params.MapOrNull("options", options).Set("callback", Key::InitThirdSDKCallback);
  RegisterOnce(Key::InitThirdSDKCallback, std::move(callback));
  kEndpoint.Fire(Method::initThirdSDKs, params);
}

std::int32_t VelmoSDK::GetSDKStatus() {
  return kEndpoint.Get(Method::getSDKStatus, bridge::conv::ToInt32);
}

void VelmoSDK::setAppChannel(const Text& channel) {
  kEndpoint.Fire(Method::setAppChannel, Params::Of("channel", channel));
}

void VelmoSDK::setAppEnvironment(VelmoAppEnvironment env) {
  kEndpoint.Fire(Method::setAppEnvironment, Params::Of("env", env));
}

void VelmoSDK::setAppVersion(const Text& version) {
  kEndpoint.Fire(Method::setAppVersion, Params::Of("version", version));
}

void VelmoSDK::setAppLanguage(VelmoAppLanguage language) {
  kEndpoint.Fire(Method::setAppLanguage, Params::Of("language", language));
}

std::string VelmoSDK::getAppLanguageCodeString(VelmoAppLanguage language) {
  // Answered from the EnumMembers table in the header without asking the native side.
  // TraditionalCH gives "zh-TW", while a value cast from 99 has no entry and gives "99".
  return bridge::EnumDescriptionHelper<VelmoAppLanguage>::EnumToDescription(language);
}

void VelmoSDK::setGameReviewing(bool reviewing) {
  kEndpoint.Fire(Method::setGameReviewing, Params::Of("reviewing", reviewing));
}

void VelmoSDK::SetChinaVersion(bool isChinaVersion) {
  kEndpoint.Fire(Method::setChinaVersion, Params::Of("isChinaVersion", isChinaVersion));
}

void VelmoSDK::setLogLevel(VelmoLogLevel level) {
  // The level is a cumulative mask, not a single flag: Info is 7, the sum of the flags 1, 2 and 4.
  // Log takes one flag per line instead.
  kEndpoint.Fire(Method::setLogLevel, Params::Of("level", level));
}

void VelmoSDK::online(const Text& playerId, const Text& playerName, const Text& serverId,
                      const Text& appVersion, const Text& vipLevel) {
  // playerName and vipLevel are not tested and go out as given. One message covers all three
  // required texts, so the log does not tell which was missing.
  if (!HasText(playerId) || !HasText(serverId) || !HasText(appVersion)) {
    Report(LogChannel::kEngineError, "playerId, serverId, appVersion 不能为空");
    return;
  }
  Params params;
  params.Set("playerId", playerId)
      .Set("playerName", playerName)
      .Set("serverId", serverId)
      .Set("version", appVersion)
      .Set("vipLevel", vipLevel);
  kEndpoint.Fire(Method::online, params);
}

void VelmoSDK::Online(const VelmoPlayerInfo& playerInfo, const Text& gameVersion) {
  // The message names four fields; the record's own test decides which of them matter.
  if (!playerInfo.IsValid()) {
    Report(LogChannel::kSdkError, "请检查playerInfo参数[ID, Name, ServerID, VipLevel]是否为空");
    return;
  }
  // Reached only with a valid record, so when both arguments are bad just the record's error is
  // logged.
  if (!HasText(gameVersion)) {
    Report(LogChannel::kSdkError, "请检查gameVersion是否为空");
    return;
  }
  Params params;
  // The native side reads the record from a JSON text, not from a nested object.
  params.Set("playerInfo", playerInfo.ToJson()).Set("version", gameVersion);
  // Uses a different native method from online above, because the player arrives here as one
  // encoded text rather than as separate fields.
  kEndpoint.Fire(Method::onlineV2, params);
}

void VelmoSDK::reline() { kEndpoint.Fire(Method::reline); }

void VelmoSDK::offline() { kEndpoint.Fire(Method::offline); }

void VelmoSDK::updateGamePlayer(const Text& playerName, const Text& playerId, const Text& serverId,
                                const Text& sysPhoto, const Text& extension,
                                std::function<void(bool)> callback) {
  Params params;
  params.Set("playerId", playerId)
      .Set("serverId", serverId)
      .Set("playerName", playerName)
      .Set("sysPhoto", sysPhoto)
      .Set("extension", extension);
  // UpdateRoleParse turns the reply's "isSuccess" into the callback's single bool. As in Init, the
  // record has to exist before the call is made.
  RegisterOnce(Key::UpdateRoleCallback, UpdateRoleParse, std::move(callback));
  kEndpoint.Fire(Method::updateGamePlayer, params);
}

OptMap VelmoSDK::getAppInfo() {
  const Map answer = kEndpoint.Call(Method::getAppInfo);
  // The code is checked before "result" is touched, so an answer with another code, such as 0,
  // gives none and its content is never decoded.
  if (bridge::conv::ToInt32(answer.Find(bridge::GlobalParams::Code)) != 1) return std::nullopt;
  // "result" carries the information as a JSON text of its own.
  return DecodeResultMap(answer);
}

void VelmoSDK::UploadLog(UploadLogAction action) {
  // A completion is registered even without an action, so the answer of the session still
  // finds it and is consumed.
  bridge::TarnAgent::Action completion =
      action ? Completion(UploadLogParse, std::move(action)) : [](const Map*) {};
  // No key is involved: the completion is handed over with the call, which is why
  // UnregisterAllCallbacks has to clear a second store.
  kEndpoint.Session(Method::uploadLog, std::move(completion), bridge::RegisterType::AsyncCallback);
}

// Changes the bridge's own switch and sends nothing; the native side's verbosity is set by
// setLogLevel.
void VelmoSDK::SetLogEnabled(bool enabled) { bridge::SDKLog::SetLogEnabled(enabled); }

void VelmoSDK::UnregisterAllCallbacks() {
  // Two stores are cleared because keyed records and pending session actions are kept apart.
  // Dropping either line would leave callbacks of that kind alive.
  bridge::NativeAgentManager::Instance().RemoveAllNativeCallbacks();
  bridge::TarnAgent::Instance().UnregisterAllNativeCallbacks();
}

void VelmoSDK::Log(VelmoLogFlag flag, const Text& msg, const Text& subTag) {
  Params params;
  // "msg" is set even when it is missing, whereas an absent or empty subTag leaves its key out.
  params.Set("flag", flag).Set("msg", msg).TextIfNotEmpty("subTag", subTag);
  kEndpoint.Fire(Method::log, params);
}

// This wrapper and the four below share Log's path and differ only in the flag, from 1 for Error
// up to 16 for Verbose.
void VelmoSDK::LogError(const Text& msg, const Text& subTag) {
  Log(VelmoLogFlag::Error, msg, subTag);
}
void VelmoSDK::LogWarning(const Text& msg, const Text& subTag) {
  Log(VelmoLogFlag::Warning, msg, subTag);
}
void VelmoSDK::LogInfo(const Text& msg, const Text& subTag) {
  Log(VelmoLogFlag::Info, msg, subTag);
}
void VelmoSDK::LogDebug(const Text& msg, const Text& subTag) {
  Log(VelmoLogFlag::Debug, msg, subTag);
}
void VelmoSDK::LogVerbose(const Text& msg, const Text& subTag) {
  Log(VelmoLogFlag::Verbose, msg, subTag);
}

}  // namespace sdk::core

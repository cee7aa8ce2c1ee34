#include "sdk/core/velmo_sdk.h"

#include <utility>

#include "bridge/enum_description_helper.h"
#include "bridge/global_params.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "bridge/tarn_agent.h"
#include "platform/device/device_info.h"
#include "sdk/core/facade_call.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::VELMOSDK;
using Key = NativeCBKey::VELMOSDK;
constexpr std::string_view kModule = Module::VelmoSDK;

void Send(std::string_view method, const Params& params) { Fire(kModule, method, params.map()); }

// The upload answer to the game's action. A reply that lacks the value its outcome needs
// (no map at all, no "url" on success, no "errorMsg" on failure) is a conversion failure:
// it leaves to the session path and the action is not called.
void DeliverUploadLog(const VelmoSDK::UploadLogAction& action, const Map* reply) {
  if (!action) return;
  if (reply == nullptr) throw bridge::ConversionError("the upload answer carries no argument map");
  if (bridge::conv::ToBool(reply->Find(bridge::GlobalParams::IsSuccess))) {
    action(true, bridge::conv::TextForm(reply->Find("url")), std::nullopt);
  } else {
    action(false, std::nullopt, bridge::conv::TextForm(reply->Find("errorMsg")));
  }
}

}  // namespace

void VelmoSDK::Init(std::function<void()> callback) {
  Params params;
  params.Set("callback", Key::InitCallback);
  RegisterOnce(Key::InitCallback, std::move(callback));
  Send(Method::init, params);
  SetGpuInfo();
}

void VelmoSDK::SetGpuInfo() {
  const platform::device::GraphicsDevice& gpu = platform::device::DeviceInfo::Instance().Graphics();
  Params params;
  params.Set("gl_renderer", gpu.name).Set("gl_version", gpu.version).Set("gl_vendor", gpu.vendor);
  Send(Method::setGpuInfo, params);
}

void VelmoSDK::InitThirdPartySDKs(const OptMap& options, std::function<void()> callback) {
  Params params;
  params.MapOrNull("options", options).Set("callback", Key::InitThirdSDKCallback);
  RegisterOnce(Key::InitThirdSDKCallback, std::move(callback));
  Send(Method::initThirdSDKs, params);
}

std::int32_t VelmoSDK::GetSDKStatus() {
  return Get(kModule, Method::getSDKStatus, bridge::conv::ToInt32);
}

void VelmoSDK::setAppChannel(const Text& channel) {
  Send(Method::setAppChannel, Params().Set("channel", TextValue(channel)));
}

void VelmoSDK::setAppEnvironment(VelmoAppEnvironment env) {
  Send(Method::setAppEnvironment, Params().Set("env", env));
}

void VelmoSDK::setAppVersion(const Text& version) {
  Send(Method::setAppVersion, Params().Set("version", TextValue(version)));
}

void VelmoSDK::setAppLanguage(VelmoAppLanguage language) {
  Send(Method::setAppLanguage, Params().Set("language", language));
}

std::string VelmoSDK::getAppLanguageCodeString(VelmoAppLanguage language) {
  return bridge::EnumDescriptionHelper<VelmoAppLanguage>::EnumToDescription(language);
}

void VelmoSDK::setGameReviewing(bool reviewing) {
  Send(Method::setGameReviewing, Params().Set("reviewing", reviewing));
}

void VelmoSDK::SetChinaVersion(bool isChinaVersion) {
  Send(Method::setChinaVersion, Params().Set("isChinaVersion", isChinaVersion));
}

void VelmoSDK::setLogLevel(VelmoLogLevel level) {
  Send(Method::setLogLevel, Params().Set("level", level));
}

void VelmoSDK::online(const Text& playerId, const Text& playerName, const Text& serverId,
                      const Text& appVersion, const Text& vipLevel) {
  if (!HasText(playerId) || !HasText(serverId) || !HasText(appVersion)) {
    Report(LogChannel::kEngineError, "playerId, serverId, appVersion 不能为空");
    return;
  }
  Params params;
  params.Set("playerId", TextValue(playerId))
      .Set("playerName", TextValue(playerName))
      .Set("serverId", TextValue(serverId))
      .Set("version", TextValue(appVersion))
      .Set("vipLevel", TextValue(vipLevel));
  Send(Method::online, params);
}

void VelmoSDK::Online(const VelmoPlayerInfo& playerInfo, const Text& gameVersion) {
  // The message names four fields; the record's own test decides which of them matter.
  if (!playerInfo.IsValid()) {
    Report(LogChannel::kSdkError, "请检查playerInfo参数[ID, Name, ServerID, VipLevel]是否为空");
    return;
  }
  if (!HasText(gameVersion)) {
    Report(LogChannel::kSdkError, "请检查gameVersion是否为空");
    return;
  }
  Params params;
  // The native side reads the record from a JSON text, not from a nested object.
  params.Set("playerInfo", playerInfo.ToJson()).Set("version", TextValue(gameVersion));
  Send(Method::onlineV2, params);
}

void VelmoSDK::reline() { Fire(kModule, Method::reline); }

void VelmoSDK::offline() { Fire(kModule, Method::offline); }

void VelmoSDK::updateGamePlayer(const Text& playerName, const Text& playerId, const Text& serverId,
                                const Text& sysPhoto, const Text& extension,
                                std::function<void(bool)> callback) {
  Params params;
  params.Set("playerId", TextValue(playerId))
      .Set("serverId", TextValue(serverId))
      .Set("playerName", TextValue(playerName))
      .Set("sysPhoto", TextValue(sysPhoto))
      .Set("extension", TextValue(extension));
  RegisterOnce(Key::UpdateRoleCallback, UpdateRoleParse, std::move(callback));
  Send(Method::updateGamePlayer, params);
}

OptMap VelmoSDK::getAppInfo() {
  const Map answer = Call(kModule, Method::getAppInfo);
  if (bridge::conv::ToInt32(answer.Find(bridge::GlobalParams::Code)) != 1) return std::nullopt;
  // "result" carries the information as a JSON text of its own.
  return DecodeResultMap(answer);
}

void VelmoSDK::UploadLog(UploadLogAction action) {
  // The wrapper is registered even without an action, so the answer of the session still
  // finds it and is consumed.
  bridge::TarnAgent::Instance().Tarn2SDK(
      kModule, Method::uploadLog, nullptr,
      [action = std::move(action)](const Map* reply) { DeliverUploadLog(action, reply); },
      bridge::RegisterType::AsyncCallback);
}

void VelmoSDK::SetLogEnabled(bool enabled) { bridge::SDKLog::SetLogEnabled(enabled); }

void VelmoSDK::UnregisterAllCallbacks() {
  bridge::NativeAgentManager::Instance().RemoveAllNativeCallbacks();
  bridge::TarnAgent::Instance().UnregisterAllNativeCallbacks();
}

void VelmoSDK::Log(VelmoLogFlag flag, const Text& msg, const Text& subTag) {
  Params params;
  params.Set("flag", flag).Set("msg", TextValue(msg)).TextIfNotEmpty("subTag", subTag);
  Send(Method::log, params);
}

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

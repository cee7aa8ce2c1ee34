#include "sdk/services/velmo_avatar.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/facade_rules_ext.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Avatar;
using Key = NativeCBKey::Avatar;
constexpr std::string_view kModule = Module::VelmoAvatar;

// The success and error records of one capture or pick, and the shared uploading record.
void CaptureOrPick(std::int32_t success, std::int32_t error, std::string_view method,
                   const VelmoAvatar::Listener& listener) {
  RemoveKeys({success, error, Key::uploadingCallabck});
  if (listener) {
    RegisterOnce(success, VelmoAvatar::OnEventSuccessParse,
                 [listener](VelmoAvatarEventRsp rsp) { listener->OnSuccess(rsp); });
    RegisterOnce(error, VelmoAvatar::OnEventErrorParse,
                 [listener](std::int32_t code) { listener->OnError(code); });
    RegisterReplacing(
        Key::uploadingCallabck, [listener] { listener->OnUploading(); }, OnMissing::NoRecord());
  }
  Fire(kModule, method);
}

}  // namespace

VelmoAvatarEventRsp::VelmoAvatarEventRsp(const Map* json) {
  if (json == nullptr) return;
  avatarUrl = TextIfText(json->Find("avatarUrl"));
  avatarOriginalUrl = TextIfText(json->Find("avatarOriginalUrl"));
  status = IfPresent(*json, "status", Int32FromTextForm, 0);
  uploadTime = IfPresent(*json, "uploadTime", Int32FromTextForm, 0);
  frozenTimes = IfPresent(*json, "frozenTimes", Int32FromTextForm, 0);
}

void VelmoAvatar::init(std::int32_t cropSize) {
  Fire(kModule, Method::initAvatar, Params().Set("cropSize", cropSize).map());
}

void VelmoAvatar::captureAvatar(const Listener& eventCallback) {
  CaptureOrPick(Key::onCaptureSuccessCallback, Key::onCaptureErrorCallback, Method::captureAvatar,
                eventCallback);
}

void VelmoAvatar::pickAvatar(const Listener& eventCallback) {
  CaptureOrPick(Key::onPickSuccessCallback, Key::onPickErrorCallback, Method::pickAvatar,
                eventCallback);
}

void VelmoAvatar::reportAvatar(const Text& avatarUrl, std::function<void(std::int32_t)> callback) {
  if (!HasText(avatarUrl)) return;
  RegisterOnce(Key::reportAvatarCompletedCallback, OnReportAvatarCompletedParse,
               std::move(callback));
  Fire(kModule, Method::reportAvatarWithURL, Params().Set("url", *avatarUrl).map());
}

void VelmoAvatar::getLatestAvatarInfo(const Listener& eventCallback) {
  if (eventCallback) {
    RegisterOnce(Key::onGetLastInfoSuccessCallback, OnEventSuccessParse,
                 [eventCallback](VelmoAvatarEventRsp rsp) { eventCallback->OnSuccess(rsp); });
    RegisterOnce(Key::onGetLastInfoErrorCallback, OnEventErrorParse,
                 [eventCallback](std::int32_t code) { eventCallback->OnError(code); });
  }
  Fire(kModule, Method::getLastestAvatarInfo);
}

std::string VelmoAvatar::getAvatarUrl(const Text& avatarUrl) {
  if (!HasText(avatarUrl)) return "";
  const Map params = Params().Set("url", *avatarUrl).map();
  return Get(kModule, Method::getAvatarURLWithPath, bridge::conv::ToText, &params);
}

void VelmoAvatar::upload(const Text& sandboxPath, const Listener& eventCallback) {
  if (!HasText(sandboxPath)) return;
  if (eventCallback) {
    RegisterOnce(Key::uploadErrorCallback, OnEventErrorParse,
                 [eventCallback](std::int32_t code) { eventCallback->OnError(code); });
    RegisterOnce(Key::uploadSuccessCallback, OnEventSuccessParse,
                 [eventCallback](VelmoAvatarEventRsp rsp) { eventCallback->OnSuccess(rsp); });
  }
  Fire(kModule, Method::upload, Params().Set("sandboxPath", *sandboxPath).map());
}

}  // namespace sdk::services

#include "sdk/services/velmo_permission.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Permission;
using Key = NativeCBKey::Permission;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
// A result without "granted" is false.
const auto accessForPermissionCallbackParse =
    sdk::core::Parse(sdk::core::Field{"granted", bridge::conv::ToBool});
constexpr auto kStatusRule = EnumFrom<VelmoPermissionStatus, bridge::conv::ToInt32>;

// The status each getter gives, with its line, when the answer's status does not read. Only
// the conversion is guarded: a bridge that gives no usable answer still raises.
constexpr Fallback kAlbumUnknown{VelmoPermissionStatus::Unknow, LogChannel::kEngineError,
                                 "检查相册权限返回结果类型出错"};
constexpr Fallback kAudioUnknown{VelmoPermissionStatus::Unknow, LogChannel::kEngineError,
                                 "检查麦克风权限返回结果类型出错"};
constexpr Fallback kVideoUnknown{VelmoPermissionStatus::Unknow, LogChannel::kEngineError,
                                 "检查相机权限返回结果类型出错"};

void Request(std::int32_t key, std::string_view method, VelmoPermission::AccessCallback callback) {
  RegisterOnce(key, accessForPermissionCallbackParse, std::move(callback));
  kEndpoint.Fire(method);
}

}  // namespace

VelmoPermissionStatus VelmoPermission::authorizationStatusForAlbum() {
  return kEndpoint.GuardedGet(Method::authorizationStatusForAlbum, kStatusRule, kAlbumUnknown);
}
VelmoPermissionStatus VelmoPermission::authorizationStatusForAudio() {
  return kEndpoint.GuardedGet(Method::authorizationStatusForAudio, kStatusRule, kAudioUnknown);
}
VelmoPermissionStatus VelmoPermission::authorizationStatusForVideo() {
  return kEndpoint.GuardedGet(Method::authorizationStatusForVideo, kStatusRule, kVideoUnknown);
}

void VelmoPermission::requestAccessForAudio(AccessCallback varCallback) {
  Request(Key::AccessForAudioCallback, Method::requestAccessForAudio, std::move(varCallback));
}
void VelmoPermission::requestAccessForVideo(AccessCallback varCallback) {
  Request(Key::AccessForVideoCallback, Method::requestAccessForVideo, std::move(varCallback));
}
void VelmoPermission::requestAccessForAlbum(AccessCallback varCallback) {
  Request(Key::AccessForAlbumCallback, Method::requestAccessForAlbum, std::move(varCallback));
}

}  // namespace sdk::services

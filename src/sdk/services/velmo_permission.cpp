#include "sdk/services/velmo_permission.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Permission;
using Key = NativeCBKey::Permission;
constexpr std::string_view kModule = Module::VelmoPermission;

// Only the conversion is guarded: a bridge that gives no usable answer still raises.
VelmoPermissionStatus Status(std::string_view method, std::string_view errorLine) {
  return GuardedGet(kModule, method, EnumFrom<VelmoPermissionStatus, bridge::conv::ToInt32>,
                    VelmoPermissionStatus::Unknow, LogChannel::kEngineError, errorLine);
}

void Request(std::int32_t key, std::string_view method, VelmoPermission::AccessCallback callback) {
  RegisterOnce(key, VelmoPermission::accessForPermissionCallbackParse, std::move(callback));
  Fire(kModule, method);
}

}  // namespace

VelmoPermissionStatus VelmoPermission::authorizationStatusForAlbum() {
  return Status(Method::authorizationStatusForAlbum, "检查相册权限返回结果类型出错");
}
VelmoPermissionStatus VelmoPermission::authorizationStatusForAudio() {
  return Status(Method::authorizationStatusForAudio, "检查麦克风权限返回结果类型出错");
}
VelmoPermissionStatus VelmoPermission::authorizationStatusForVideo() {
  return Status(Method::authorizationStatusForVideo, "检查相机权限返回结果类型出错");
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

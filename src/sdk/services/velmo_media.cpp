#include "sdk/services/velmo_media.h"

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/facade_rules_ext.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services::media {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Media;
using Key = NativeCBKey::Media;
constexpr std::string_view kModule = Module::VelmoMedia;

// Both result keys of one operation get a replacing listener; without a listener they are
// only cleared. The call goes out either way, "ext" always present.
void Show(std::int32_t success, std::int32_t error, std::string_view method, const OptMap& ext,
          const VelmoMedia::Listener& listener) {
  RemoveKeys({success, error});
  if (listener) {
    RegisterReplacing(
        success, VelmoMedia::OnPicShowSuccessParse,
        [listener](UploadMediaResp resp) { listener->OnSuccess(resp); }, OnMissing::NoRecord());
    RegisterReplacing(
        error, VelmoMedia::OnPicShowErrorParse,
        [listener](std::int32_t code) { listener->OnError(code); }, OnMissing::NoRecord());
  }
  Fire(kModule, method, Params().MapOrEmpty("ext", ext).map());
}

}  // namespace

UploadMediaResp VelmoMedia::RespFromArguments(const Map* arguments) {
  static const Map kNone;
  const Map& map = arguments == nullptr ? kNone : *arguments;
  // Read in this order: the first failing field names the fault.
  std::string url = FieldOf(map, "url", bridge::conv::TextForm);
  std::string remark = FieldOf(map, "remark", bridge::conv::TextForm);
  const std::int32_t status = FieldOf(map, "status", Int32FromTextForm);
  return UploadMediaResp(status, std::move(remark), std::move(url));
}

void VelmoMedia::setCropSize(std::int32_t cropSize, std::int32_t width, std::int32_t height) {
  Fire(kModule, Method::setCropSize,
       Params().Set("cropSize", cropSize).Set("width", width).Set("height", height).map());
}

void VelmoMedia::capturePicShow(const OptMap& ext, const Listener& pictureUploadCallback) {
  Show(Key::onCaptureSuccessCallback, Key::onCaptureErrorCallback, Method::capturePicShow, ext,
       pictureUploadCallback);
}

void VelmoMedia::pickPicShow(const OptMap& ext, const Listener& pictureUploadCallback) {
  Show(Key::onPickSuccessCallback, Key::onPickErrorCallback, Method::pickPicShow, ext,
       pictureUploadCallback);
}

}  // namespace sdk::services::media

#include "sdk/services/velmo_media.h"

#include "sdk/core/facade.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services::media {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Media;
using Key = NativeCBKey::Media;
using L = PictureUploadCallback;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
const auto OnPicShowSuccessParse = sdk::core::ParseWholeMap(&VelmoMedia::RespFromArguments);
const auto OnPicShowErrorParse =
    sdk::core::Parse(sdk::core::Field{"errorCode", sdk::core::Int32TextRequired});

// Both result keys of one operation get a replacing listener; without a listener they are
// only cleared. The call goes out either way, "ext" always present.
void Show(std::int32_t success, std::int32_t error, std::string_view method, const OptMap& ext,
          const VelmoMedia::Listener& l) {
  RegisterReplacing(success, OnPicShowSuccessParse, BindListener(l, &L::OnSuccess),
                    OnMissing::NoRecord());
  RegisterReplacing(error, OnPicShowErrorParse, BindListener(l, &L::OnError),
                    OnMissing::NoRecord());
  kEndpoint.Fire(method, Params().MapOrEmpty("ext", ext));
}

}  // namespace

UploadMediaResp VelmoMedia::RespFromArguments(const Map* arguments) {
  const Map& map = ArgumentsOrEmpty(arguments);
  // Read in this order: the first failing field names the fault.
  std::string url = FieldOf(map, "url", bridge::conv::TextForm);
  std::string remark = FieldOf(map, "remark", bridge::conv::TextForm);
  const std::int32_t status = FieldOf(map, "status", Int32TextRequired);
  return UploadMediaResp(status, std::move(remark), std::move(url));
}

void VelmoMedia::setCropSize(std::int32_t cropSize, std::int32_t width, std::int32_t height) {
  kEndpoint.Fire(Method::setCropSize,
                 Params().Set("cropSize", cropSize).Set("width", width).Set("height", height));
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

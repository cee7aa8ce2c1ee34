#include "sdk/services/velmo_share.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Share;
using Key = NativeCBKey::Share;
constexpr std::string_view kModule = Module::VelmoShare;

void Share(std::string_view method, const Params& params, VelmoShare::ShareCallback callback) {
  RegisterOnce(Key::ResultCallback, VelmoShare::ShareResultCallbackParse, std::move(callback));
  Fire(kModule, method, params.map());
}

}  // namespace

void VelmoShare::shareLink(VelmoSharePlatform platform, const Text& url, const Text& title,
                           const Text& content, const Text& imageUrl, const Text& shareName,
                           ShareCallback resultCallback) {
  Share(Method::shareLink,
        Params()
            .Set("platform", platform)
            .Set("url", TextValue(url))
            .Set("title", TextValue(title))
            .Set("content", TextValue(content))
            .Set("imageUrl", TextValue(imageUrl))
            .Set("shareName", TextValue(shareName)),
        std::move(resultCallback));
}

void VelmoShare::sharePhoto(VelmoSharePlatform platform, const Text& imageLocalPath,
                            const Text& shareName, const Text& shareContent,
                            ShareCallback resultCallback) {
  Share(Method::sharePhoto,
        Params()
            .Set("platform", platform)
            .Set("imageLocalPath", TextValue(imageLocalPath))
            .Set("shareName", TextValue(shareName))
            .Set("shareContent", TextValue(shareContent)),
        std::move(resultCallback));
}

}  // namespace sdk::services

/*
 * Sends link and photo shares to the native share module and gives the outcome to the caller's
 * callback once. Both public operations build their own parameters and then pass through one
 * helper, which registers the callback and fires the method. They share a single result key, so
 * the key does not tell which kind of share an answer belongs to.
 */
#include "sdk/services/velmo_share.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Share;
using Key = NativeCBKey::Share;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
// A result without "result" is Success.
const auto ShareResultCallbackParse = sdk::core::Parse(
    sdk::core::Field{"result", sdk::core::EnumFrom<VelmoShareResult, bridge::conv::ToInt32>});

// Registering comes first so that a result delivered while Fire is still running finds its
// callback. The parameters are only borrowed: the caller's temporary lives until this call has
// returned.
void Share(std::string_view method, const Params& params, VelmoShare::ShareCallback callback) {
  RegisterOnce(Key::ResultCallback, ShareResultCallbackParse, std::move(callback));
  kEndpoint.Fire(method, params);
}

}  // namespace

void VelmoShare::shareLink(VelmoSharePlatform platform, const Text& url, const Text& title,
                           const Text& content, const Text& imageUrl, const Text& shareName,
                           ShareCallback resultCallback) {
  Share(Method::shareLink,
        Params()
            .Set("platform", platform)
            .Set("url", url)
            .Set("title", title)
            .Set("content", content)
            .Set("imageUrl", imageUrl)
            .Set("shareName", shareName),
        std::move(resultCallback));
}

// The text travels as "shareContent" here but as "content" in shareLink, so the two parameter sets
// are not interchangeable.
void VelmoShare::sharePhoto(VelmoSharePlatform platform, const Text& imageLocalPath,
                            const Text& shareName, const Text& shareContent,
                            ShareCallback resultCallback) {
  Share(Method::sharePhoto,
        Params()
            .Set("platform", platform)
            .Set("imageLocalPath", imageLocalPath)
            .Set("shareName", shareName)
            .Set("shareContent", shareContent),
        std::move(resultCallback));
}

}  // namespace sdk::services

/*
 * Starts the native avatar flows and routes their answers to the game through callback records
 * held under numeric keys. A request with a later answer registers its records before it fires the
 * native call, so that even a quick answer finds them; getAvatarUrl alone gets its value from the
 * call itself. The records live in the shared registry, so requests that use the same key meet
 * there.
 */
#include "sdk/services/velmo_avatar.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Avatar;
using Key = NativeCBKey::Avatar;
using L = VelmoAvatarEventCallback;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
const auto OnEventSuccessParse = sdk::core::ParseWholeMap(&VelmoAvatar::RspFromArguments);
// Strict: "12" and 12.0 give 12, a missing code fails the delivery.
const auto OnEventErrorParse =
    sdk::core::Parse(sdk::core::Field{"errorCode", sdk::core::Int32TextRequired});
// Lenient: a missing code gives 0.
const auto OnReportAvatarCompletedParse =
    sdk::core::Parse(sdk::core::Field{"resCode", bridge::conv::ToInt32});

// The success and error records of one request; registered with RegisterPairedOnce, the
// first answer drops the other.
OnceRecord Success(std::int32_t key, const VelmoAvatar::Listener& l) {
  return OnceRecord(key, OnEventSuccessParse, BindListener(l, &L::OnSuccess));
}
OnceRecord Error(std::int32_t key, const VelmoAvatar::Listener& l) {
  return OnceRecord(key, OnEventErrorParse, BindListener(l, &L::OnError));
}

// Capture and pick replace their own records and the uploading record they share.
void CaptureOrPick(std::int32_t success, std::int32_t error, std::string_view method,
                   const VelmoAvatar::Listener& l) {
  // Without this step the records of an earlier, unanswered request under these keys could hear
  // the answer to the new one.
  RemoveKeys({success, error, Key::uploadingCallabck});
  RegisterPairedOnce(Success(success, l), Error(error, l));
  // A pick begun during a capture takes over the uploading notices, while the capture's own
  // success and error records stay in place.
  RegisterReplacing(Key::uploadingCallabck, BindListener(l, &L::OnUploading),
                    OnMissing::NoRecord());
  kEndpoint.Fire(method);
}

}  // namespace

VelmoAvatarEventRsp::VelmoAvatarEventRsp(const Map* json) {
  if (json == nullptr) return;
  avatarUrl = TextOrNone(json->Find("avatarUrl"));
  avatarOriginalUrl = TextOrNone(json->Find("avatarOriginalUrl"));
  // An absent number gives 0, but a present one must convert: "12" gives 12, while 3000000000
  // exceeds 32 bits and raises, so no half-read record is delivered.
  status = IfPresent(*json, "status", Int32TextRequired, 0);
  uploadTime = IfPresent(*json, "uploadTime", Int32TextRequired, 0);
  frozenTimes = IfPresent(*json, "frozenTimes", Int32TextRequired, 0);
}

// The size is passed on unchecked, zero and negative values included.
void VelmoAvatar::init(std::int32_t cropSize) {
  kEndpoint.Fire(Method::initAvatar, Params::Of("cropSize", cropSize));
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
  // Checked before registering: a callback recorded without a request would wait under the key and
  // hear the answer to a later report.
  if (!HasText(avatarUrl)) return;
  RegisterOnce(Key::reportAvatarCompletedCallback, OnReportAvatarCompletedParse,
               std::move(callback));
  kEndpoint.Fire(Method::reportAvatarWithURL, Params::Of("url", avatarUrl));
}

void VelmoAvatar::getLatestAvatarInfo(const Listener& eventCallback) {
  // Unlike capture and pick, nothing is cleared first, and no uploading record is involved.
  RegisterPairedOnce(Success(Key::onGetLastInfoSuccessCallback, eventCallback),
                     Error(Key::onGetLastInfoErrorCallback, eventCallback));
  kEndpoint.Fire(Method::getLastestAvatarInfo);
}

std::string VelmoAvatar::getAvatarUrl(const Text& avatarUrl) {
  if (!HasText(avatarUrl)) return "";
  return kEndpoint.Get(Method::getAvatarURLWithPath, Params::Of("url", avatarUrl),
                       bridge::conv::ToText);
}

void VelmoAvatar::upload(const Text& sandboxPath, const Listener& eventCallback) {
  if (!HasText(sandboxPath)) return;
  // Error is registered first here and success first elsewhere; the pairing works the same, as
  // either answer drops the other.
  RegisterPairedOnce(Error(Key::uploadErrorCallback, eventCallback),
                     Success(Key::uploadSuccessCallback, eventCallback));
  kEndpoint.Fire(Method::upload, Params::Of("sandboxPath", sandboxPath));
}

}  // namespace sdk::services

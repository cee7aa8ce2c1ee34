/*
 * Connects the game to the native support module: questionnaires, event notices, web pages,
 * network reachability, and general requests and uploads. A call with a callback stores it under a
 * key together with a parser, then fires the native method, whose answer is delivered through that
 * key. Listeners replace the previous callback on their key, while requests and uploads add
 * one-shot records. A few queries skip the keys and convert the native side's direct answer. The
 * uploads check their required texts before anything is registered or sent.
 */
#include "sdk/core/velmo_support.h"

#include <utility>

#include "sdk/core/facade_endpoint.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"
#include "sdk/core/velmo_support_parse.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::Support;
using Key = NativeCBKey::Support;
constexpr Endpoint kEndpoint{Method::kModule};

// The listeners whose callback is not tested: without one the key is still cleared and the
// native call still made.
constexpr OnMissing kUntested = OnMissing::NoRecord();

// A reachability answer that is no 16-bit integer.
constexpr Fallback kUnknownReachability{VLMReachabilityStatus::Unknown, LogChannel::kEngineError,
                                        "推送返回结果类型出错"};

}  // namespace

// Data that is not a map gives none instead of an error; a map such as {"secureUrl": "u"} gives
// "u".
Text SecureUrlOfData(const platform::json::Value* data) {
  const platform::json::Map* map = bridge::conv::AsMap(data);
  if (map == nullptr) return std::nullopt;
  return bridge::conv::ToText(map->Find("secureUrl"));
}

void VelmoSupport::showQuestionNaireView(const Text& url, std::function<void()> callback) {
  // Passes Skip where the listeners below pass kUntested. The view is opened in either case, since
  // the Fire does not depend on the callback.
  RegisterReplacing(Key::showQuestionNaireAndClosedCallback, std::move(callback),
                    OnMissing::Skip());
  kEndpoint.Fire(Method::showQuestionNaireView, Params::Of("url", url));
}

void VelmoSupport::registerQuestionnaireDataUpdateListener(QuestionnaireDataCallback callback) {
  RegisterReplacing(Key::registerQuestionnaireDataUpdateListener, QuestionnaireDataCallbackParse,
                    std::move(callback), kUntested);
  kEndpoint.Fire(Method::registerQuestionnaireDataUpdateListener);
}

void VelmoSupport::getQuestionnaireData(QuestionnaireDataCallback callback) {
  // Shares its parser with the update listener but has its own key, so a query does not displace
  // that listener. Because the key is replaced, a second query made before the first is answered
  // takes over the first one's place.
  RegisterReplacing(Key::getQuestionnaireDataCallback, QuestionnaireDataCallbackParse,
                    std::move(callback), kUntested);
  kEndpoint.Fire(Method::getQuestionnaireData);
}

void VelmoSupport::showEventNoticeView() { kEndpoint.Fire(Method::showEventNoticeView); }

void VelmoSupport::registerSetEventNoticeUnreadMessageListener(
    UnreadMessageCallback unreadMessageCallback) {
  // Kept under a different key from the one-time query below, so asking for the current state
  // leaves this listener registered.
  RegisterReplacing(Key::setEventNoticeUnreadMessageCallback, EventNoticeUnreadMessageCallbackParse,
                    std::move(unreadMessageCallback), kUntested);
  kEndpoint.Fire(Method::setEventNoticeUnreadMessageBlock);
}

void VelmoSupport::getEventNoticeUnreadMessage(UnreadMessageCallback callback) {
  // A one-shot record, unlike the replacing registration in getQuestionnaireData: overlapping
  // queries each keep their own callback.
  RegisterOnce(Key::getEventNoticeUnreadMessageCallback, EventNoticeUnreadMessageCallbackParse,
               std::move(callback));
  kEndpoint.Fire(Method::getEventNoticeUnreadMessage);
}

void VelmoSupport::registerSetGameSupportListener(GameSupportCallback supportCallback) {
  RegisterReplacing(Key::setGameSupportCallback, GameSupportActionCallbackParse,
                    std::move(supportCallback), kUntested);
  kEndpoint.Fire(Method::setGameSupportCallback);
}

void VelmoSupport::showH5Page(const Text& url) {
  kEndpoint.Fire(Method::showH5Page, Params::Of("url", url));
}

bool VelmoSupport::openLinkInBrowser(const Text& url) {
  return kEndpoint.Get(Method::openLinkInBrowser, Params::Of("url", url), bridge::conv::ToBool);
}

void VelmoSupport::registerReachabilityStatusChangeListener(ReachabilityStatusCallback callback) {
  RegisterReplacing(Key::registerReachabilityStatusChangeListener,
                    ReachabilityStatusChangeCallbackParse, std::move(callback), kUntested);
  kEndpoint.Fire(Method::registerReachabilityStatusChangeListener);
}

void VelmoSupport::unRegisterReachabilityStatusChangeListener() {
  // Only the native side is told. The callback record stays under its key until another
  // registration replaces it or VelmoSDK::UnregisterAllCallbacks clears it.
  kEndpoint.Fire(Method::unRegisterReachabilityStatusChangeListener);
}

VLMReachabilityStatus VelmoSupport::getCurrentReachabilityStatus() {
  // The fallback makes a bad answer yield Unknown and an error line instead of a failure in the
  // caller. For example 40000 does not fit, as a 16-bit integer ends at 32767.
  return kEndpoint.GuardedGet(Method::getCurrentReachabilityStatus,
                              EnumFrom<VLMReachabilityStatus, bridge::conv::ToInt16>,
                              kUnknownReachability);
}

std::string VelmoSupport::getDeviceId() {
  return kEndpoint.Get(Method::getDeviceId, bridge::conv::ToText);
}

void VelmoSupport::CommonRequest(const Text& url, const OptMap& args, const Text& business,
                                 CommonRequestCallback callback) {
  Params params;
  // A missing args map is sent as null here, while the two uploads below leave the key out.
  params.Set("url", url).MapOrNull("args", args).Set("business", business);
  RegisterOnce(Key::commonRequestCallback, CommonRequestCallbackParse, std::move(callback));
  kEndpoint.Fire(Method::commonRequest, params);
}

void VelmoSupport::CommonUpload(const Text& filePath, const Text& mimeType, const OptMap& args,
                                CommonUploadCallback callback) {
  // Tested before registering, so a refused upload leaves no record waiting on the key. The
  // callback is not called then; the log line is the only sign. The check also makes the
  // dereferences below valid.
  if (!HasText(filePath) || !HasText(mimeType)) {
    Report(LogChannel::kSdkError, "filePath or mimeType is empty");
    return;
  }
  Params params;
  params.Set("filePath", *filePath).Set("mimeType", *mimeType).MapIfGiven("args", args);
  RegisterOnce(Key::commonUploadCallback, CommonUploadCallbackParse, std::move(callback));
  kEndpoint.Fire(Method::commonUpload, params);
}

void VelmoSupport::CommonUploadImage(const Text& imagePath, const OptMap& args,
                                     CommonUploadCallback callback) {
  if (!HasText(imagePath)) {
    Report(LogChannel::kSdkError, "imagePath is empty");
    return;
  }
  Params params;
  params.Set("imagePath", *imagePath).MapIfGiven("args", args);
  // The same key and parser as CommonUpload, so answers to file and image uploads arrive on one
  // key. A change to the parser affects both.
  RegisterOnce(Key::commonUploadCallback, CommonUploadCallbackParse, std::move(callback));
  kEndpoint.Fire(Method::commonUploadImage, params);
}

}  // namespace sdk::core

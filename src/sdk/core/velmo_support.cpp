#include "sdk/core/velmo_support.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::Support;
using Key = NativeCBKey::Support;
constexpr std::string_view kModule = Module::VelmoSupport;

void Send(std::string_view method, const Params& params) { Fire(kModule, method, params.map()); }

// The listeners whose callback is not tested: without one the key is still cleared and the
// native call still made.
constexpr OnMissing kUntested = OnMissing::NoRecord();

}  // namespace

Text SecureUrlOfData(const platform::json::Value* data) {
  const platform::json::Map* map = bridge::conv::AsMap(data);
  if (map == nullptr) return std::nullopt;
  return bridge::conv::ToText(map->Find("secureUrl"));
}

void VelmoSupport::showQuestionNaireView(const Text& url, std::function<void()> callback) {
  RegisterReplacing(Key::showQuestionNaireAndClosedCallback, std::move(callback),
                    OnMissing::Skip());
  Send(Method::showQuestionNaireView, Params().Set("url", TextValue(url)));
}

void VelmoSupport::registerQuestionnaireDataUpdateListener(QuestionnaireDataCallback callback) {
  RegisterReplacing(Key::registerQuestionnaireDataUpdateListener, QuestionnaireDataCallbackParse,
                    std::move(callback), kUntested);
  Fire(kModule, Method::registerQuestionnaireDataUpdateListener);
}

void VelmoSupport::getQuestionnaireData(QuestionnaireDataCallback callback) {
  RegisterReplacing(Key::getQuestionnaireDataCallback, QuestionnaireDataCallbackParse,
                    std::move(callback), kUntested);
  Fire(kModule, Method::getQuestionnaireData);
}

void VelmoSupport::showEventNoticeView() { Fire(kModule, Method::showEventNoticeView); }

void VelmoSupport::registerSetEventNoticeUnreadMessageListener(
    UnreadMessageCallback unreadMessageCallback) {
  RegisterReplacing(Key::setEventNoticeUnreadMessageCallback, EventNoticeUnreadMessageCallbackParse,
                    std::move(unreadMessageCallback), kUntested);
  Fire(kModule, Method::setEventNoticeUnreadMessageBlock);
}

void VelmoSupport::getEventNoticeUnreadMessage(UnreadMessageCallback callback) {
  RegisterOnce(Key::getEventNoticeUnreadMessageCallback, EventNoticeUnreadMessageCallbackParse,
               std::move(callback));
  Fire(kModule, Method::getEventNoticeUnreadMessage);
}

void VelmoSupport::registerSetGameSupportListener(GameSupportCallback supportCallback) {
  RegisterReplacing(Key::setGameSupportCallback, GameSupportActionCallbackParse,
                    std::move(supportCallback), kUntested);
  Fire(kModule, Method::setGameSupportCallback);
}

void VelmoSupport::showH5Page(const Text& url) {
  Send(Method::showH5Page, Params().Set("url", TextValue(url)));
}

bool VelmoSupport::openLinkInBrowser(const Text& url) {
  Params params;
  params.Set("url", TextValue(url));
  return Get(kModule, Method::openLinkInBrowser, bridge::conv::ToBool, &params.map());
}

void VelmoSupport::registerReachabilityStatusChangeListener(ReachabilityStatusCallback callback) {
  RegisterReplacing(Key::registerReachabilityStatusChangeListener,
                    ReachabilityStatusChangeCallbackParse, std::move(callback), kUntested);
  Fire(kModule, Method::registerReachabilityStatusChangeListener);
}

void VelmoSupport::unRegisterReachabilityStatusChangeListener() {
  Fire(kModule, Method::unRegisterReachabilityStatusChangeListener);
}

VLMReachabilityStatus VelmoSupport::getCurrentReachabilityStatus() {
  return GuardedGet(kModule, Method::getCurrentReachabilityStatus,
                    EnumFrom<VLMReachabilityStatus, bridge::conv::ToInt16>,
                    VLMReachabilityStatus::Unknown, LogChannel::kEngineError,
                    "推送返回结果类型出错");
}

std::string VelmoSupport::getDeviceId() {
  return Get(kModule, Method::getDeviceId, bridge::conv::ToText);
}

void VelmoSupport::CommonRequest(const Text& url, const OptMap& args, const Text& business,
                                 CommonRequestCallback callback) {
  Params params;
  params.Set("url", TextValue(url)).MapOrNull("args", args).Set("business", TextValue(business));
  RegisterOnce(Key::commonRequestCallback, CommonRequestCallbackParse, std::move(callback));
  Send(Method::commonRequest, params);
}

void VelmoSupport::CommonUpload(const Text& filePath, const Text& mimeType, const OptMap& args,
                                CommonUploadCallback callback) {
  if (!HasText(filePath) || !HasText(mimeType)) {
    Report(LogChannel::kSdkError, "filePath or mimeType is empty");
    return;
  }
  Params params;
  params.Set("filePath", *filePath).Set("mimeType", *mimeType).MapIfGiven("args", args);
  RegisterOnce(Key::commonUploadCallback, CommonUploadCallbackParse, std::move(callback));
  Send(Method::commonUpload, params);
}

void VelmoSupport::CommonUploadImage(const Text& imagePath, const OptMap& args,
                                     CommonUploadCallback callback) {
  if (!HasText(imagePath)) {
    Report(LogChannel::kSdkError, "imagePath is empty");
    return;
  }
  Params params;
  params.Set("imagePath", *imagePath).MapIfGiven("args", args);
  RegisterOnce(Key::commonUploadCallback, CommonUploadCallbackParse, std::move(callback));
  Send(Method::commonUploadImage, params);
}

}  // namespace sdk::core

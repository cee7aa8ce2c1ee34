/*
 * Forwards push calls to the native push module and routes its answers back to the caller's
 * functions. An operation that hands over callbacks registers them under their keys first and
 * fires the native method last, so that an early answer still finds its receiver. The permission
 * and message callbacks stay registered, while a switch get or set uses a pair of one-shot
 * records. The authorization state needs no key, since it is read from the value the native call
 * returns.
 */
#include "sdk/services/velmo_push.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Push;
using Key = NativeCBKey::Push;
using Status = VelmoPushAuthorizationStatus;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
const auto OnAccessForNotificationParse =
    sdk::core::Parse(sdk::core::Field{"granted", bridge::conv::ToBool});
const auto OnReceiveMessageParse =
    sdk::core::Parse(sdk::core::Field{"action", bridge::conv::ToText},
                     sdk::core::Field{"data", sdk::core::MapOrFail});
const auto OnPushGetSwitchSuccessParse =
    sdk::core::Parse(sdk::core::Field{"list", sdk::core::ListOrFail});
// A delivery without an argument map fails, as every field parser does.
const auto OnPushSwitchFailureParse = sdk::core::ParseWholeMap(&VelmoPush::ErrorFromArguments);
constexpr Fallback kNotDetermined{Status::NotDetermined, LogChannel::kEngineError,
                                  "推送返回结果类型出错"};

// Builds the failure half for both switch operations. They share one key, so the key alone does
// not tell whether a get or a set failed.
OnceRecord Failure(VelmoPush::FailureCallback failCB) {
  return OnceRecord(Key::DidPushSwitchFailureCallback, OnPushSwitchFailureParse, std::move(failCB));
}

}  // namespace

// The map check runs before either field is read. Braced initialization goes left to right, so if
// reading errorCode raises, errorMsg is not read.
PushSwitchRespError VelmoPush::ErrorFromArguments(const Map* arguments) {
  const Map& args = ArgumentsRequired(arguments);
  return {FieldOf(args, "errorCode", bridge::conv::ToText),
          FieldOf(args, "errorMsg", bridge::conv::ToText)};
}

void VelmoPush::registerForPushNotifications(std::function<void(bool)> callback) {
  // This key belongs to the permission group, not to the push keys that Key stands for in this
  // file.
  RegisterReplacing(NativeCBKey::Permission::AccessForNotificationCallback,
                    OnAccessForNotificationParse, std::move(callback), OnMissing::Skip());
  kEndpoint.Fire(Method::registerForPushNotifications);
}

void VelmoPush::registerDidReceiveMessageListener(
    std::function<void(std::string, OptMap)> callback) {
  RegisterReplacing(Key::DidReceiveMessageCallback, OnReceiveMessageParse, std::move(callback),
                    OnMissing::Skip());
  kEndpoint.Fire(Method::registerDidReceiveMessageListener);
}

// The number is read as 16 bits although the enum holds 32: 3 gives RestrictedUnableOpenSetting, 7
// is kept without a name, and 40000 does not fit, so it gives NotDetermined.
VelmoPushAuthorizationStatus VelmoPush::pushAuthorizationState() {
  return kEndpoint.GuardedGet(Method::pushAuthorizationState,
                              EnumFrom<Status, bridge::conv::ToInt16>, kNotDetermined);
}

void VelmoPush::getPushSwitch(std::function<void(OptList)> successCB, FailureCallback failCB) {
  RegisterPairedOnce(
      OnceRecord(Key::DidGetPushSwitchCallback, OnPushGetSwitchSuccessParse, std::move(successCB)),
      Failure(std::move(failCB)));
  kEndpoint.Fire(Method::getPushSwitch);
}

void VelmoPush::setPushSwitch(const Text& type, bool status, std::function<void()> successCB,
                              FailureCallback failCB) {
  // The success callback takes no arguments, so this record is built without a parser.
  RegisterPairedOnce(OnceRecord(Key::DidSetPushSwitchCalback, std::move(successCB)),
                     Failure(std::move(failCB)));
  kEndpoint.Fire(Method::setPushSwitch, Params().Set("type", type).Set("status", status));
}

void VelmoPush::openPushNotificationsSettings() {
  kEndpoint.Fire(Method::openPushNotificationsSettings);
}

}  // namespace sdk::services

/*
 * Turns the game's static calls into calls on the native account module and routes the answers
 * back to game callbacks. Requests leave through one endpoint with named parameters; getters read
 * the answer before returning, while operations with a callback register a parser and the callback
 * on a key and then fire. Account events go further: the parser yields an action and a data map,
 * OnAccountEvent fetches the process-wide listener, and the event table turns the map into typed
 * arguments for one listener method.
 */
#include "sdk/services/velmo_account.h"

#include <string>
#include <utility>

#include "bridge/native_agent_manager.h"
#include "platform/process/process_state.h"
#include "sdk/core/facade.h"
#include "sdk/core/facade_events.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using bridge::conv::ToText;
using Method = NativeMethod::Account;
using Key = NativeCBKey::Account;
using A = VelmoAccountAction;
using L = IAccountCallback;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
// No range check on the action: an unnamed one reaches the dispatcher's log line.
const auto AccountCallbackParse = sdk::core::Parse(
    sdk::core::Field{"action", sdk::core::EnumFrom<VelmoAccountAction, bridge::conv::ToInt32>},
    sdk::core::Field{"data", sdk::core::MapOrFail});
// The fields stand in the order of the callback's parameters, (isSuccess, data); both
// safe-password operations share this parser.
const auto AccountSafePasswordCallbackParse =
    sdk::core::Parse(sdk::core::Field{"isSuccess", bridge::conv::ToBool},
                     sdk::core::Field{"data", sdk::core::MapOrFail});
const auto GoogleBindCallbackParse =
    sdk::core::Parse(sdk::core::Field{"isSuccess", bridge::conv::ToBool},
                     sdk::core::Field{"userInfo", bridge::conv::ToText});
const auto GoogleLoginCallbackParse =
    sdk::core::Parse(sdk::core::Field{"isSuccess", bridge::conv::ToBool});

// The game's account listener: set by each registration with a listener, never cleared.
struct AccountListener {
  std::shared_ptr<IAccountCallback> callback;
};
// Returns a reference, so registration assigns through it and events read the same slot. The
// static inside the function is built on first use, which avoids depending on the start-up order
// of other files.
std::shared_ptr<IAccountCallback>& Listener() {
  static platform::ProcessWide<AccountListener> state;
  return state.Get().callback;
}

// The (userId, deviceId, authId) of a log-in or password update, read in that order.
struct UserTexts {
  // Members are initialised in the order declared here, not in the order of the initialiser list,
  // so reordering them changes which field is read first.
  std::string userId, deviceId, authId;
  explicit UserTexts(const Map& d)
      : userId(FieldOf(d, "userId", ToText)),
        deviceId(FieldOf(d, "deviceId", ToText)),
        authId(FieldOf(d, "authId", ToText)) {}
};

// Built once, on the first event. Each entry reads its fields from the map and calls one listener
// method; kIgnored marks the entries that use no data. The last lambda handles an action without
// an entry: number 9, for example, is logged with a 9 at the end and reaches no listener method.
const EventTable<A, L>& Events() {
  static const EventTable<A, L> table{
      {
          {A::Login,
           [](L& l, const Map& d) {
             // All three texts are read before the listener is called, so a read that throws
             // leaves the listener untouched.
             const UserTexts u(d);
             l.OnAccountCallbackLogin(u.userId, u.deviceId, u.authId);
           }},
          {A::Bind,
           [](L& l, const Map& d) {
             l.OnAccountCallbackBind(
                 FieldOf(d, "platform", EnumFrom<VelmoAccountPlatform, bridge::conv::ToInt32>));
           }},
          {A::Reload, [](L& l, const Map&) { l.OnAccountCallbackReload(); }, EventData::kIgnored},
          {A::UpdatePassword,
           [](L& l, const Map& d) {
             const UserTexts u(d);
             l.OnAccountCallbackUpdatePassword(u.userId, u.deviceId, u.authId);
           }},
          {A::LoginFail,
           [](L& l, const Map& d) {
             // Named locals fix the reading order, message before code; inside the call's argument
             // list the order would be unspecified. The listener takes them the other way round,
             // code first.
             const std::string errorMsg = FieldOf(d, "errorMsg", ToText);
             const std::string errorCode = FieldOf(d, "errorCode", ToText);
             l.OnAccountCallbackLoginFail(errorCode, errorMsg);
           }},
          {A::HikitsugiLoginFailed,
           [](L& l, const Map& d) {
             // Same order as in LoginFail, but this code is converted to an integer, so the two
             // entries cannot share one reader.
             const std::string errorMsg = FieldOf(d, "errorMsg", ToText);
             const std::int32_t errorCode = FieldOf(d, "errorCode", bridge::conv::ToInt32);
             l.OnHikitsugiLoginFailed(errorCode, errorMsg);
           }},
          {A::LoginCancel, [](L& l, const Map&) { l.OnAccountCallbackLoginCanceled(); },
           EventData::kIgnored},
          {A::ExitGame, [](L& l, const Map&) { l.OnAccountCallbackExitGame(); },
           EventData::kIgnored},
      },
      [](const A& action) {
        ReportEngineInfo(" 不支持的action：" + std::to_string(static_cast<std::int32_t>(action)));
      }};
  return table;
}

Params PlatformParams(VelmoAccountPlatform platform) { return Params::Of("platform", platform); }

}  // namespace

// The table receives a pointer into the caller's optional, or null when there is no data; it is
// valid for this dispatch only, so a handler must copy what it wants to keep.
void VelmoAccount::OnAccountEvent(VelmoAccountAction action, const OptMap& data) {
  // Read now, not at registration: an event always reaches the latest listener.
  CallListener(Listener(), [&](L& l) { Events().Dispatch(l, action, data ? &*data : nullptr); });
}

void VelmoAccount::login() { kEndpoint.Fire(Method::login); }
void VelmoAccount::showUserCenter() { kEndpoint.Fire(Method::showUserCenter); }
void VelmoAccount::showBindAccountView() { kEndpoint.Fire(Method::showBindAccountView); }
void VelmoAccount::showSwitchAccountView() { kEndpoint.Fire(Method::showSwitchAccountView); }
void VelmoAccount::showStartNewGameView() { kEndpoint.Fire(Method::showStartNewGameView); }
void VelmoAccount::showHikitsugiManageView(VelmoHikitsugiOpenScenes openScenes) {
  kEndpoint.Fire(Method::showHikitsugiManageView, Params::Of("openScenes", openScenes));
}
void VelmoAccount::showAccountDeletedHintDialog() {
  kEndpoint.Fire(Method::showAccountDeletedHintDialog);
}
void VelmoAccount::ShowSafePasswordSettingView() {
  kEndpoint.Fire(Method::showSafePasswordSettingView);
}
// Fires the safe-password variant of the method, which the public name does not show.
void VelmoAccount::ShowForgotPasswordView() { kEndpoint.Fire(Method::showForgotSafePasswordView); }

bool VelmoAccount::getAccountBindStatus(VelmoAccountPlatform platform) {
  return kEndpoint.Get(Method::getAccountBindStatus, PlatformParams(platform),
                       bridge::conv::ToBool);
}
bool VelmoAccount::isAccountBind() {
  return kEndpoint.Get(Method::isAccountBind, bridge::conv::ToBool);
}

OptMap VelmoAccount::GetUserInfo() {
  return DecodeResultMap(kEndpoint.Call(Method::getUserInfo), ResultNotText::kWholeAnswer);
}
// Makes a fresh native call through GetUserInfo each time, as nothing is cached here; keep the
// record when several fields are needed.
VelmoUser VelmoAccount::GetVelmoUser() { return VelmoUser::FromHash(GetUserInfo()); }

OptMap VelmoAccount::GetUserBindPlatformInfo(VelmoAccountPlatform platform) {
  return DecodeResultMap(kEndpoint.Call(Method::getUserBindPlatformInfo, PlatformParams(platform)),
                         ResultNotText::kWholeAnswer);
}
std::optional<VelmoPlatformUser> VelmoAccount::GetBindPlatformUser(VelmoAccountPlatform platform) {
  return VelmoPlatformUser::FromHash(GetUserBindPlatformInfo(platform));
}

// The callback is registered before the request is fired, so an answer that arrives during the
// call already finds it.
void VelmoAccount::GetSafePasswordStatus(SafePasswordCallback callback) {
  RegisterOnce(Key::getSafePasswordStatusCallback, AccountSafePasswordCallbackParse,
               std::move(callback));
  kEndpoint.Fire(Method::getSafePasswordStatus);
}

void VelmoAccount::CheckSafePassword(const Text& password, SafePasswordCallback callback) {
  // An answer names no request: with two checks pending, one check's answer would reach the
  // other. So one check at a time; a second is refused at once, before anything is sent.
  if (bridge::NativeAgentManager::Instance().CallbackCount(Key::checkSafePasswordCallback) > 0) {
    Report(LogChannel::kEngineError, "CheckSafePassword: a check is still pending");
    // Runs before CheckSafePassword returns, so the caller must be ready to be called back from
    // inside its own call.
    if (callback) callback(false, std::nullopt);
    return;
  }
  // A check without a callback still waits for its answer, so that no later check hears it.
  if (!callback) callback = [](bool, const OptMap&) {};
  RegisterOnce(Key::checkSafePasswordCallback, AccountSafePasswordCallbackParse,
               std::move(callback));
  // The log shows the password masked; the host gets it as given.
  kEndpoint.Fire(Method::checkSafePassword, Params::Of("password", password));
}

void VelmoAccount::registerAccountListener(std::shared_ptr<IAccountCallback> varCallback) {
  if (!varCallback) {
    ReportEngineInfo(" IAccountCallback is null");
    return;
  }
  // The listener is stored before the key is registered and the native call is made, so an event
  // raised during that call reaches the new listener.
  Listener() = std::move(varCallback);
  // Replacing, not adding: registering a second listener must not make one native event run
  // OnAccountEvent twice.
  RegisterReplacing(Key::setAccountCallback, AccountCallbackParse, &OnAccountEvent,
                    OnMissing::NoRecord());
  kEndpoint.Fire(Method::setAccountCallBack);
}

// The native side answers the bind on 203 and the log-in on 204, crossed against the keys'
// names.
void VelmoAccount::registerGoogleBindListener(GoogleBindCallback varCallback) {
  // The parser follows the answer, not the key's name: the bind answer carries userInfo, the
  // log-in answer only isSuccess. Swapping the keys to match their names would hand each callback
  // the other's answer.
  RegisterReplacing(Key::GoogleLoginCallback, GoogleBindCallbackParse, std::move(varCallback),
                    OnMissing::NoRecord());
  kEndpoint.Fire(Method::registerGoogleBindLister);
}

void VelmoAccount::registerGoogleLoginListener(GoogleLoginCallback varCallback) {
  RegisterReplacing(Key::GoogleBindCallback, GoogleLoginCallbackParse, std::move(varCallback),
                    OnMissing::NoRecord());
  kEndpoint.Fire(Method::registerGoogleLoginListener);
}

void VelmoAccount::unlockGoogleAchievement(const Text& achievementId) {
  kEndpoint.Fire(Method::unlockGoogleAchievement, Params::Of("achievement", achievementId));
}

// Both values go out as given, with no range check on step; the parameter is named "achievement",
// as in unlockGoogleAchievement.
void VelmoAccount::incrementGoogleAchievement(const Text& achievementId, std::int32_t step) {
  kEndpoint.Fire(Method::incrementGoogleAchievement,
                 Params().Set("achievement", achievementId).Set("step", step));
}

bool VelmoAccount::isGoogleAchievementUnlockable() {
  return kEndpoint.Get(Method::isGoogleAchievementUnlockable, bridge::conv::ToBool);
}
void VelmoAccount::viewGoogleAchievementInfo() {
  kEndpoint.Fire(Method::viewGoogleAchievementInfo);
}
void VelmoAccount::showGoogleVideoOverlay() { kEndpoint.Fire(Method::showGoogleVideoOverlay); }

}  // namespace sdk::services

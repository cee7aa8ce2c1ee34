#pragma once
// VelmoPush: the game's entry to the native remote-push module.
//
// The notification permission request, the push-message listener, the notification
// authorization, the player's push switches (get and set) and the system's notification
// settings page.
//
//   VelmoPush::registerForPushNotifications([](bool granted) { ... });   // lasting, key 504
//   VelmoPush::getPushSwitch([](OptList list) { ... }, [](PushSwitchRespError e) { ... });
//
// A get or set hears one outcome: its success record and its failure record are a pair, so
// whichever answer comes first drops the other (the failure key 1103 is shared by both).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Map;
using sdk::core::OptMap;
using sdk::core::Text;
using OptList = std::optional<platform::json::List>;

// Any number the native side sends is kept, named or not.
enum class VelmoPushAuthorizationStatus : std::int32_t {
  NotDetermined = 0,
  Authorized = 1,
  RestrictedOpenSetting = 2,
  RestrictedUnableOpenSetting = 3,
};

// Why a push-switch get or set failed.
struct PushSwitchRespError {
  std::string errorCode;
  std::string errorMsg;
  bool operator==(const PushSwitchRespError&) const = default;
};

// The shape of one entry of the switch list, for the game; the facade passes the list on
// untouched.
struct PushSwitchResp {
  std::string type;
  std::int32_t status = 0;
};

class VelmoPush {
 public:
  VelmoPush() = delete;

  using FailureCallback = std::function<void(PushSwitchRespError)>;

  static PushSwitchRespError ErrorFromArguments(const Map* arguments);

  // A missing callback keeps the earlier listener; the native call is made either way.
  static void registerForPushNotifications(std::function<void(bool)> callback);
  static void registerDidReceiveMessageListener(std::function<void(std::string, OptMap)> callback);
  // A result that is no 16-bit integer writes an engine error line and gives NotDetermined.
  static VelmoPushAuthorizationStatus pushAuthorizationState();
  static void getPushSwitch(std::function<void(OptList)> successCB, FailureCallback failCB);
  static void setPushSwitch(const Text& type, bool status, std::function<void()> successCB,
                            FailureCallback failCB);
  static void openPushNotificationsSettings();
};

}  // namespace sdk::services

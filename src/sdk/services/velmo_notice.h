#pragma once
// VelmoNotice: the maintenance notice, the navigation notice with its preloading, the
// unread-count and action listeners, and the user parameter map these pages take.
//
//   Map user = VelmoNotice::GetUserParams("u1", std::nullopt, "s1", "en");   // zone "0"
//   VelmoNotice::ShowMaintainNotice(&user, [] { ... });    // writes "callback" into user
//   VelmoNotice::ShowNaviNotice(&user, true);               // writes "isAuto" into user
//
// The two operations that write into the caller's map refuse a missing one with an SDK
// error line, registering and sending nothing. The notice callbacks run once, at the next
// answer; the unread-count and action listeners are added, never replaced.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Map;
using sdk::core::OptMap;
using sdk::core::Text;

class VelmoNotice {
 public:
  VelmoNotice() = delete;

  static constexpr std::string_view mVersion = "1.1.0";

  // {"uid", "zoneId" ("0" when missing or empty), "serverId", "lang"}, missing texts as null.
  static Map GetUserParams(const Text& uid, const Text& zoneId, const Text& serverId,
                           const Text& lang);
  // Sets "callback" = 3002 in userParams (replacing an earlier value), then registers the
  // callback once on 3002 and sends the map.
  static void ShowMaintainNotice(Map* userParams, std::function<void()> callback);
  // The callback once on 3003; the map is sent as it is (no parameters without one).
  static void ShowMaintainNoticeWithCallback(const OptMap& userParams,
                                             std::function<void(OptMap)> callback);
  static void CloseMaintainNotice();
  // Sets "isAuto" in userParams (a second showing with the same map overwrites it) and sends.
  static void ShowNaviNotice(Map* userParams, bool isAuto);
  static void Preload(const OptMap& userParams);
  static void RegisterUnreadCountListener(std::function<void(OptMap)> callback);
  static void RegisterActionCallback(std::function<void(std::int32_t, std::string)> callback);
};

}  // namespace sdk::services

#pragma once
// VelmoCommunity: the native player community and its unread-message count.
//
//   VelmoCommunity::registerUnreadMsgListener([](bool ok, std::int32_t n) { ... });  // lasting
//   VelmoCommunity::getCommunityUnreadMessage([](bool ok, std::int32_t n) { ... });  // once
//
// A new listener replaces the earlier one (a missing one just clears it); queries made
// before an answer pile up and all hear the next one. The calls are made either way.

#include <cstdint>
#include <functional>

#include "bridge/conversions.h"
#include "sdk/core/facade_parse.h"

namespace sdk::services {

using UnreadCountCallback = std::function<void(bool isSuccess, std::int32_t unreadCount)>;

// The (isSuccess, unreadCount) pair of the community and customer-service modules; missing
// fields give (false, 0).
inline const auto UnreadCountParse =
    sdk::core::Parse(sdk::core::Field{"isSuccess", bridge::conv::ToBool},
                     sdk::core::Field{"unreadCount", bridge::conv::ToInt32});

class VelmoCommunity {
 public:
  VelmoCommunity() = delete;

  static inline const auto& CommunityUnreadMsgParse = UnreadCountParse;

  static void showCommunity();
  static void registerUnreadMsgListener(UnreadCountCallback callback);
  static void getCommunityUnreadMessage(UnreadCountCallback callback);
};

}  // namespace sdk::services

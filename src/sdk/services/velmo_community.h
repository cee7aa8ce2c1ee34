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

namespace sdk::services {

using UnreadCountCallback = std::function<void(bool isSuccess, std::int32_t unreadCount)>;

class VelmoCommunity {
 public:
  VelmoCommunity() = delete;

  static void showCommunity();
  static void registerUnreadMsgListener(UnreadCountCallback callback);
  static void getCommunityUnreadMessage(UnreadCountCallback callback);
};

}  // namespace sdk::services

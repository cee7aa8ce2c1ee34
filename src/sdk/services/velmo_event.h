#pragma once
// VelmoEvent: the bind-reward and VIP-reward status and views, and the redeem-code view.
//
//   VelmoEvent::QueryBindRewardStatus([](std::int32_t status) { ... });   // once, key 4000
//
// Each status query hears one answer: the queries pending when it comes hear it, in the
// order they were made, and are then done; a later query waits for an answer of its own.

#include <cstdint>
#include <functional>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Text;

class VelmoEvent {
 public:
  VelmoEvent() = delete;

  static void QueryBindRewardStatus(std::function<void(std::int32_t)> callback);
  static void ShowBindRewardView();
  static void QueryVipRewardStatus(std::function<void(std::int32_t)> callback);
  static void ShowVipRewardView(const Text& vipLevel);
  // Zone "0" for a missing or empty zone.
  static void ShowRedeemCodeView(const Text& zoneId);
};

}  // namespace sdk::services

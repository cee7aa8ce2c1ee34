/*
 * Queries two reward statuses and opens three native views. Each query records its callback under
 * its own key before firing, because the answer arrives later through that key; the views take no
 * callback.
 */
#include "sdk/services/velmo_event.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/services/operation_tables.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
constexpr Endpoint kEndpoint{EventMethod::ClassName};

// Argument parsers of the keys and sessions below.
const auto BindStatus = sdk::core::Parse(sdk::core::Field{"status", bridge::conv::ToInt32});
// The conversion is lenient, so an answer without a status looks like status 0 to the callback.
const auto VipStatus = sdk::core::Parse(sdk::core::Field{"status", bridge::conv::ToInt32});

}  // namespace

void VelmoEvent::QueryBindRewardStatus(std::function<void(std::int32_t)> callback) {
  RegisterOnce(EventCallback::BindRewardStatusCallback, BindStatus, std::move(callback));
  kEndpoint.Fire(EventMethod::QueryBindRewardStatus);
}

void VelmoEvent::ShowBindRewardView() { kEndpoint.Fire(EventMethod::ShowBindRewardView); }

void VelmoEvent::QueryVipRewardStatus(std::function<void(std::int32_t)> callback) {
  RegisterOnce(EventCallback::VipRewardStatusCallback, VipStatus, std::move(callback));
  kEndpoint.Fire(EventMethod::QueryVipRewardStatus);
}

void VelmoEvent::ShowVipRewardView(const Text& vipLevel) {
  // The level goes as given, with no default for a missing one.
  kEndpoint.Fire(EventMethod::ShowVipRewardView, Params::Of("vipLevel", vipLevel));
}

void VelmoEvent::ShowRedeemCodeView(const Text& zoneId) {
  // A missing or empty zone is sent as "0", and "7" stays "7".
  kEndpoint.Fire(EventMethod::ShowRedeemCodeView, Params().TextOr("zoneId", zoneId, "0"));
}

}  // namespace sdk::services

/*
 * Opens, closes and preloads native notices and registers callbacks for their events. The show and
 * preload methods pass on a parameter map, which GetUserParams can build, and some add an entry to
 * it first. Where a method takes a callback, it registers it before firing the call. Maintenance
 * callbacks serve once, while unread-count and action callbacks add up.
 */
#include "sdk/services/velmo_notice.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/services/operation_tables.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NoticeMethod;
using Key = NoticeCallback;
constexpr Endpoint kEndpoint{Method::ClassName};

// Argument parsers of the keys and sessions below.
const auto ActionParse = sdk::core::Parse(sdk::core::Field{"actionType", bridge::conv::ToInt32},
                                          sdk::core::Field{"actionParams", bridge::conv::ToText});
// The answer's argument map as it came.
const auto UnreadCountParse = sdk::core::ParseWholeMap(&sdk::core::ArgumentsOrNone);
const auto MaintainNoticeCallbackParse = sdk::core::ParseWholeMap(&sdk::core::ArgumentsOrNone);

// The caller's map, sent as it is; none without one.
void FireWith(std::string_view method, const OptMap& userParams) {
  // An empty map still counts as given and goes out as parameters; only a missing one takes the
  // plain call.
  if (userParams) return kEndpoint.Fire(method, Params(*userParams));
  kEndpoint.Fire(method);
}

}  // namespace

Map VelmoNotice::GetUserParams(const Text& uid, const Text& zoneId, const Text& serverId,
                               const Text& lang) {
  // Only zoneId has a fallback, "0"; the other three go in as given.
  return Params()
      .Set("uid", uid)
      .TextOr("zoneId", zoneId, "0")
      .Set("serverId", serverId)
      .Set("lang", lang)
      .map();
}

void VelmoNotice::ShowMaintainNotice(Map* userParams, std::function<void()> callback) {
  if (userParams == nullptr)
    return Report(LogChannel::kSdkError, "ShowMaintainNotice: userParams is null");
  // Writes into the caller's own map, so the entry is still there after the call, and must happen
  // before Params takes the map. The value has to stay the same key that is registered on the next
  // line.
  userParams->Set("callback", Key::onMaintenanceNoticeError);
  RegisterOnce(Key::onMaintenanceNoticeError, std::move(callback));
  kEndpoint.Fire(Method::ShowMaintainNotice, Params(*userParams));
}

void VelmoNotice::ShowMaintainNoticeWithCallback(const OptMap& userParams,
                                                 std::function<void(OptMap)> callback) {
  // This callback has its own key, and the caller's map is left unchanged, unlike in
  // ShowMaintainNotice.
  RegisterOnce(Key::onMaintenanceNoticeCallback, MaintainNoticeCallbackParse, std::move(callback));
  FireWith(Method::ShowMaintainNoticeWithCallback, userParams);
}

void VelmoNotice::CloseMaintainNotice() { kEndpoint.Fire(Method::CloseMaintainNotice); }

void VelmoNotice::ShowNaviNotice(Map* userParams, bool isAuto) {
  if (userParams == nullptr)
    return Report(LogChannel::kSdkError, "ShowNaviNotice: userParams is null");
  // This too changes the caller's map, which holds "isAuto" afterwards.
  userParams->Set("isAuto", isAuto);
  kEndpoint.Fire(Method::ShowNaviNotice, Params(*userParams));
}

void VelmoNotice::Preload(const OptMap& userParams) { FireWith(Method::Preload, userParams); }

void VelmoNotice::RegisterUnreadCountListener(std::function<void(OptMap)> callback) {
  // Calling this with A and then with B leaves both registered and fires the native registration
  // twice.
  RegisterAdded(Key::registerUnreadCountListener, UnreadCountParse, std::move(callback));
  kEndpoint.Fire(Method::RegisterUnreadCountListener);
}

void VelmoNotice::RegisterActionCallback(std::function<void(std::int32_t, std::string)> callback) {
  RegisterAdded(Key::registerActionCallback, ActionParse, std::move(callback));
  kEndpoint.Fire(Method::RegisterActionCallback);
}

}  // namespace sdk::services

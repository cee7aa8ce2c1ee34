/*
 * Drives rewarded ads through sessions with the native ad module and keeps a record of each ad
 * shown. Show caches the record from the native reply; the listener sessions set up by Listen
 * later find it by ad unit ID, update it or remove it, and pass it to the delegate. Listen runs on
 * construction and again before start, preload and show, because the sessions last no longer than
 * the agent they were made under.
 */
#include "sdk/services/velmo_ad.h"

#include <algorithm>
#include <utility>

#include "bridge/conversions.h"
#include "sdk/core/facade.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Ad;
using bridge::RegisterType;
constexpr Endpoint kEndpoint{Method::kModule};

// A record the native side sends as JSON text (or as a map): its FromJson, which logs and
// gives a default record for unreadable text.
template <typename T>
std::optional<T> RecordOf(const Value& value) {
  return T::FromJson(value);
}

// "success" is read with or without a handler; "status" only for a handler.
const auto StartSuccessParse = Parse(Field{"success", BoolTextRequired});
const auto StartCompletionParse =
    Parse(Field{"success", BoolTextRequired}, Field{"status", MapOrFail});
// A missing "result" fails the delivery.
const auto PreloadCompletionParse =
    Parse(Field{"result", +[](const Value* v) {
                  // An absent field and a JSON null are treated alike; a result that is present
                  // but yields no record becomes a default PreloadResult instead.
                  if (v == nullptr || v->IsNull())
                    throw bridge::ConversionError("the answer carries no result");
                  return RecordOf<PreloadResult>(*v).value_or(PreloadResult());
                }});

// The text form read as a decimal number; none when there is none.
std::optional<double> DecimalFromTextForm(const Value* v) {
  try {
    return bridge::conv::ParseDoubleText(bridge::conv::TextForm(v));
  } catch (const bridge::ConversionError&) {
    // Swallows the conversion error so that an unreadable amount does not stop the reward event;
    // the caller then keeps the amount it had.
    return std::nullopt;
  }
}

std::string UnitOf(const Map& answer) { return FieldOf(answer, "adUnitID", bridge::conv::ToText); }

}  // namespace

VelmoAd::VelmoAd() { Listen(); }

void VelmoAd::Listen() {
  // While the agent of the last registration lives, the listeners are still in place and a second
  // set would deliver each event twice. Once it is gone, the code below starts afresh.
  if (!_listening.expired()) return;
  // The sessions reach the facade through a token of its own: a session that outlives the
  // facade (one whose construction failed after it) then finds nothing, and an ad shown
  // under an agent that went with its player is no longer waited for.
  _rewardAdCache.clear();
  // Replacing the token drops the sole owner of the old one, so sessions from an earlier
  // registration can no longer lock theirs and do nothing.
  _self = std::make_shared<VelmoAd*>(this);
  const auto listen = [self = std::weak_ptr<VelmoAd*>(_self)](
                          std::string_view method, void (VelmoAd::*routine)(const Map&)) {
    kEndpoint.Session(
        method,
        [self, routine](const Map* answer) {
          // Checked before the token, so an answer without arguments is treated the same whether
          // or not the facade still exists.
          const Map& arguments = ArgumentsRequired(answer);
          if (const std::shared_ptr<VelmoAd*> ads = self.lock()) ((*ads)->*routine)(arguments);
        },
        RegisterType::Listener);
  };
  listen(Method::registerUserDidEarnReward, &VelmoAd::OnUserEarnedReward);
  listen(Method::registerDidPresent, &VelmoAd::OnAdDidShow);
  listen(Method::registerdidFailToPresent, &VelmoAd::OnAdFailedToShow);
  listen(Method::registerDidDismiss, &VelmoAd::OnAdClosed);
  // Set last: if a registration above throws, this stays as it was and the next Listen tries
  // again.
  _listening = bridge::TarnAgent::Instance().Lifetime();
}

// A missing config ends the call with an error line; nothing is sent and the completion handler is
// not called.
void VelmoAd::StartWithMediationInfo(const OptMap& mediationInfo,
                                     const std::optional<Config>& config,
                                     std::function<void(bool, OptMap)> completionHandler) {
  if (!config) {
    Report(LogChannel::kSdkError, "StartWithMediationInfo: config is null");
    return;
  }
  Listen();
  kEndpoint.Session(
      Method::initialize,
      Params()
          .MapOrNull("mediationInfo", mediationInfo)
          .Set("configuration", config->ToHashtable()),
      ReadingCompletion(StartSuccessParse, StartCompletionParse, std::move(completionHandler)),
      RegisterType::AsyncCallback);
}

void VelmoAd::Preload(const Text& adUnitID, std::function<void(PreloadResult)> completionHandler) {
  Listen();
  kEndpoint.Session(Method::preload, Params::Of("adUnitID", adUnitID),
                    Completion(PreloadCompletionParse, std::move(completionHandler)),
                    RegisterType::Listener);
}

void VelmoAd::StartPreload() { kEndpoint.SessionFire(Method::startPreload); }

// Returns true only when the reply yields a record with an ad unit ID, which is then cached for
// the events that follow. The uuid goes out twice, as a parameter and inside ext; a map passed by
// the caller is changed by this, while a null ext is replaced by a local map.
bool VelmoAd::Show(const Text& adUnitID, const Text& placementID, Map* ext, bool preloadAfterClosed,
                   const Text& uuid) {
  // The listeners exist before any ad can be presented, under the agent of the moment.
  VelmoAd& ads = Instance();
  ads.Listen();
  Map own;
  Map& extra = ext != nullptr ? *ext : own;
  extra.Set("uuid", TextValue(uuid));
  const Map reply = kEndpoint.SessionFire(Method::show, Params()
                                                            .Set("placemendID", placementID)
                                                            .Set("uuid", uuid)
                                                            .Set("adUnitID", adUnitID)
                                                            .Set("preload", preloadAfterClosed)
                                                            .Set("ext", extra));
  const Value* result = reply.Find(bridge::GlobalParams::ResultKey);
  if (result == nullptr || result->IsNull()) return false;
  std::optional<RewardedAd> ad = RecordOf<RewardedAd>(*result);
  // A record without an ID could not be found again by any event, so it is not cached.
  if (!ad || !HasText(ad->adUnitID)) return false;
  ads._rewardAdCache.push_back(std::make_shared<RewardedAd>(std::move(*ad)));
  return true;
}

void VelmoAd::SetApplicationMuted(bool applicationMuted) {
  kEndpoint.SessionFire(Method::setApplicationMuted, Params::Of("muted", applicationMuted));
}

void VelmoAd::SetApplicationVolume(float volume) {
  kEndpoint.SessionFire(Method::setApplicationVolume, Params::Of("volume", volume));
}

// A missing or empty ID is answered here, without a native call.
bool VelmoAd::HasLoadedAd(const Text& adUnitID) {
  if (!HasText(adUnitID)) return false;
  return kEndpoint.SessionGet(Method::hasLoadedAd, Params::Of("adUnitID", adUnitID),
                              bridge::conv::ToBool);
}

void VelmoAd::showAdInspector() { kEndpoint.SessionFire(Method::showAdInspector); }

// No value sends an empty list, the same as passing an empty vector.
void VelmoAd::testDeviceIdentifiers(const std::optional<std::vector<std::string>>& value) {
  platform::json::List ids;
  if (value) ids.assign(value->begin(), value->end());
  kEndpoint.SessionFire(Method::setTestDeviceIdentifiers, Params::Of("testDeviceIdentifiers", ids));
}

// Takes the oldest match, since Show appends and allows duplicates: with units a, b, a cached,
// removing a leaves b, a. The pointer is copied before the erase, which invalidates the iterator
// and drops the cache's own reference.
std::shared_ptr<RewardedAd> VelmoAd::GetCacheRewardedAd(const std::string& adUnitID, bool remove) {
  auto found = std::find_if(_rewardAdCache.begin(), _rewardAdCache.end(),
                            [&](const auto& ad) { return ad->adUnitID == adUnitID; });
  if (found == _rewardAdCache.end()) return nullptr;
  std::shared_ptr<RewardedAd> ad = *found;
  if (remove) _rewardAdCache.erase(found);
  return ad;
}

// The record stays cached, because the close event still has to find it. Type and amount are
// written into that shared record, so OnAdClosed later hands over the same values. An amount of
// "2.5" sets 2.5; a missing or unreadable one leaves the old number.
void VelmoAd::OnUserEarnedReward(const Map& answer) {
  const std::string id = UnitOf(answer);
  if (id.empty()) return;
  ReportEngineInfo("user did earn reward adUnitID = " + id);
  std::shared_ptr<RewardedAd> ad = GetCacheRewardedAd(id, false);
  if (!ad) return;
  if (const Value* type = answer.Find("type")) ad->type = bridge::conv::ToText(type);
  if (const Value* amount = answer.Find("amount")) {
    if (std::optional<double> parsed = DecimalFromTextForm(amount)) ad->amount = *parsed;
  }
  CallListener(rewardedAdDelegate, [&](RewardedAdDelegate& d) { d.OnUserEarnedReward(ad); });
}

// Looks up without removing, as the reward and close events come for the same record. An unknown
// ID is logged but reaches no delegate.
void VelmoAd::OnAdDidShow(const Map& answer) {
  const std::string id = UnitOf(answer);
  if (id.empty()) return;
  ReportEngineInfo("OnAdShowedMethodInfo adUnitID: " + id);
  ReportEngineInfo("_rewardAdCache Count: " + std::to_string(_rewardAdCache.size()));
  std::shared_ptr<RewardedAd> ad = GetCacheRewardedAd(id, false);
  if (ad) CallListener(rewardedAdDelegate, [&](RewardedAdDelegate& d) { d.OnAdDidShow(ad); });
}

void VelmoAd::OnAdFailedToShow(const Map& answer) {
  // Both are read before anything else: an answer that does not read changes nothing.
  const std::int32_t code = FieldOf(answer, "code", Int32TextRequired);
  const std::string message = FieldOf(answer, "message", bridge::conv::TextForm);
  const std::string id = UnitOf(answer);
  if (id.empty()) return;
  // Removed before the delegate runs, so a failed ad is no longer found by later events, nor by a
  // lookup the delegate makes itself.
  std::shared_ptr<RewardedAd> ad = GetCacheRewardedAd(id, true);
  if (!ad) return;
  CallListener(rewardedAdDelegate,
               [&](RewardedAdDelegate& d) { d.OnAdFailedToShow(ad, code, message); });
}

void VelmoAd::OnAdClosed(const Map& answer) {
  const std::string id = UnitOf(answer);
  if (id.empty()) return;
  // Closing ends the record's time in the cache; the local pointer keeps it alive for the
  // delegate, which may hold on to it. With the same unit shown twice, one close removes one
  // record.
  std::shared_ptr<RewardedAd> ad = GetCacheRewardedAd(id, true);
  if (ad) CallListener(rewardedAdDelegate, [&](RewardedAdDelegate& d) { d.OnAdClosed(ad); });
}

}  // namespace sdk::services

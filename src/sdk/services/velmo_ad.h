#pragma once
// VelmoAd: the game's entry to the native rewarded-advertising module, on the session path
// (class "VelmoAd").
//
// The game starts the ad service, preloads ads, asks whether one is loaded and shows one;
// the delegate then hears that the shown ad was presented, failed to present, earned its
// reward and was dismissed. The facade keeps the ads it has shown until their failure or
// dismissal, so that each of those calls hands the game the same record, enriched with the
// reward.
//
//   VelmoAd& ads = VelmoAd::Instance();            // first use: four listener sessions
//   ads.rewardedAdDelegate = std::make_shared<MyAdDelegate>();
//   ads.Preload("unit", [](PreloadResult r) { ... });
//   if (ads.HasLoadedAd("unit")) VelmoAd::Show("unit", "menu", nullptr, true, "uuid-1");

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/uni_singleton.h"
#include "sdk/core/facade_types.h"
#include "sdk/services/velmo_ad_records.h"

namespace sdk::services {

// The game's ad delegate. Each method gets the cached record of the ad.
class RewardedAdDelegate {
 public:
  virtual ~RewardedAdDelegate() = default;
  virtual void OnAdClosed(const std::shared_ptr<RewardedAd>& rewardedAd) = 0;
  virtual void OnAdFailedToShow(const std::shared_ptr<RewardedAd>& rewardedAd,
                                std::int32_t errorCode, const std::string& errorMessage) = 0;
  virtual void OnAdDidShow(const std::shared_ptr<RewardedAd>& rewardedAd) = 0;
  virtual void OnUserEarnedReward(const std::shared_ptr<RewardedAd>& rewardedAd) = 0;
};

class VelmoAd : public bridge::UniSingleton<VelmoAd> {
 public:
  // Registers the reward, presentation, failure and dismissal listeners, in that order. The
  // operations register them again when the session agent they went to is gone (it goes
  // with its player); the ads shown until then are forgotten.
  VelmoAd();

  std::shared_ptr<RewardedAdDelegate> rewardedAdDelegate;

  // Without a configuration nothing can be sent: an SDK error line, no call, no session.
  // The answer's "success" must read as a boolean text even without a handler.
  void StartWithMediationInfo(const OptMap& mediationInfo, const std::optional<Config>& config,
                              std::function<void(bool, OptMap)> completionHandler);
  // A lasting session: every answer under it reaches the handler again.
  void Preload(const Text& adUnitID, std::function<void(PreloadResult)> completionHandler);
  static void StartPreload();
  // True when the reply's "result" held an ad with a unit id; that ad is then cached. A
  // given ext map gets the "uuid" written into it.
  static bool Show(const Text& adUnitID, const Text& placementID, Map* ext, bool preloadAfterClosed,
                   const Text& uuid);
  void SetApplicationMuted(bool applicationMuted);
  void SetApplicationVolume(float volume);
  // False without a call for a missing or empty id.
  bool HasLoadedAd(const Text& adUnitID);
  static void showAdInspector();

  // Always a new empty list: the native side keeps the identifiers.
  std::vector<std::string> testDeviceIdentifiers() const { return {}; }
  void testDeviceIdentifiers(const std::optional<std::vector<std::string>>& value);

  // The ads shown and not yet failed or dismissed, oldest first.
  const std::vector<std::shared_ptr<RewardedAd>>& CachedAds() const { return _rewardAdCache; }

 private:
  void Listen();
  std::shared_ptr<RewardedAd> GetCacheRewardedAd(const std::string& adUnitID, bool remove);

  void OnUserEarnedReward(const Map& answer);
  void OnAdDidShow(const Map& answer);
  void OnAdFailedToShow(const Map& answer);
  void OnAdClosed(const Map& answer);

  std::vector<std::shared_ptr<RewardedAd>> _rewardAdCache;
  // What the listener sessions reach the facade through, and the agent they went to.
  std::shared_ptr<VelmoAd*> _self;
  std::weak_ptr<const void> _listening;
};

}  // namespace sdk::services

#pragma once
// The records of the rewarded-ad module: the start configuration and its parameters, the
// ad the game shows, and the preload records. They travel as JSON named by their members
// (camel case, defaults left out), except the configuration's own key table that the ad
// start sends (Config::ToHashtable).
//
//   Config config;
//   config.maxContentRating = MaxContentRating::Teen;
//   Map sent = config.ToHashtable();   // {"kAdApplicationMute": false, ...}
//   std::optional<RewardedAd> ad = RewardedAd::FromJson(R"({"adUnitID":"u1"})");

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>

#include "bridge/vlm_json_parse_object.h"
#include "sdk/core/facade_types.h"
#include "sdk/services/velmo_ad_enums.h"

namespace sdk::services {

using sdk::core::Map;
using sdk::core::OptMap;
using sdk::core::Text;

// An ad shown by the game. Two ads are the same ad when their unit ids are equal.
class RewardedAd : public bridge::VLMJsonParseObject<RewardedAd> {
 public:
  Text adUnitID;
  Text type;
  double amount = 0;
  Text adNetworkClassName;
  Text adForm;
  Text adPlatform;

  bool operator==(const RewardedAd& other) const { return adUnitID == other.adUnitID; }

  static constexpr auto Fields() {
    using platform::json::Field;
    return std::tuple{Field("adUnitID", &RewardedAd::adUnitID),
                      Field("type", &RewardedAd::type),
                      Field("amount", &RewardedAd::amount),
                      Field("adNetworkClassName", &RewardedAd::adNetworkClassName),
                      Field("adForm", &RewardedAd::adForm),
                      Field("adPlatform", &RewardedAd::adPlatform)};
  }
};

class PreloadResult : public bridge::VLMJsonParseObject<PreloadResult> {
 public:
  Text adUnitID;
  std::int32_t preloadedCount = 0;
  std::int32_t errorCode = 0;
  Text errorDescription;

  bool operator==(const PreloadResult&) const = default;

  static constexpr auto Fields() {
    using platform::json::Field;
    return std::tuple{Field("adUnitID", &PreloadResult::adUnitID),
                      Field("preloadedCount", &PreloadResult::preloadedCount),
                      Field("errorCode", &PreloadResult::errorCode),
                      Field("errorDescription", &PreloadResult::errorDescription)};
  }
};

// Offered to the game; nothing here sends or reads it.
class PreloadInfo : public bridge::VLMJsonParseObject<PreloadInfo> {
 public:
  PreloadInfo() = default;
  PreloadInfo(Text unitId, std::int32_t count) : adUnitID(std::move(unitId)), prealodCount(count) {}

  Text adUnitID;
  std::int32_t prealodCount = 0;

  static constexpr auto Fields() {
    using platform::json::Field;
    return std::tuple{Field("adUnitID", &PreloadInfo::adUnitID),
                      Field("prealodCount", &PreloadInfo::prealodCount)};
  }
};

class Config : public bridge::VLMJsonParseObject<Config> {
 public:
  float applicationVolume = 1.0f;
  bool applicationMuted = false;
  MaxContentRating maxContentRating = MaxContentRating::Unknow;
  TagForUnderAgeOfConsent tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::Unspecified;
  TagForChildDirectedTreatment tagForChildDirectedTreatment =
      TagForChildDirectedTreatment::Unspecified;

  bool operator==(const Config&) const = default;

  // The ad start's key table; the rating is left out while it is Unknow.
  Map ToHashtable() const;

  static constexpr auto Fields() {
    using platform::json::Field;
    return std::tuple{Field("applicationVolume", &Config::applicationVolume),
                      Field("applicationMuted", &Config::applicationMuted),
                      Field("maxContentRating", &Config::maxContentRating),
                      Field("tagForUnderAgeOfConsent", &Config::tagForUnderAgeOfConsent),
                      Field("tagForChildDirectedTreatment", &Config::tagForChildDirectedTreatment)};
  }
};

// The parameters the ad-consent start sends as JSON text. Its FromJson reads a Config (the
// record's base is typed on Config); only ToJson is used.
class AdInitParameters : public bridge::VLMJsonParseObject<Config, AdInitParameters> {
 public:
  OptMap MediationInfo;
  Config Configuration;
  VLMAdDebugGeography Geography = VLMAdDebugGeography::Disabled;
  bool TagForUnderAgeOfConsentForCMP = false;
  Text TestDeviceIdentifierForCMP;
  bool IsCMPEnabled = true;

  // Indented JSON, camel-cased member names, defaults left out. The keys of the mediation
  // map are camel-cased at its top level only: what lies deeper is the mediation networks'
  // own and goes as the caller gave it.
  std::string ToJson() const;

  static constexpr auto Fields() {
    using platform::json::Field;
    return std::tuple{
        Field("MediationInfo", &AdInitParameters::MediationInfo),
        Field("Configuration", &AdInitParameters::Configuration),
        Field("Geography", &AdInitParameters::Geography),
        Field("TagForUnderAgeOfConsentForCMP", &AdInitParameters::TagForUnderAgeOfConsentForCMP),
        Field("TestDeviceIdentifierForCMP", &AdInitParameters::TestDeviceIdentifierForCMP),
        Field("IsCMPEnabled", &AdInitParameters::IsCMPEnabled)};
  }
};

}  // namespace sdk::services

template <>
struct std::hash<sdk::services::RewardedAd> {
  std::size_t operator()(const sdk::services::RewardedAd& ad) const {
    return std::hash<sdk::core::Text>()(ad.adUnitID);
  }
};

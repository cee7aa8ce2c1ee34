#pragma once
// VelmoAdConsent: the consent flow the native ad module runs before ads may be requested,
// on the session path under the ad module's class ("VelmoAd").
//
// Gathering or requesting the player's consent information (a debug geography and a test
// device for testing), presenting the consent form when required and the privacy options,
// whether ads may be requested, the consent status, a reset, and the whole flow's start
// with the ad start parameters.
//
//   VelmoAdConsent::GatherConsentInfo(VLMAdDebugGeography::EEA, false, std::nullopt,
//                                     [](std::int32_t code, Text message) { ... });
//   if (VelmoAdConsent::ConsentStatus() == VelmoAdConsent::VLMAdConsentStatus::Obtained) ...
//
// Completions hand the answer's error code (a 16-bit number; an answer whose code does not
// fit reaches nothing) and message (none when the answer has none) to the game.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "platform/json/enum_members.h"
#include "sdk/core/facade_types.h"
#include "sdk/services/velmo_ad_enums.h"
#include "sdk/services/velmo_ad_records.h"

namespace sdk::services {

class VelmoAdConsent {
 public:
  VelmoAdConsent() = delete;

  using VLMAdDebugGeography = sdk::services::VLMAdDebugGeography;
  enum class VLMAdConsentStatus : std::int32_t {
    Unknown = 0,
    Required = 1,
    NotRequired = 2,
    Obtained = 3,
  };
  using CompletionHandler = std::function<void(std::int32_t errorCode, Text errorMessage)>;

  // The reply's "result" as a boolean; one that does not convert raises.
  static bool IsPrivacyOptionsRequired();
  static bool CanRequestAds();
  // The test device goes only when it is given and not empty.
  static void GatherConsentInfo(VLMAdDebugGeography debugGeography, bool tagForUnderAgeOfConsent,
                                const Text& testDeviceIdentifier,
                                CompletionHandler completionHandler);
  static void RequestConsentInfo(VLMAdDebugGeography debugGeography, bool tagForUnderAgeOfConsent,
                                 const Text& testDeviceIdentifier,
                                 CompletionHandler completionHandler);
  static void PresentPrivacyOptions(CompletionHandler completionHandler);
  static void LoadAndPresentIfRequired(CompletionHandler completionHandler);
  // A member name or a number; any other text writes an SDK error line and gives Unknown.
  static VLMAdConsentStatus ConsentStatus();
  static void Reset();
  // The parameters go as JSON text ("{}" without them).
  static void Start(const std::optional<AdInitParameters>& parameters,
                    CompletionHandler completionHandler);
};

}  // namespace sdk::services

template <>
struct platform::json::EnumMembers<sdk::services::VelmoAdConsent::VLMAdConsentStatus> {
  using S = sdk::services::VelmoAdConsent::VLMAdConsentStatus;
  static constexpr std::array<EnumMember<S>, 4> kMembers{{
      {S::Unknown, "Unknown"},
      {S::Required, "Required"},
      {S::NotRequired, "NotRequired"},
      {S::Obtained, "Obtained"},
  }};
};

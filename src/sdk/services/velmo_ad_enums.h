#pragma once
// Enumerations of the ad records and the ad-consent flow, shared by the rewarded-ad and the
// ad-consent facades so that neither includes the other. All travel as their integers, and
// any integer the native side sends is kept.

#include <cstdint>
#include <type_traits>

namespace sdk::services {

// The geography the consent flow pretends to be in, for testing.
enum class VLMAdDebugGeography : std::int32_t {
  Disabled = 0,
  EEA = 1,
  NotEEA = 2,
  RegulatedUSState = 3,
  Other = 4,
};

enum class MaxContentRating : std::int32_t {
  Unknow = -1,
  General = 1,
  ParentalGuidance = 2,
  Teen = 3,
  MatureAudience = 4,
};

enum class TagForUnderAgeOfConsent : std::int32_t { False = 0, True = 1, Unspecified = -1 };

enum class TagForChildDirectedTreatment : std::int32_t { False = 0, True = 1, Unspecified = -1 };

struct EnumExtension {
  // An enumeration value's integer.
  template <typename E>
  requires std::is_enum_v<E>
  static constexpr std::int32_t GetValue(E value) { return static_cast<std::int32_t>(value); }
};

}  // namespace sdk::services

#pragma once
// VelmoCMP: the native consent-management view.
//
// Opens the first or the second consent layer, saying why it is opened, and asks the native
// side whether the player is in the European Union. The facade keeps no state.
//
//   VelmoCMP::ShowSecondLayer(ModifySource::GameSetting);   // sends {"source": 3}
//   if (VelmoCMP::IsInEurope()) { ... }

#include <cstdint>

namespace sdk::core {

// Why a consent layer is opened; sent as its integer, and any integer is kept.
enum class ModifySource : std::int32_t {
  Unknown = 0,
  AutoInit = 1,
  AdMob = 2,
  GameSetting = 3,
};

class VelmoCMP {
 public:
  VelmoCMP() = delete;

  static void ShowFirstLayer(ModifySource source);
  static void ShowSecondLayer(ModifySource source);
  // The answer's "result" as a bool (absent gives false); a result that is no bool raises
  // bridge::ConversionError.
  static bool IsInEurope();
};

}  // namespace sdk::core

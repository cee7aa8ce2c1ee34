/*
 * Turns the two start records into what the native side receives: a flat key table for the ad
 * start and JSON text for the consent start. Both build new values, so the caller's records stay
 * unchanged.
 */
#include "sdk/services/velmo_ad_records.h"

#include <utility>

#include "platform/json/record.h"
#include "platform/json/strict_json.h"
#include "sdk/core/facade_params.h"

namespace sdk::services {

Map Config::ToHashtable() const {
  sdk::core::Params table;
  table.Set("kAdApplicationMute", applicationMuted)
      .Set("kAdApplicationVolume", applicationVolume)
      .Set("kAdTagForChildDirectedTreatment",
           EnumExtension::GetValue(tagForChildDirectedTreatment));
  // Unknow is left out, while an Unspecified tag is still sent, as -1.
  if (maxContentRating != MaxContentRating::Unknow)
    table.Set("kAdMaxAdContentRating", EnumExtension::GetValue(maxContentRating));
  table.Set("kAdRewardedConfigKeyTagForUnderAgeOfConsent",
            EnumExtension::GetValue(tagForUnderAgeOfConsent));
  return table.map();
}

std::string AdInitParameters::ToJson() const {
  platform::json::RecordOptions options = bridge::kVLMRecordOptions;
  // Renaming is switched off for maps and redone below for one level: {"AppKey": {"SubKey": 1}}
  // becomes {"appKey": {"SubKey": 1}}.
  options.transform_map_keys = false;
  platform::json::Value record = platform::json::ToValue(*this, options);
  if (platform::json::Value* info = record.AsMap().Find("mediationInfo");
      info != nullptr && info->IsMap()) {
    Map camel;
    for (auto& [key, value] : info->AsMap()) camel.Set(bridge::ToCamelCase(key), std::move(value));
    *info = std::move(camel);
  }
  return platform::json::WriteIndented(record);
}

}  // namespace sdk::services

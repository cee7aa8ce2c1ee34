/*
 * Builds the user records from the map the native side sends, converting each field as it is
 * copied. A user builds its bound accounts through the platform record's own parser, so a
 * conversion error in one account ends the whole user record.
 */
#include "sdk/services/velmo_user.h"

#include "bridge/bridge_error.h"
#include "bridge/conversions.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_parse.h"

namespace sdk::services {

using bridge::conv::ToText;
using sdk::core::FieldOf;

std::optional<VelmoPlatformUser> VelmoPlatformUser::FromHash(const Map* hash) {
  if (hash == nullptr) return std::nullopt;
  VelmoPlatformUser user;
  user.ID = FieldOf(*hash, "userId", ToText);
  user.Name = FieldOf(*hash, "userName", ToText);
  user.Avatar = FieldOf(*hash, "userAvatar", ToText);
  // Extension is a plain string and cannot be unset, so an absent key gives the member's own
  // default, an empty JSON object.
  user.Extension = sdk::core::IfPresent(*hash, "extension", ToText, std::string("{}"));
  if (auto code = sdk::core::Int32TextOrNone(hash->Find("platformCode"))) {
    user.PlatformCode = static_cast<VelmoAccountPlatform>(*code);
  } else {
    sdk::core::Report(sdk::core::LogChannel::kSdkError, "Invalid platformCode");
  }
  return user;
}

VelmoUser VelmoUser::FromHash(const Map* hash) {
  VelmoUser user;
  if (hash == nullptr) return user;
  user.ID = FieldOf(*hash, "userId", ToText);
  user.Name = FieldOf(*hash, "userName", ToText);
  user.Type = FieldOf(*hash, "userType", ToText);
  user.AuthId = FieldOf(*hash, "authId", ToText);
  user.OriginalId = FieldOf(*hash, "originalId", ToText);
  const platform::json::Value* infos = hash->Find("bindPlatformInfos");
  const platform::json::List* list = infos == nullptr ? nullptr : infos->IfList();
  // A missing key and a value that is not a list end alike: the user keeps its texts and has no
  // bound accounts.
  if (list == nullptr) return user;
  for (const platform::json::Value& element : *list) {
    // The general "as a map": null passes as none, any other kind fails the whole record.
    if (auto bound = VelmoPlatformUser::FromHash(bridge::conv::AsMap(&element))) {
      user.BindPlatformInfos.push_back(std::move(*bound));
    }
  }
  return user;
}

}  // namespace sdk::services

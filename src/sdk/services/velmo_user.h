#pragma once
// VelmoUser and VelmoPlatformUser: the logged-in user and the accounts of other platforms
// bound to it, as the native account module describes them.
//
//   VelmoUser user = VelmoUser::FromHash(&info);          // never fails for a null map
//   for (const VelmoPlatformUser& bound : user.BindPlatformInfos) { ... }
//
// The texts of a record made from no map at all stay unset (nullopt); made from a map, a
// missing key gives the empty text, so the game can tell "no user information" from "the
// native side sent empty fields".

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::Map;
using sdk::core::OptMap;
using sdk::core::Text;

// The account platforms, sent and received as their integer; any integer is kept.
enum class VelmoAccountPlatform : std::int32_t {
  Email = 0,
  Mobile = 1,
  Facebook = 2,
  WeChat = 3,
  QQ = 4,
  Twitter = 5,
  Hikitsugi = 6,
  Google = 10,
  HuaWei = 11,
  GameCenter = 20,
  Apple = 21,
};

// One account of another platform bound to the user.
class VelmoPlatformUser {
 public:
  // None for a null map. An unreadable "platformCode" is no failure: the record keeps Email
  // and the SDK log writes "Invalid platformCode".
  static std::optional<VelmoPlatformUser> FromHash(const Map* hash);
  static std::optional<VelmoPlatformUser> FromHash(const OptMap& hash) {
    return FromHash(hash ? &*hash : nullptr);
  }

  VelmoAccountPlatform PlatformCode = VelmoAccountPlatform::Email;
  Text ID;
  Text Name;
  Text Avatar;
  // A JSON text the native side fills.
  std::string Extension = "{}";

  bool operator==(const VelmoPlatformUser&) const = default;

 private:
  VelmoPlatformUser() = default;
};

// The logged-in user.
class VelmoUser {
 public:
  // Never fails for a null map. A bound-platform element that is neither a map nor null
  // raises bridge::ConversionError, as does a field with no text (a map, say).
  static VelmoUser FromHash(const Map* hash);
  static VelmoUser FromHash(const OptMap& hash) { return FromHash(hash ? &*hash : nullptr); }

  Text ID;
  Text Name;
  Text Type;
  Text AuthId;
  Text OriginalId;
  std::vector<VelmoPlatformUser> BindPlatformInfos;

  bool operator==(const VelmoUser&) const = default;

 private:
  VelmoUser() = default;
};

}  // namespace sdk::services

#pragma once
// VelmoPlayerInfo: the player record that the online report sends to the native SDK.
//
//   VelmoPlayerInfo info("r1", "Ann", "s7", std::nullopt, "3");
//   if (info.IsValid()) VelmoSDK::Online(info, "1.2.0");
//
// The native side reads the record as one JSON text (ToJson), not as a nested object.

#include <string>

#include "sdk/core/facade_types.h"

namespace sdk::core {

struct VelmoPlayerInfo {
  // A missing extension becomes an empty map: the native side always finds an object there.
  VelmoPlayerInfo(Text id, Text name, Text serverId, Text zoneId, Text vipLevel,
                  OptMap extension = std::nullopt);

  Text ID;
  Text Name;
  Text ServerID;
  // Sent as given, null when missing: the native side has always received it unchanged.
  Text ZoneID;
  Text VipLevel;
  Map Extension;

  // The online report needs the role and its server; the other fields may be left out.
  bool IsValid() const;

  // Compact JSON object: "playerId", "playerName", "serverId", "vipLevel", "zoneId" (missing
  // texts as null) and "extension" as a nested object.
  std::string ToJson() const;
};

}  // namespace sdk::core

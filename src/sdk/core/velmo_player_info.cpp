/*
 * Takes over the caller's texts, decides whether the record can be reported, and encodes it as one
 * JSON text.
 */
#include "sdk/core/velmo_player_info.h"

#include <utility>

#include "bridge/json_codec.h"

namespace sdk::core {

VelmoPlayerInfo::VelmoPlayerInfo(Text id, Text name, Text serverId, Text zoneId, Text vipLevel,
                                 OptMap extension)
    : ID(std::move(id)),
      Name(std::move(name)),
      ServerID(std::move(serverId)),
      ZoneID(std::move(zoneId)),
      VipLevel(std::move(vipLevel)),
      Extension(extension ? std::move(*extension) : Map()) {}

// Name, ZoneID and VipLevel are not tested, so a record holding just ID "r1" and ServerID "s7"
// passes.
bool VelmoPlayerInfo::IsValid() const { return HasText(ID) && HasText(ServerID); }

std::string VelmoPlayerInfo::ToJson() const {
  Map json;
  // Matches the six Set calls below.
  json.Reserve(6);
  json.Set("playerId", TextValue(ID));
  json.Set("playerName", TextValue(Name));
  json.Set("serverId", TextValue(ServerID));
  json.Set("vipLevel", TextValue(VipLevel));
  json.Set("zoneId", TextValue(ZoneID));
  json.Set("extension", Extension);
  return bridge::EncodeJson(json);
}

}  // namespace sdk::core

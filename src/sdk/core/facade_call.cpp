#include "sdk/core/facade_call.h"

#include "bridge/json_codec.h"

namespace sdk::core {

OptMap DecodeResultMap(const Map& answer) {
  const std::string text = bridge::conv::ToText(answer.Find(bridge::GlobalParams::ResultKey));
  platform::json::Value decoded = bridge::DecodeJson(text);
  if (auto* map = decoded.IfMap()) return std::move(*map);
  return std::nullopt;
}

}  // namespace sdk::core

/*
 * Unwraps an answer whose "result" is itself JSON text, giving the inner map or nothing.
 */
#include "sdk/core/facade_call.h"

#include "bridge/json_codec.h"

namespace sdk::core {

OptMap DecodeResultMap(const Map& answer, ResultNotText notText) {
  const Value* result = answer.Find(bridge::GlobalParams::ResultKey);
  const std::string* text = result == nullptr ? nullptr : result->IfText();
  // Tested before decoding, so in this mode a non-text "result" never reaches the text conversion.
  if (text == nullptr && notText == ResultNotText::kWholeAnswer) return answer;
  platform::json::Value decoded =
      bridge::DecodeJson(text != nullptr ? *text : bridge::conv::ToText(result));
  if (auto* map = decoded.IfMap()) return std::move(*map);
  return std::nullopt;
}

}  // namespace sdk::core

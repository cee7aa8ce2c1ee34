#include "sdk/core/facade_parse.h"

#include <string>

namespace sdk::core {

bool BoolFromTextForm(const platform::json::Value* v) {
  const std::string text = bridge::conv::TextForm(v);
  if (auto b = bridge::conv::ParseBoolText(text)) return *b;
  // The text itself stays out of the message: it may be a secret.
  throw bridge::ConversionError("the text form is not a boolean text");
}

std::int32_t Int32FromTextForm(const platform::json::Value* v) {
  const std::string text = bridge::conv::TextForm(v);
  if (auto n = bridge::conv::ParseIntegerText<std::int32_t>(text)) return *n;
  throw bridge::ConversionError("the text form is not a decimal integer");
}

OptMap MapOrNone(const platform::json::Value* v) {
  if (v != nullptr && v->IsMap()) return v->AsMap();
  return std::nullopt;
}

OptMap MapOrFail(const platform::json::Value* v) {
  if (const platform::json::Map* map = bridge::conv::AsMap(v)) return *map;
  return std::nullopt;
}

}  // namespace sdk::core

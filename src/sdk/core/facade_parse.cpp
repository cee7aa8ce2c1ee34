/*
 * Converts single JSON members, or a callback's whole argument map, into C++ values for the field
 * parsers. The boolean and integer reads first take the member's text form, so a JSON number and
 * its written form follow one path. Unreadable input raises bridge::ConversionError or yields
 * nullopt, depending on the function.
 */
#include "sdk/core/facade_parse.h"

#include <string>

namespace sdk::core {

bool BoolTextRequired(const platform::json::Value* v) {
  const std::string text = bridge::conv::TextForm(v);
  // Tests whether the parse succeeded, not the parsed value: "FALSE" gives an optional holding
  // false and returns here instead of reaching the throw.
  if (auto b = bridge::conv::ParseBoolText(text)) return *b;
  // The text itself stays out of the message: it may be a secret.
  throw bridge::ConversionError("the text form is not a boolean text");
}

std::int32_t Int32TextRequired(const platform::json::Value* v) {
  const std::string text = bridge::conv::TextForm(v);
  if (auto n = bridge::conv::ParseIntegerText<std::int32_t>(text)) return *n;
  throw bridge::ConversionError("the text form is not a decimal integer");
}

OptMap MapOrNone(const platform::json::Value* v) {
  if (v != nullptr && v->IsMap()) return v->AsMap();
  return std::nullopt;
}

OptMap MapOrFail(const platform::json::Value* v) {
  // A null pointer here means absent or JSON null; for other kinds the exception comes out of
  // AsMap itself.
  if (const platform::json::Map* map = bridge::conv::AsMap(v)) return *map;
  return std::nullopt;
}

std::optional<std::int32_t> Int32TextOrNone(const platform::json::Value* v) {
  std::string text;
  try {
    text = bridge::conv::TextForm(v);
  } catch (const bridge::ConversionError&) {
    return std::nullopt;
  }
  return bridge::conv::ParseIntegerText<std::int32_t>(text);
}

Text TextOrNone(const platform::json::Value* v) {
  if (v != nullptr) {
    if (const std::string* text = v->IfText()) return *text;
  }
  return std::nullopt;
}

std::optional<platform::json::List> ListOrFail(const platform::json::Value* v) {
  if (v == nullptr || v->IsNull()) return std::nullopt;
  if (const platform::json::List* list = v->IfList()) return *list;
  throw bridge::ConversionError("the value is not a list");
}

const Map& ArgumentsRequired(const Map* arguments) {
  if (arguments == nullptr) throw bridge::ConversionError("the callback carries no argument map");
  return *arguments;
}

const Map& ArgumentsOrEmpty(const Map* arguments) {
  // Static because a reference to it is returned and must outlive the call.
  static const Map kNone;
  return arguments != nullptr ? *arguments : kNone;
}

OptMap ArgumentsOrNone(const Map* arguments) {
  if (arguments == nullptr) return std::nullopt;
  return *arguments;
}

}  // namespace sdk::core

#pragma once
// Argument parsers of the facades, composed from (key, conversion rule) pairs.
//
// A rule turns one member of a callback's argument map (nullptr when absent) into one value;
// the bridge's general conversions are rules, and the few parsers whose values follow other
// rules name them here. Parse(...) reads one field per value, in order:
//
//   inline const auto TermsActionCallbackParse = Parse(Field{"isAgree", bridge::conv::ToBool});
//
// A delivery that carries no argument map fails such a parser (the game's callback is then
// not called); ParseWholeMap hands the map, or its absence, to a function of the facade.

#include <cstdint>
#include <type_traits>

#include "bridge/bridge_error.h"
#include "bridge/call_method_info.h"
#include "bridge/conversions.h"
#include "sdk/core/facade_types.h"

namespace sdk::core {

// A rule: one member, nullptr when absent, to one value. Raises bridge::ConversionError.
template <typename T>
using Rule = T (*)(const platform::json::Value*);

// Rules that depart from the general conversions --------------------------------------------

// The member's text form read as "true" or "false" in any letter case: a JSON boolean
// passes (its text form is "True" or "False"), a number does not, absent fails.
bool BoolFromTextForm(const platform::json::Value* v);
// The member's text form read as a decimal integer: "12" and 12 give 12, "12.5" fails.
std::int32_t Int32FromTextForm(const platform::json::Value* v);
// The member when it is a map, otherwise none: absent or any other kind gives none.
OptMap MapOrNone(const platform::json::Value* v);
// The member as a map (the general "as a map"): absent or null gives none, other kinds fail.
OptMap MapOrFail(const platform::json::Value* v);

// An enumeration read through an integer rule; any integer is kept, named or not.
//   Field{"status", EnumFrom<VLMReachabilityStatus, bridge::conv::ToInt16>}
template <typename E, auto IntRule>
E EnumFrom(const platform::json::Value* v) {
  return static_cast<E>(IntRule(v));
}

// Parsers ------------------------------------------------------------------------------------

// One value of a parser: the member under key, converted by rule.
template <typename T>
struct Field {
  std::string_view key;
  Rule<T> rule;
};
template <typename T>
Field(const char*, T (*)(const platform::json::Value*)) -> Field<T>;
template <typename T>
Field(std::string_view, T (*)(const platform::json::Value*)) -> Field<T>;

// A parser of one value per field, read in order; a delivery without a map fails.
//   Parse(Field{"isSuccess", bridge::conv::ToBool}, Field{"unreadCount", bridge::conv::ToInt32})
template <typename... T>
bridge::HashParamsParse<T...> Parse(Field<T>... fields) {
  return [fields...](const platform::json::Map* map, T&... out) {
    if (map == nullptr) throw bridge::ConversionError("the callback carries no argument map");
    ((out = fields.rule(map->Find(fields.key))), ...);
  };
}

// A parser of one value made from the whole argument map, or from its absence (nullptr).
//   ParseWholeMap(+[](const Map* m) { return NotchFrom(m); })
template <typename T>
bridge::HashParamsParse<T> ParseWholeMap(T (*read)(const platform::json::Map*)) {
  return [read](const platform::json::Map* map, T& out) { out = read(map); };
}

}  // namespace sdk::core

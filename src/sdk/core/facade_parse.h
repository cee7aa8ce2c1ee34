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
// not called); ParseOrEmpty reads it as a map with every key absent, and ParseWholeMap hands
// the map, or its absence, to a function of the facade.
//
// How strictly a rule reads, by the last word of its name:
//
//   name ends in   absent or null          present, of another kind or unreadable
//   ...OrNone      none                    none                      (never fails)
//   ...OrFail      none                    fails
//   ...OrEmpty     an empty map            -                         (argument maps)
//   ...Required    fails                   fails
//
//   Field{"avatarUrl", TextOrNone}                   // "u" -> "u"; 5, null or absent -> none
//   Int32TextOrNone(m.Find("platformCode"))          // "10" -> 10, 2.0 -> 2; 2.5 -> none
//   Field{"status", MapOrNone}                       // {..} -> the map; anything else -> none
//   Field{"status", MapOrFail}                       // {..} -> the map; absent -> none; 5 fails
//   Field{"list", ListOrFail}                        // [1, 2] -> the list; absent -> none; 5 fails
//   Field{"success", BoolTextRequired}               // "true", "FALSE", true; absent fails
//   Field{"errorCode", Int32TextRequired}            // "12" and 12 -> 12; "12.5", absent fail
//   const Map& args = ArgumentsRequired(arguments);  // no argument map fails the delivery
//   const Map& args = ArgumentsOrEmpty(arguments);   // no argument map: every key absent
//   ParseWholeMap(&ArgumentsOrNone)                  // the argument map itself, or none
//   ParseOrEmpty(Field{"action", ToText})            // Parse over ArgumentsOrEmpty
//   IfPresent(m, "status", Int32TextRequired, 0)     // absent -> 0; present: the rule decides
//   FieldOf(data, "userId", bridge::conv::ToText)    // one member of a map by its rule

#include <cstdint>
#include <optional>
#include <string_view>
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
bool BoolTextRequired(const platform::json::Value* v);
// The member's text form read as a decimal integer: "12" and 12 give 12, "12.5" fails.
std::int32_t Int32TextRequired(const platform::json::Value* v);
// The member's text form read as a 32-bit decimal integer (optional sign, surrounding white
// space allowed), or none when it has no text form (absent, null, map, list) or the text is
// no such integer ("1.5", "abc", "True", beyond 32 bits). For records that take a default
// with a log line where a parser would fail.
std::optional<std::int32_t> Int32TextOrNone(const platform::json::Value* v);
// The member when it is a text, otherwise none: a number, a map, null or absence is no
// failure, it just leaves the value unset.
Text TextOrNone(const platform::json::Value* v);
// The member when it is a map, otherwise none: absent or any other kind gives none.
OptMap MapOrNone(const platform::json::Value* v);
// The member as a map (the general "as a map"): absent or null gives none, other kinds fail.
OptMap MapOrFail(const platform::json::Value* v);
// The member as a JSON list: absent or null gives none; any other kind fails.
std::optional<platform::json::List> ListOrFail(const platform::json::Value* v);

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

// Argument maps ------------------------------------------------------------------------------

// The argument map of a delivery read by a routine of its own; a delivery without one fails
// (bridge::ConversionError) as it fails every field parser.
const Map& ArgumentsRequired(const Map* arguments);
// The argument map, or an empty map for a delivery without one (every key then absent).
const Map& ArgumentsOrEmpty(const Map* arguments);
// The argument map itself, for a parser that hands it on as it came (none without one).
OptMap ArgumentsOrNone(const Map* arguments);

// Like Parse, but a delivery without an argument map reads as a map with every key absent,
// so each field takes its rule's value for absence (and a strict rule still fails).
template <typename... T>
bridge::HashParamsParse<T...> ParseOrEmpty(Field<T>... fields) {
  return [fields...](const platform::json::Map* map, T&... out) {
    const platform::json::Map& read = ArgumentsOrEmpty(map);
    ((out = fields.rule(read.Find(fields.key))), ...);
  };
}

// Members of a map read outside a parser -----------------------------------------------------

// One member of a map read by rule (nullptr standing for an absent key, as in a parser).
template <typename T>
T FieldOf(const Map& map, std::string_view key, Rule<T> rule) {
  return rule(map.Find(key));
}

// A member read by rule only when the key is present; an absent key gives fallback without
// consulting the rule (so a strict rule fails only on a present, unreadable value).
template <typename T>
T IfPresent(const Map& map, std::string_view key, Rule<T> rule, T fallback) {
  const platform::json::Value* v = map.Find(key);
  return v == nullptr ? fallback : rule(v);
}

}  // namespace sdk::core

#pragma once
// More rules of the facade toolkit: the member reads, registry clean-ups and answer decodes
// that only some facades need, each named after what it does.
//
//   Field{"avatarUrl", TextIfText}                   // "u" -> "u"; 5, null or absent -> none
//   TryInt32FromTextForm(m.Find("platformCode"))     // "10" -> 10, 2.0 -> 2; 2.5 -> none
//   IfPresent(m, "status", Int32FromTextForm, 0)     // absent -> 0; present: the rule decides
//   FieldOf(data, "userId", bridge::conv::ToText)    // one member of a map by its rule
//   RemoveKeys({1407, 1408, 1420});                  // every record of several keys
//   OptMap info = ResultTextAsMapOrAnswer(answer);   // "result" text decoded, else the answer
//   ReportEngineInfo(" IAccountCallback is null");   // the engine's info log, always written
//   Field{"list", ListOrFail}                        // [1, 2] -> the list; absent -> none; 5 fails
//   ParseMissingAsEmpty(Field{"action", ToText})     // no argument map: every key absent
//   const Map& args = RequireArguments(arguments);   // no argument map fails the delivery
//   ParseWholeMap(&ArgumentsAsMap)                   // the argument map itself, or none
//
// The strict text read is bridge::conv::TextForm and the strict integer read of a text form
// is Int32FromTextForm (facade_parse.h); the rules here complete them.

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_types.h"

namespace sdk::core {

// The member when it is a text, otherwise none: a number, a map, null or absence is no
// failure, it just leaves the value unset.
Text TextIfText(const platform::json::Value* v);

// The member's text form read as a 32-bit decimal integer (optional sign, surrounding white
// space allowed), or none when it has no text form (absent, null, map, list) or the text is
// no such integer ("1.5", "abc", "True", beyond 32 bits). For records that take a default
// with a log line where a parser would fail.
std::optional<std::int32_t> TryInt32FromTextForm(const platform::json::Value* v);

// A member read by rule only when the key is present; an absent key gives fallback without
// consulting the rule (so a strict rule fails only on a present, unreadable value).
template <typename T>
T IfPresent(const Map& map, std::string_view key, Rule<T> rule, T fallback) {
  const platform::json::Value* v = map.Find(key);
  return v == nullptr ? fallback : rule(v);
}

// One member of a map read by rule (nullptr standing for an absent key, as in a parser).
template <typename T>
T FieldOf(const Map& map, std::string_view key, Rule<T> rule) {
  return rule(map.Find(key));
}

// Drops every record of each key, in order; absent keys are no error.
void RemoveKeys(std::initializer_list<std::int32_t> keys);

// The answer's "result" decoded once more when it is a text: the decoded map, or none when
// the text is no JSON object. When "result" is absent, null or any other kind (a map too),
// the whole answer is handed back unchanged, with its "code" and "result".
OptMap ResultTextAsMapOrAnswer(const Map& answer);

// The engine's info log line; written whatever the SDK log switch says.
void ReportEngineInfo(std::string_view message);

// The member as a JSON list: absent or null gives none; any other kind fails.
std::optional<platform::json::List> ListOrFail(const platform::json::Value* v);

// The argument map of a delivery read by a routine of its own; a delivery without one fails
// (bridge::ConversionError) as it fails every field parser.
const Map& RequireArguments(const Map* arguments);

// The argument map itself, for a parser that hands it on as it came (none without one).
OptMap ArgumentsAsMap(const Map* arguments);

// Like Parse, but a delivery without an argument map reads as a map with every key absent,
// so each field takes its rule's value for absence (and a strict rule still fails).
template <typename... T>
bridge::HashParamsParse<T...> ParseMissingAsEmpty(Field<T>... fields) {
  return [fields...](const platform::json::Map* map, T&... out) {
    static const platform::json::Map kNone;
    const platform::json::Map& read = map != nullptr ? *map : kNone;
    ((out = fields.rule(read.Find(fields.key))), ...);
  };
}

}  // namespace sdk::core

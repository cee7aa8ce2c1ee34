#pragma once
// Conversions of answer values and callback arguments into the types the facades hand to
// the game. Every facade reads its values through these, so that a value of the wrong kind
// fails the same way everywhere: a bridge::ConversionError naming what could not be
// converted.
//
// Each takes the value as found in its map, nullptr standing for an absent key:
//
//   const platform::json::Map& answer = ...;
//   std::int32_t code = bridge::conv::ToInt32(answer.Find("code"));    // absent: 0
//   std::string name = bridge::conv::ToText(answer.Find("result"));    // absent: ""
//   const platform::json::Map* data = bridge::conv::AsMap(answer.Find("data"));
//
// Texts are read with surrounding white space allowed (the same Unicode white space the JSON
// reader skips).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/value.h"

namespace bridge::conv {

// To text: absent or null gives ""; a text stays unchanged; an integer, double or float
// gives its decimal text (doubles and floats in the JSON writer's number form, NaN and the
// infinities as "NaN", "Infinity", "-Infinity"); a boolean gives "True" or "False"; a single
// character gives that character; an enumeration value gives its member name (its decimal
// value when it has none). A map, list or array of texts has no text: ConversionError.
std::string ToText(const platform::json::Value* v);

// The same for a present value; an absent or null value has no text form: ConversionError.
std::string TextForm(const platform::json::Value* v);

// To an integer type T: absent or null gives 0; an integer is taken unchanged; a double or
// float goes to the nearest integer, ties to the even one (2.5 -> 2, 3.5 -> 4, -2.5 -> -2);
// a boolean gives 1 or 0; a text is read as a decimal integer (optional sign, nothing else);
// an enumeration value gives its integer, a single character its code. Anything outside T's
// range, NaN, a text that is no decimal integer, a map or a list: ConversionError.
// Defined for the 8-, 16-, 32- and 64-bit signed and unsigned integers.
template <typename T>
T ToInteger(const platform::json::Value* v);

inline std::int16_t ToInt16(const platform::json::Value* v) { return ToInteger<std::int16_t>(v); }
inline std::int32_t ToInt32(const platform::json::Value* v) { return ToInteger<std::int32_t>(v); }
inline std::int64_t ToInt64(const platform::json::Value* v) { return ToInteger<std::int64_t>(v); }
inline std::uint64_t ToUInt64(const platform::json::Value* v) {
  return ToInteger<std::uint64_t>(v);
}

// To bool: absent or null gives false; a boolean stays; a number is true when it is not 0;
// a text must be "true" or "false" in any letter case. Anything else: ConversionError.
bool ToBool(const platform::json::Value* v);

// To double or float: absent or null gives 0; numbers as they are; a boolean gives 1 or 0;
// a text is read as a decimal number with "." as the decimal point (an exponent allowed;
// "NaN", "Infinity" and numbers beyond the type's range are not read); an enumeration value
// gives its integer. A finite double beyond the float range fails ToFloat rather than
// becoming an infinity. Anything else: ConversionError.
double ToDouble(const platform::json::Value* v);
float ToFloat(const platform::json::Value* v);

// As a map: a map is taken; absent or null gives nullptr; any other value: ConversionError.
const platform::json::Map* AsMap(const platform::json::Value* v);

// The text readers behind the conversions; nullopt when the text does not read.
// A decimal integer of type T: optional "+" or "-", one or more digits, in T's range.
template <typename T>
std::optional<T> ParseIntegerText(std::string_view text);
inline std::optional<std::int64_t> ParseInt64Text(std::string_view text) {
  return ParseIntegerText<std::int64_t>(text);
}
// A finite decimal number: optional sign, digits with an optional ".", optional exponent.
std::optional<double> ParseDoubleText(std::string_view text);
std::optional<float> ParseFloatText(std::string_view text);
// "true" or "false" in any letter case.
std::optional<bool> ParseBoolText(std::string_view text);

}  // namespace bridge::conv

/*
 * Turns loosely typed JSON values into definite C++ types, with the rule picked by the value's
 * kind. The conversions handle an absent pointer first, then either return at once or try a
 * reading that may come back empty; an empty one ends in Fail, which throws ConversionError with
 * the value's kind and the wanted type. Texts go to the Parse functions, which trim, demand that
 * the whole text is used up and answer nullopt instead of throwing. Integers are range-checked in
 * Narrow or RoundToInteger, so they never wrap. No state is kept between calls.
 */
#include "bridge/conversions.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <type_traits>

#include "bridge/bridge_error.h"
#include "bridge/json_codec.h"
#include "platform/json/utf8.h"

namespace bridge::conv {

namespace {

using platform::json::Map;
using platform::json::Value;

// What kind of value failed, for the error message. The value itself is never shown: error
// lines reach the always-on engine log, and the value may be a password or a token.
std::string_view Describe(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return "null";
    case Value::Kind::kText:
      return "a text";
    case Value::Kind::kInt:
    case Value::Kind::kUInt:
      return "an integer";
    case Value::Kind::kDouble:
    case Value::Kind::kFloat:
      return "a number";
    case Value::Kind::kBool:
      return "a boolean";
    case Value::Kind::kChar:
      return "a character";
    case Value::Kind::kMap:
      return "a map";
    case Value::Kind::kList:
      return "a list";
    case Value::Kind::kTextArray:
      return "an array of texts";
    case Value::Kind::kEnum:
      return "an enumeration value";
  }
  return "a value";
}

// Being noreturn, it may end a function that returns a value, and code after a failed check may
// rely on that check having passed.
[[noreturn]] void Fail(const Value& v, std::string_view target) {
  throw ConversionError(fmt::format("cannot convert {} to {}", Describe(v), target));
}

template <typename T>
constexpr std::string_view IntegerName() {
  // numeric_limits leaves the sign bit out of digits: std::int32_t has 31, so 1 is added to get
  // 32, while std::uint32_t has 32 already.
  constexpr int bits = std::numeric_limits<T>::digits + (std::is_signed_v<T> ? 1 : 0);
  if constexpr (std::is_signed_v<T>) {
    if constexpr (bits == 8) return "an 8-bit integer";
    if constexpr (bits == 16) return "a 16-bit integer";
    if constexpr (bits == 32) return "a 32-bit integer";
    return "a 64-bit integer";
  } else {
    if constexpr (bits == 8) return "an unsigned 8-bit integer";
    if constexpr (bits == 16) return "an unsigned 16-bit integer";
    if constexpr (bits == 32) return "an unsigned 32-bit integer";
    return "an unsigned 64-bit integer";
  }
}

// std::in_range compares by mathematical value, whatever the signedness: -1 does not fit
// std::uint64_t, where a plain cast would give its maximum.
template <typename T, typename I>
std::optional<T> Narrow(I i) {
  if (!std::in_range<T>(i)) return std::nullopt;
  return static_cast<T>(i);
}

// The nearest integer to d, ties to the even one, when it is in T's range. Computed from
// floor(d) so that the result does not depend on the floating-point rounding mode; d - floor(d)
// is exact for every double.
template <typename T>
std::optional<T> RoundToInteger(double d) {
  // NaN has to leave here: it compares false with both limits below and would reach the cast,
  // which is undefined for it.
  if (!std::isfinite(d)) return std::nullopt;
  double r = std::floor(d);
  const double fraction = d - r;
  // For -2.5 the floor is -3 and the fraction 0.5; -3 is odd, so r becomes -2. For 2.5 the floor 2
  // is even and stays.
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  // Both limits are exact doubles: min is 0 or -2^(n-1), the upper bound 2^n (exclusive).
  constexpr double lowest = static_cast<double>(std::numeric_limits<T>::min());
  // The bound is 2^n because the maximum of a 64-bit type is no exact double: it would round up to
  // 2^63 or 2^64 and let that value through. The test follows the rounding, so for std::int32_t
  // 2147483647.5 becomes 2147483648 and is refused, while -0.5 becomes 0 and fits an unsigned
  // type.
  const double above = std::ldexp(1.0, std::numeric_limits<T>::digits);
  if (r < lowest || r >= above) return std::nullopt;
  return static_cast<T>(r);
}

// Shared by ToText and TextForm. Null gives an empty text here, so a caller that must refuse null
// has to test for it first.
std::string TextOf(const Value& v, std::string_view target) {
  switch (v.kind()) {
    case Value::Kind::kNull:
      return std::string();
    case Value::Kind::kText:
      return v.AsText();
    case Value::Kind::kInt:
      return std::to_string(v.AsInt());
    case Value::Kind::kUInt:
      return std::to_string(v.AsUInt());
    case Value::Kind::kDouble:
    case Value::Kind::kFloat: {
      // The widened value serves only the NaN and infinity tests. The digits are written from the
      // value's own type, as 0.1f widened to double is 0.10000000149011612.
      const double d = v.IsDouble() ? v.AsDouble() : static_cast<double>(v.AsFloat());
      if (std::isnan(d)) return "NaN";
      if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
      std::string out;
      if (v.IsDouble()) {
        AppendNumberText(v.AsDouble(), out);
      } else {
        AppendNumberText(v.AsFloat(), out);
      }
      return out;
    }
    case Value::Kind::kBool:
      return v.AsBool() ? "True" : "False";
    case Value::Kind::kChar: {
      // The character as a UTF-8 text; a lone surrogate in the 3-byte form the codec uses.
      std::string out;
      platform::json::AppendUtf8(out, v.AsChar().code);
      return out;
    }
    case Value::Kind::kEnum: {
      const auto& e = v.AsEnum();
      // An enumeration value 7 without a member name gives "7".
      return e.name.empty() ? std::to_string(e.value) : e.name;
    }
    case Value::Kind::kMap:
    case Value::Kind::kList:
    case Value::Kind::kTextArray:
      break;
  }
  Fail(v, target);
}

// The second argument must already be in lower case, since only the first is folded. Folding
// covers A to Z alone and does not depend on the locale.
bool EqualsIgnoringCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

// The sign-and-digits part of a decimal number text, trimmed; nullopt when a "+" is followed
// by another sign (std::from_chars takes "-" itself but not "+").
template <typename F>
std::optional<F> ParseFloating(std::string_view text) {
  text = TrimJsonWhiteSpace(text);
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (!text.empty() && text.front() == '-') return std::nullopt;
  }
  // White space alone and a lone "+" both end here.
  if (text.empty()) return std::nullopt;
  F value = 0;
  const char* last = text.data() + text.size();
  // Requiring ptr to reach the end refuses trailing characters, as in "1.5x"; a number too large
  // for F, such as "1e999", comes back with an error code.
  const auto result = std::from_chars(text.data(), last, value, std::chars_format::general);
  // Finite only: from_chars also reads "inf" and "nan", which are no decimal numbers.
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::string ToText(const Value* v) {
  if (v == nullptr) return std::string();
  return TextOf(*v, "a text");
}

// An absent value has no kind to describe, so it gets its own message. Null is refused before
// TextOf, which would turn it into an empty text.
std::string TextForm(const Value* v) {
  if (v == nullptr) throw ConversionError("cannot convert an absent value to a text");
  if (v->IsNull()) Fail(*v, "a text");
  return TextOf(*v, "a text");
}

template <typename T>
std::optional<T> ParseIntegerText(std::string_view text) {
  text = TrimJsonWhiteSpace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // A digit must follow the sign directly, so "+-5", "- 5" and a lone "-" do not read.
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  // The digits are read as 64 bits for every T and fitted to T afterwards: "300" reads as 300,
  // then Narrow refuses it for std::uint8_t. Digits beyond 64 bits already fail in from_chars.
  std::uint64_t magnitude = 0;
  const char* last = text.data() + text.size();
  const auto result = std::from_chars(text.data(), last, magnitude);
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  if (!negative) return Narrow<T>(magnitude);
  // Has to precede the subtraction below, where 0 - 1 would wrap to the largest 64-bit value and
  // be refused.
  if (magnitude == 0) return T{0};  // "-0" is 0, unsigned types too
  if constexpr (std::is_unsigned_v<T>) {
    return std::nullopt;
  } else {
    // -magnitude in T, where magnitude may be one more than T's maximum.
    if (magnitude - 1 > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
      return std::nullopt;
    }
    // For std::int8_t and "-128", magnitude - 1 is 127, which fits; negated and lowered by one it
    // gives -128. "-129" leaves 128, above the maximum, and was refused above.
    return static_cast<T>(-static_cast<T>(magnitude - 1) - 1);
  }
}

// Kinds that cannot fail return directly; the others leave their outcome in result, which stays
// empty for maps, lists and text arrays.
template <typename T>
T ToInteger(const Value* v) {
  if (v == nullptr) return 0;
  std::optional<T> result;
  switch (v->kind()) {
    case Value::Kind::kNull:
      return 0;
    case Value::Kind::kInt:
      result = Narrow<T>(v->AsInt());
      break;
    case Value::Kind::kUInt:
      result = Narrow<T>(v->AsUInt());
      break;
    case Value::Kind::kDouble:
      result = RoundToInteger<T>(v->AsDouble());
      break;
    case Value::Kind::kFloat:
      result = RoundToInteger<T>(static_cast<double>(v->AsFloat()));
      break;
    case Value::Kind::kBool:
      return v->AsBool() ? 1 : 0;
    case Value::Kind::kText:
      result = ParseIntegerText<T>(v->AsText());
      break;
    case Value::Kind::kChar:
      // std::in_range accepts no character types, so the code is passed as a plain unsigned
      // number. Code 200 fits std::uint8_t but not std::int8_t.
      result = Narrow<T>(static_cast<unsigned>(v->AsChar().code));
      break;
    case Value::Kind::kEnum:
      result = Narrow<T>(v->AsEnum().value);
      break;
    case Value::Kind::kMap:
    case Value::Kind::kList:
    case Value::Kind::kTextArray:
      break;
  }
  if (!result) Fail(*v, IntegerName<T>());
  return *result;
}

// The header only declares these templates, so each T that other sources use needs its
// instantiation here, or linking fails.
template std::int8_t ToInteger<std::int8_t>(const Value*);
template std::int16_t ToInteger<std::int16_t>(const Value*);
template std::int32_t ToInteger<std::int32_t>(const Value*);
template std::int64_t ToInteger<std::int64_t>(const Value*);
template std::uint8_t ToInteger<std::uint8_t>(const Value*);
template std::uint16_t ToInteger<std::uint16_t>(const Value*);
template std::uint32_t ToInteger<std::uint32_t>(const Value*);
template std::uint64_t ToInteger<std::uint64_t>(const Value*);

template std::optional<std::int8_t> ParseIntegerText<std::int8_t>(std::string_view);
template std::optional<std::int16_t> ParseIntegerText<std::int16_t>(std::string_view);
template std::optional<std::int32_t> ParseIntegerText<std::int32_t>(std::string_view);
template std::optional<std::int64_t> ParseIntegerText<std::int64_t>(std::string_view);
template std::optional<std::uint8_t> ParseIntegerText<std::uint8_t>(std::string_view);
template std::optional<std::uint16_t> ParseIntegerText<std::uint16_t>(std::string_view);
template std::optional<std::uint32_t> ParseIntegerText<std::uint32_t>(std::string_view);
template std::optional<std::uint64_t> ParseIntegerText<std::uint64_t>(std::string_view);

std::optional<bool> ParseBoolText(std::string_view text) {
  text = TrimJsonWhiteSpace(text);
  if (EqualsIgnoringCase(text, "true")) return true;
  if (EqualsIgnoringCase(text, "false")) return false;
  return std::nullopt;
}

std::optional<double> ParseDoubleText(std::string_view text) { return ParseFloating<double>(text); }

std::optional<float> ParseFloatText(std::string_view text) { return ParseFloating<float>(text); }

// Enumeration values and characters have no boolean form, although ToInteger accepts both.
bool ToBool(const Value* v) {
  if (v == nullptr) return false;
  std::optional<bool> result;
  switch (v->kind()) {
    case Value::Kind::kNull:
      return false;
    case Value::Kind::kBool:
      return v->AsBool();
    case Value::Kind::kInt:
      return v->AsInt() != 0;
    case Value::Kind::kUInt:
      return v->AsUInt() != 0;
    case Value::Kind::kDouble:
      // NaN counts as true, since it differs from 0; -0.0 counts as false.
      return v->AsDouble() != 0.0;
    case Value::Kind::kFloat:
      return v->AsFloat() != 0.0f;
    case Value::Kind::kText:
      // Only the two words read: the text "1" fails, while the integer 1 is true.
      result = ParseBoolText(v->AsText());
      break;
    default:
      break;
  }
  if (!result) Fail(*v, "a boolean");
  return *result;
}

double ToDouble(const Value* v) {
  if (v == nullptr) return 0.0;
  std::optional<double> result;
  switch (v->kind()) {
    case Value::Kind::kNull:
      return 0.0;
    case Value::Kind::kInt:
      // Integers beyond 2^53 may lose their last digits: 9007199254740993 becomes
      // 9007199254740992.
      return static_cast<double>(v->AsInt());
    case Value::Kind::kUInt:
      return static_cast<double>(v->AsUInt());
    case Value::Kind::kDouble:
      return v->AsDouble();
    case Value::Kind::kFloat:
      return static_cast<double>(v->AsFloat());
    case Value::Kind::kBool:
      return v->AsBool() ? 1.0 : 0.0;
    case Value::Kind::kEnum:
      return static_cast<double>(v->AsEnum().value);
    case Value::Kind::kText:
      result = ParseDoubleText(v->AsText());
      break;
    // A single character ends here and fails, unlike in ToInteger, which takes its code.
    default:
      break;
  }
  if (!result) Fail(*v, "a double");
  return *result;
}

float ToFloat(const Value* v) {
  if (v == nullptr) return 0.0f;
  switch (v->kind()) {
    case Value::Kind::kFloat:
      return v->AsFloat();
    case Value::Kind::kDouble: {
      const double d = v->AsDouble();
      // Converting a finite double beyond the float range is undefined, and an infinity
      // would be written to the host as null: fail instead.
      if (std::isfinite(d) &&
          std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        Fail(*v, "a float");
      }
      // NaN and the infinities also get here and keep their meaning as floats.
      return static_cast<float>(d);
    }
    case Value::Kind::kText: {
      const std::optional<float> result = ParseFloatText(v->AsText());
      if (!result) Fail(*v, "a float");
      return *result;
    }
    case Value::Kind::kMap:
    case Value::Kind::kList:
    case Value::Kind::kTextArray:
    case Value::Kind::kChar:
      Fail(*v, "a float");
    default:
      return static_cast<float>(ToDouble(v));
  }
}

// A nullptr result means absent or null, and the caller cannot tell which; a wrong kind throws
// instead.
const Map* AsMap(const Value* v) {
  if (v == nullptr || v->IsNull()) return nullptr;
  if (const Map* m = v->IfMap()) return m;
  Fail(*v, "a map");
}

}  // namespace bridge::conv

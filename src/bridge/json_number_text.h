#pragma once
// The number text of the bridge's JSON writer: the shortest round-trip form of doubles and
// floats. Internal to the codec; the public form is AppendNumberText in json_codec.h.

#include <cstddef>

namespace bridge::json_number {

// At most this many bytes are written by WriteNumberText.
inline constexpr std::size_t kMaxNumberText = 32;

// Writes the number text of value at w and returns its end: shortest round-trip digits,
// plain decimal for decimal exponents -4 to 14, otherwise the exponent form (1E+15, 1E-05);
// an integral value has no ".0"; NaN and infinities give "null".
char* WriteNumberText(char* w, double value);
char* WriteNumberText(char* w, float value);

}  // namespace bridge::json_number

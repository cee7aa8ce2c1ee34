#pragma once
// Number texts of the bridge's JSON codec: the writer's shortest round-trip form of doubles
// and floats, and the reader's last word on a number token that its fast paths did not take.
// Internal to the codec; the public form is AppendNumberText in json_codec.h.

#include <cstddef>

#include "platform/json/value.h"

namespace bridge::json_number {

// At most this many bytes are written by WriteNumberText.
inline constexpr std::size_t kMaxNumberText = 32;

// Writes the number text of value at w and returns its end: shortest round-trip digits,
// plain decimal for decimal exponents -4 to 14, otherwise the exponent form (1E+15, 1E-05);
// an integral value has no ".0"; NaN and infinities give "null".
char* WriteNumberText(char* w, double value);
char* WriteNumberText(char* w, float value);

// The value of a whole number token (from '-' or a digit to the next break): a double when it
// holds '.', 'e' or 'E', otherwise a 64-bit integer. A token that does not read whole as one,
// an integer outside the 64-bit range and a double beyond the double range give 0 of their
// type; a double too close to 0 gives the zero of its sign.
platform::json::Value ReadNumberToken(const char* first, const char* last);

}  // namespace bridge::json_number

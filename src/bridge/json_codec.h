#pragma once
// The bridge's JSON text codec: every request the bridge sends is written by EncodeJson, and
// every answer and callback text it receives is read by DecodeJson.
//
// The writer is exact and compact: no white space, map pairs in the map's own iteration
// order, only printable ASCII in its output (everything else inside strings is a \u escape of
// its UTF-16 code unit, lower-case hex), numbers in the shortest text that reads back to the
// same value.
//
// The reader is lenient, because the native side's texts are: commas are optional, only the
// first value of a text is read, unknown escapes are dropped, a string may run to the end of
// the text. It still tells a member that is the JSON null apart from a member it cannot read
// (a bare word other than true, false and null, a bad \u escape, a missing ':' or closer,
// nesting deeper than kMaxJsonDepth): the latter fails the object or list it stands in, and
// with it every container around it. A number token (from '-' or a digit to the next white
// space or one of { } [ ] , : ") with '.', 'e' or 'E' is a double, any other a 64-bit
// integer; a token that does not read whole as one (a sign alone, "1e", an integer outside
// the 64-bit range, a double beyond the double range) gives 0 of its type. A double too
// close to 0 for the double range ("-1e-400") reads as the zero of its sign.
//
//   std::string text = bridge::EncodeJson(value);       // or EncodeJson(value, text) to append
//   platform::json::Value v = bridge::DecodeJson(text);  // null when nothing can be read
//   if (auto read = bridge::TryDecodeJson(text)) { ... } // nullopt: failure, not JSON null
//
// Strings are UTF-8. A lone surrogate cannot be UTF-8; the codec carries it in its 3-byte
// generalised form (ED A0..BF xx), so a "\ud800" the reader kept is written back as "\ud800".

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/json/value.h"

namespace bridge {

// Objects and lists nested deeper than this fail to read: the reader recurses, and an
// outside text must not be able to exhaust the stack.
inline constexpr int kMaxJsonDepth = 512;

// Compact JSON text of v. Doubles and floats that are NaN or infinite are written as null:
// JSON has no text for them.
std::string EncodeJson(const platform::json::Value& v);
// Appends the text of v to out.
void EncodeJson(const platform::json::Value& v, std::string& out);
// The same for a map, without wrapping it into a Value first.
std::string EncodeJson(const platform::json::Map& m);
void EncodeJson(const platform::json::Map& m, std::string& out);

// The first value of text; null when the text is empty or white space only, or when its
// first value cannot be read.
platform::json::Value DecodeJson(std::string_view text);
// The first value of text, or nullopt when there is none that can be read (an empty or
// white-space-only text, an unreadable token, a failing object or list).
std::optional<platform::json::Value> TryDecodeJson(std::string_view text);

// Appends the number text the encoder writes for d: shortest round-trip digits, plain
// decimal for decimal exponents -4 to 14, otherwise the exponent form (1E+15, 1E-05); an
// integral value has no ".0". NaN and infinities append "null".
void AppendNumberText(double d, std::string& out);
// The same for a single-precision float: the shortest text that reads back to the same float.
void AppendNumberText(float f, std::string& out);

// The white space the reader skips between tokens: Unicode white space (ASCII tab to
// carriage return, space, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000).
bool IsJsonWhiteSpace(char32_t c);
// text without its leading and trailing white space of that kind.
std::string_view TrimJsonWhiteSpace(std::string_view text);

}  // namespace bridge

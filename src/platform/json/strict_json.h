#pragma once
// Strict JSON text <-> Value.
//
// ParseStrict is the reader for texts that must be JSON and nothing else: launcher records,
// file lists and the SDK's JSON-mapped records. Unlike the bridge's own lenient decoder it
// reports every fault (empty text, trailing characters, bad escapes, invalid UTF-8) as a
// JsonError, so callers can tell a broken text from a JSON null.
//
// WriteIndented and WriteCompact turn any Value back into standard JSON. The indented form
// (two spaces, one member per line) is what records show as text and what traffic log lines
// carry; the compact form is for texts that travel or are stored.
//
//   Value v = ParseStrict(R"({"a": [1, 2.5, "x"]})");   // throws JsonError when not JSON
//   std::string line = WriteIndented(v);

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/json/value.h"

namespace platform::json {

// A text that is not the JSON expected, or a value of the wrong JSON type for a record.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads text as exactly one JSON value (RFC 8259), white space around it allowed.
// Integers that fit 64 signed bits become kInt, larger ones that fit 64 unsigned bits kUInt,
// every other number a double. An object with a repeated key keeps the later value.
// Throws JsonError with a readable message on any fault, including an empty text.
Value ParseStrict(std::string_view text);

// Standard JSON of v, indented by two spaces with one member or element per line and
// "key": value members. Texts keep their UTF-8 (only '"', '\\' and control characters are
// escaped; invalid UTF-8 becomes U+FFFD). Doubles and floats are written in their shortest
// form that reads back to the same number, with ".0" on integral values so they stay
// doubles; NaN and infinities are written as null. Chars are one-character texts, text
// arrays are lists of texts and enumeration values are written as their integer.
std::string WriteIndented(const Value& v);

// The same JSON as WriteIndented without any white space.
std::string WriteCompact(const Value& v);

// Short name of a value's JSON type for error messages ("a text", "an object", ...).
std::string_view DescribeKind(const Value& v);

}  // namespace platform::json

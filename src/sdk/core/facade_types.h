#pragma once
// Types the facades hand to and take from the game.
//
//   Text name = std::nullopt;        // a missing text, sent as JSON null
//   OptMap extra = Map{{"k", 1}};    // a map the caller may leave out

#include <optional>
#include <string>

#include "platform/json/value.h"

namespace sdk::core {

using platform::json::Map;
using platform::json::Value;

// A text the caller may leave out; missing is not the same as empty.
using Text = std::optional<std::string>;
// A map the caller may leave out, or a map argument that a callback may lack.
using OptMap = std::optional<Map>;

// The JSON value of a text that may be missing: null when it is.
inline Value TextValue(const Text& text) { return text ? Value(*text) : Value(); }
// The JSON value of a map that may be missing: null when it is.
inline Value MapValue(const OptMap& map) { return map ? Value(*map) : Value(); }

// True when the text is there and not empty.
inline bool HasText(const Text& text) { return text && !text->empty(); }

}  // namespace sdk::core

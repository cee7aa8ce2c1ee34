#pragma once
// Parameter maps of the facades, with the optional-key forms the operations use. Keys are
// views: a key constant of a facade goes in as it is.
//
//   kEndpoint.Fire(Method::showH5Page, Params::Of("url", url));          // one pair
//   Params p;
//   p.Set("flag", 4).Set("msg", msg).TextIfNotEmpty("subTag", subTag);    // msg: a Text
//   p.TextOr("zoneId", zoneId, "0");                   // "0" for a missing or empty zone
//   kEndpoint.Fire(Method::log, p);
//
// Set writes a value as it is; a Text or OptMap that is missing goes out as JSON null. The
// other forms say when a key is left out or what stands for a missing map. An operation
// that sends no parameters at all calls the endpoint without a Params.

#include <concepts>
#include <string>
#include <string_view>
#include <utility>

#include "sdk/core/facade_types.h"

namespace sdk::core {

class Params {
 public:
  Params() = default;
  // The caller's own map, sent as it is.
  explicit Params(Map map) : map_(std::move(map)) {}

  // A parameter map of one pair: Params::Of("url", url).
  template <typename V>
  static Params Of(std::string_view key, V&& value) {
    Params params;
    params.Set(key, std::forward<V>(value));
    return params;
  }
  // The caller's whole map, or {} when it is missing (the session path's null args).
  static Params Whole(const OptMap& map) { return Params(map ? *map : Map()); }

  Params& Set(std::string_view key, Value value) {
    map_.Set(std::string(key), std::move(value));
    return *this;
  }
  // A text or map the caller may leave out: JSON null when it is missing. (Templates, so
  // that a plain std::string or Map still goes to the Value form without ambiguity.)
  template <std::same_as<Text> T>
  Params& Set(std::string_view key, const T& text) {
    return Set(key, TextValue(text));
  }
  template <std::same_as<OptMap> T>
  Params& Set(std::string_view key, const T& map) {
    return Set(key, MapValue(map));
  }
  // Only when the text is present and not empty.
  Params& TextIfNotEmpty(std::string_view key, const Text& text) {
    if (HasText(text)) map_.Set(std::string(key), *text);
    return *this;
  }
  // The text, or fallback when it is missing or empty.
  Params& TextOr(std::string_view key, const Text& text, std::string_view fallback) {
    map_.Set(std::string(key), HasText(text) ? Value(*text) : Value(fallback));
    return *this;
  }
  // The map, or JSON null when it is missing.
  Params& MapOrNull(std::string_view key, const OptMap& map) { return Set(key, MapValue(map)); }
  // The map, or {} when it is missing.
  Params& MapOrEmpty(std::string_view key, const OptMap& map) {
    return Set(key, map ? Value(*map) : Value(Map()));
  }
  // Only when the map is given.
  Params& MapIfGiven(std::string_view key, const OptMap& map) {
    if (map) map_.Set(std::string(key), *map);
    return *this;
  }

  const Map& map() const { return map_; }

 private:
  Map map_;
};

}  // namespace sdk::core

#pragma once
// Parameter maps of the facades, with the optional-key forms the operations use.
//
//   Params p;
//   p.Set("flag", 4).Set("msg", TextValue(msg)).TextIfNotEmpty("subTag", subTag);
//   Fire(Module::VelmoSDK, NativeMethod::VELMOSDK::log, p.map());
//
// Set writes a value as it is (a missing text or map as JSON null through TextValue and
// MapValue); the other forms say when a key is left out or what stands for a missing map.

#include <string>
#include <utility>

#include "sdk/core/facade_types.h"

namespace sdk::core {

class Params {
 public:
  Params() = default;

  Params& Set(std::string key, Value value) {
    map_.Set(std::move(key), std::move(value));
    return *this;
  }
  // Only when the text is present and not empty.
  Params& TextIfNotEmpty(std::string key, const Text& text) {
    if (HasText(text)) map_.Set(std::move(key), *text);
    return *this;
  }
  // The map, or JSON null when it is missing.
  Params& MapOrNull(std::string key, const OptMap& map) {
    return Set(std::move(key), MapValue(map));
  }
  // The map, or {} when it is missing.
  Params& MapOrEmpty(std::string key, const OptMap& map) {
    return Set(std::move(key), map ? Value(*map) : Value(Map()));
  }
  // Only when the map is given.
  Params& MapIfGiven(std::string key, const OptMap& map) {
    if (map) map_.Set(std::move(key), *map);
    return *this;
  }

  const Map& map() const { return map_; }

 private:
  Map map_;
};

}  // namespace sdk::core

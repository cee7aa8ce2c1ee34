#pragma once
// What a facade reads out of a keyed or session answer map.
//
//   bool b = ResultOf(answer, bridge::conv::ToBool);       // the answer's "result" by rule
//   OptMap info = DecodeResultMap(answer);                // "result" is JSON text of a map
//
// The calls themselves are the Endpoint's (facade_endpoint.h).

#include <string_view>

#include "bridge/global_params.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_types.h"

namespace sdk::core {

// The answer's "result" converted by rule (whatever the answer's code).
template <typename T>
T ResultOf(const Map& answer, Rule<T> rule) {
  return rule(answer.Find(bridge::GlobalParams::ResultKey));
}

// The answer's "result" converted to text and decoded once more as JSON; none when that is
// not a map.
OptMap DecodeResultMap(const Map& answer);

}  // namespace sdk::core

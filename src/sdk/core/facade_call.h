#pragma once
// What a facade reads out of a keyed or session answer map.
//
//   bool b = ResultOf(answer, bridge::conv::ToBool);       // the answer's "result" by rule
//   OptMap info = DecodeResultMap(answer);                // "result" is JSON text of a map
//   OptMap user = DecodeResultMap(answer, ResultNotText::kWholeAnswer);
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

// What DecodeResultMap does with a "result" that is no text (absent, null, a number, a map).
enum class ResultNotText {
  kConverted,    // converted to text first (bridge::conv::ToText: absent and null give "",
                 // a map or list raises bridge::ConversionError)
  kWholeAnswer,  // the whole answer is the result, unchanged, with its "code" and "result"
};

// The answer's "result" text decoded once more as JSON: the map it holds, or none when the
// text holds no JSON object. A "result" that is no text is handled as notText says.
OptMap DecodeResultMap(const Map& answer, ResultNotText notText = ResultNotText::kConverted);

}  // namespace sdk::core

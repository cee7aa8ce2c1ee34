#pragma once
// The native side may answer inside the very call that asks for the answer: an operation with
// a callback must register its record before it calls, so that this answer already finds it.
//
//   ExpectAnswersInsideTheCallReachTheirCallbacks(*host, {
//       {"VelmoShare", "trn_shareLink", 600, R"({"result":1})",
//        [](Heard& h) { VelmoShare::shareLink(..., [&h](auto r) { h.push_back("shared"); }); },
//        "shared"},
//   });
//
// For each row the registry starts empty, the host answers the row's call on the row's key
// while the call is under way (a session row: under the request's own session), and the
// callback must have heard exactly the expected text by the time the host took the call, and
// nothing more after it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/sdk_host.h"

namespace testing_support {

using Heard = std::vector<std::string>;

// The key of a row whose request goes on the session path.
inline constexpr std::int32_t kSession = -1;

struct AnswerInCallRow {
  std::string module;
  std::string method;
  std::int32_t key;       // the callback key; kSession for a session request
  std::string delivered;  // the callback's argument map, as JSON
  std::function<void(Heard&)> call;
  std::string expected;  // what the callback heard
};

void ExpectAnswersInsideTheCallReachTheirCallbacks(host::SdkHost& host,
                                                   const std::vector<AnswerInCallRow>& rows);

}  // namespace testing_support

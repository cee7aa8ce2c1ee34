/*
 * Checks that a callback is already registered when the host answers from within the call. Each
 * row scripts a host function that delivers the answer at once, runs the operation, then compares
 * what was heard during the call with what was heard in total.
 */
#include "support/answer_in_call.h"

#include <gtest/gtest.h>

#include <optional>

#include "bridge/native_agent_manager.h"
#include "support/bridge_test.h"

namespace testing_support {

void ExpectAnswersInsideTheCallReachTheirCallbacks(host::SdkHost& host,
                                                   const std::vector<AnswerInCallRow>& rows) {
  for (const AnswerInCallRow& row : rows) {
    SCOPED_TRACE(row.module + "." + row.method + " on " + std::to_string(row.key));
    // Records left by an earlier row could also hear this row's answer, and their callbacks refer
    // to that row's list, which is gone.
    bridge::NativeAgentManager::Instance().RemoveAllNativeCallbacks();
    host.ClearScripts();
    Heard heard;
    Heard seenAtCall;  // what had been heard when the host took the call
    const auto answer = [&](const host::Envelope& request) {
      if (row.key == kSession) {
        host.ReplyToSession(request, MapOf(row.delivered), host::Delivery::kNow);
      } else {
        host.PostKeyed(row.key, MapOf(row.delivered), host::Delivery::kNow);
      }
      // This copy is taken before the call returns, so a callback that fires late leaves it empty
      // and fails the first comparison.
      seenAtCall = heard;
      return std::optional<std::string>(R"({"code":1})");
    };
    if (row.key == kSession) {
      host.OnSession(row.module, row.method, answer);
    } else {
      host.OnKeyed(row.module, row.method, answer);
    }
    row.call(heard);
    EXPECT_EQ(seenAtCall, Heard{row.expected});
    EXPECT_EQ(heard, Heard{row.expected});
  }
  // The last scripted answer refers to locals of the finished loop, so it must not stay in the
  // host.
  host.ClearScripts();
}

}  // namespace testing_support

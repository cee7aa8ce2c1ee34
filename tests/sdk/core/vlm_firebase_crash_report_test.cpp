/*
 * Runs the static calls of VLMFirebaseCrashReport against the fixture's host and checks what
 * reaches it. A table pairs calls with the module, method and JSON they must send, and a second
 * test checks that empty input to Log and SetUserID sends nothing and reports nothing. The last
 * test looks at the stack frame as a plain value, without sending it.
 */
#include "sdk/core/vlm_firebase_crash_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using sdk::core::Text;
using sdk::core::VLMFirebaseCrashReport;
using sdk::core::VLMFIRStackFrame;
using testing_support::BridgeTest;

VLMFIRStackFrame Frame(Text className, Text methodName, Text fileName, std::int32_t line) {
  VLMFIRStackFrame frame;
  frame.SetClassName(std::move(className));
  frame.SetMethodName(std::move(methodName));
  frame.SetFileName(std::move(fileName));
  frame.SetLineNumber(line);
  return frame;
}

class VLMFirebaseCrashReportTest : public BridgeTest {};

TEST_F(VLMFirebaseCrashReportTest, EveryOperationSendsItsEnvelope) {
  const char* kModule = "VLMFirebaseCrash";
  // Each row holds a label, the call to make, then the module, method and JSON expected from it. A
  // missing value must still appear as null rather than lose its key.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"setCustomValue", [] { VLMFirebaseCrashReport::setCustomValue("stage", "3-2"); },
           kModule, "trn_setFirebaseCustomValue", R"({"key":"stage","value":"3-2"})"},
          {"setCustomValue missing value",
           [] { VLMFirebaseCrashReport::setCustomValue("stage", std::nullopt); }, kModule,
           "trn_setFirebaseCustomValue", R"({"key":"stage","value":null})"},
          {"recordException without frames",
           [] { VLMFirebaseCrashReport::recordException("E", "why", {}); }, kModule,
           "trn_recordFirebaseException", R"({"name":"E","reason":"why","stackTrace":[]})"},
          {"recordException frames in order",
           [] {
             // Inside a frame, missing and empty text both come out as "", while a missing reason
             // stays null. The last two frames swap the two cases, so each text field is tried
             // both ways. Line -1 must pass through unchanged.
             VLMFirebaseCrashReport::recordException(
                 "NullReference", std::nullopt,
                 {Frame("Battle", "Tick", "battle.cs", 42),
                  Frame(std::nullopt, "", std::nullopt, 7), Frame("", std::nullopt, "", -1)});
           },
           kModule, "trn_recordFirebaseException",
           R"({"name":"NullReference","reason":null,"stackTrace":[
                {"className":"Battle","methodName":"Tick","fileName":"battle.cs","lineNumber":42},
                {"className":"","methodName":"","fileName":"","lineNumber":7},
                {"className":"","methodName":"","fileName":"","lineNumber":-1}]})"},
          {"Log", [] { VLMFirebaseCrashReport::Log("boot done"); }, kModule, "trn_log",
           R"({"msg":"boot done"})"},
          {"SetUserID", [] { VLMFirebaseCrashReport::SetUserID("u-9"); }, kModule, "trn_setUserID",
           R"({"userID":"u-9"})"},
      });
}

// Unlike setCustomValue, which sends null for a missing value, these two calls must stop before
// the host.
TEST_F(VLMFirebaseCrashReportTest, EmptyLogLinesAndUserIdsAreDroppedSilently) {
  const std::vector<std::function<void()>> calls = {
      [] { VLMFirebaseCrashReport::Log(""); },
      [] { VLMFirebaseCrashReport::Log(std::nullopt); },
      [] { VLMFirebaseCrashReport::SetUserID(""); },
      [] { VLMFirebaseCrashReport::SetUserID(std::nullopt); },
  };
  for (const auto& call : calls) call();
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(Warnings().empty());
}

TEST_F(VLMFirebaseCrashReportTest, StackFrameStartsEmptyAndKeepsWhatItIsGiven) {
  VLMFIRStackFrame frame;
  // Unset text reads back as nullopt, not "", although both look the same once sent.
  EXPECT_EQ(frame.ClassName(), std::nullopt);
  EXPECT_EQ(frame.MethodName(), std::nullopt);
  EXPECT_EQ(frame.FileName(), std::nullopt);
  EXPECT_EQ(frame.LineNumber(), 0);
  // Each setter writes its own field only.
  frame.SetFileName("a.cs");
  EXPECT_EQ(frame.FileName(), "a.cs");
  EXPECT_EQ(frame.ClassName(), std::nullopt);
  EXPECT_EQ(frame.MethodName(), std::nullopt);
}

}  // namespace

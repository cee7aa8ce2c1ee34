/*
 * Follows a keyed call from NativeAgentManager through the JSON envelope to a scripted host and
 * back as a map, together with the log lines written on the way. The fixture supplies the host
 * that records and answers calls, the log and the player. Answers are scripted before the call,
 * and the recorded envelopes and lines are inspected after it. The map pool is shared by the whole
 * process, so its tests also check that requests put back what they take.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "bridge/bridge_error.h"
#include "bridge/hashtable_pool.h"
#include "bridge/json_codec.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "platform/java/java_object.h"
#include "support/bridge_test.h"

namespace {

using bridge::NativeAgentManager;
using bridge::SDKLog;
using platform::json::Map;
using platform::json::Value;
using testing_support::BridgeTest;
using testing_support::MapOf;

// Adds nothing to the base; it only gives these tests a suite name of their own.
class KeyedCallTest : public BridgeTest {};

// Leaving out the parameters and passing an empty map are different requests: the first has no
// "method_params" key, the second has one holding {}.
TEST_F(KeyedCallTest, EnvelopeCarriesParamsOnlyWhenGiven) {
  NativeAgentManager::CallNative("VelmoTool", "trn_carrier");
  Map empty;
  NativeAgentManager::CallNative("VelmoTool", "trn_carrier", empty);
  Map params{{"a", 1}, {"b", "x"}};
  NativeAgentManager::CallNative("VelmoTool", "trn_carrier", params);

  auto calls = Keyed();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].map, MapOf(R"({"method_class":"VelmoTool","method_name":"trn_carrier"})"));
  // The envelope has to be compact, without the indentation used for log lines.
  EXPECT_EQ(calls[0].text.find_first_of(" \n\t"), std::string::npos);
  EXPECT_EQ(calls[1].map, MapOf(R"({"method_class":"VelmoTool","method_name":"trn_carrier",
                                    "method_params":{}})"));
  EXPECT_EQ(calls[2].map, MapOf(R"({"method_class":"VelmoTool","method_name":"trn_carrier",
                                    "method_params":{"a":1,"b":"x"}})"));
  // The caller's map is neither cleared nor pooled.
  EXPECT_EQ(params.size(), 2u);
}

TEST_F(KeyedCallTest, AnswerCodeDecidesTheErrorLine) {
  struct Case {
    const char* answer;
    bool errorLine;
  };
  // The code is converted to an integer before it is compared with 1, so "1", true and 1.4 count
  // as success. A missing or null code counts as an error, and so does 0.5.
  const Case cases[] = {
      {R"({"code":1,"result":"r"})", false},
      {R"({"code":"1"})", false},
      {R"({"code":true})", false},
      {R"({"code":1.4})", false},
      {R"({})", true},
      {R"({"code":2,"result":"r"})", true},
      {R"({"code":null})", true},
      {R"({"code":0.5})", true},
  };
  for (const Case& c : cases) {
    // Emptied for each row, so the error count below belongs to one call.
    log->Clear();
    host->ScriptKeyed("VelmoSDK", "trn_getAppInfo", std::string(c.answer));
    Map answer = NativeAgentManager::CallNative("VelmoSDK", "trn_getAppInfo");
    // An error code only adds a log line; the caller still receives the complete answer.
    EXPECT_EQ(Value(answer), bridge::DecodeJson(c.answer)) << c.answer;
    EXPECT_EQ(Errors().size(), c.errorLine ? 1u : 0u) << c.answer;
  }
}

TEST_F(KeyedCallTest, UnusableAnswersRaiseToTheCaller) {
  // No answer at all, text that is not JSON, and JSON that is not an object: none of them can
  // become the map that the call returns.
  const std::optional<std::string> answers[] = {std::nullopt, "", "not json", "[1,2]", "\"text\""};
  for (const auto& answer : answers) {
    host->ScriptKeyed("VelmoSDK", "trn_getAppInfo", answer);
    EXPECT_THROW(NativeAgentManager::CallNative("VelmoSDK", "trn_getAppInfo"), bridge::BridgeError)
        << answer.value_or("<null>");
  }
  // These are objects, but their code can't become a 32-bit integer: 3000000000 is above
  // 2147483647, and the others are no numbers at all.
  for (const char* answer : {R"({"code":"x"})", R"({"code":3000000000})", R"({"code":{}})"}) {
    host->ScriptKeyed("VelmoSDK", "trn_getAppInfo", std::string(answer));
    EXPECT_THROW(NativeAgentManager::CallNative("VelmoSDK", "trn_getAppInfo"),
                 bridge::ConversionError)
        << answer;
  }
  // A raised error takes the place of the error line, so the failure is not reported twice.
  EXPECT_TRUE(Errors().empty());
}

TEST_F(KeyedCallTest, JavaExceptionsReachTheCallerAsBridgeErrors) {
  const testing_support::JavaFailureRow rows[] = {
      testing_support::ClassNotRegistered(),
      {"method throws",
       [this] {
         // The handler throws while it answers the call, as a Java method that fails would, and
         // the message must arrive with its text intact.
         host->OnKeyed("VelmoSDK", "trn_getAppInfo",
                       [](const host::Envelope&) -> std::optional<std::string> {
                         throw platform::java::JavaException(
                             "java.lang.IllegalStateException: SDK not ready");
                       });
       },
       "java.lang.IllegalStateException: SDK not ready"},
  };
  ExpectJavaFailures(rows, [] { NativeAgentManager::CallNative("VelmoSDK", "trn_getAppInfo"); });
}

TEST_F(KeyedCallTest, TrafficLinesFollowTheLogSwitch) {
  host->ScriptKeyed("VelmoSDK", "trn_getAppInfo", R"({"code":3,"result":"r"})");
  Map params{{"k", "v"}};
  NativeAgentManager::CallNative("VelmoSDK", "trn_getAppInfo", params);

  auto lines = log->Lines();
  // Code 3 is not 1, so the error line appears between the request and the response.
  ASSERT_EQ(lines.size(), 3u);
  // Searching backwards from position 0 can only match at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(lines[0].text.rfind("call native: {\n", 0), 0u) << lines[0].text;
  EXPECT_NE(lines[0].text.find("\"method_params\""), std::string::npos);
  EXPECT_EQ(lines[1].level, platform::engine::LogLevel::kError);
  EXPECT_EQ(lines[1].text.rfind("Tarn call Native Bridge Method error. 错误参数: {\n", 0), 0u);
  EXPECT_NE(lines[1].text.find(". Code: 3"), std::string::npos);
  EXPECT_EQ(lines[2].text.rfind("native response: {\n", 0), 0u);
  EXPECT_NE(lines[2].text.find("\"result\": \"r\""), std::string::npos);

  log->Clear();
  SDKLog::SetLogEnabled(false);
  NativeAgentManager::CallNative("VelmoSDK", "trn_getAppInfo", params);
  // The switch silences the error line as well, not just the request and response.
  EXPECT_TRUE(log->Lines().empty());
}

TEST_F(KeyedCallTest, SecretsAreMaskedInLogsButSentUnchanged) {
  host->ScriptKeyed("VelmoAccount", "trn_checkSafePassword",
                    R"({"code":0,"result":{"user":{"authId":"tok-123"}}})");
  // One secret sits at the top level, one inside a map in a list, and a third in the answer, so
  // masking has to descend into both kinds of container and cover both directions.
  Map params{{"password", "s3cret"},
             {"nested", Map{{"list", platform::json::List{Map{{"authId", "a-9"}}}}}}};
  NativeAgentManager::CallNative("VelmoAccount", "trn_checkSafePassword", params);

  auto sent = OnlyParams("VelmoAccount", "trn_checkSafePassword");
  ASSERT_TRUE(sent);
  // Masking must work on a copy or on the log text, never on what is sent.
  EXPECT_EQ(sent->AsMap().Find("password")->AsText(), "s3cret");
  for (const auto& line : log->Lines()) {
    EXPECT_EQ(line.text.find("s3cret"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("a-9"), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find("tok-123"), std::string::npos) << line.text;
  }
  // Shows that the searches above ran over real lines. Code 0 adds the error line, so that one is
  // covered by the masking check too.
  EXPECT_EQ(log->Lines().size(), 3u);
  EXPECT_TRUE(log->Contains("\"password\": \"******\""));
}

TEST_F(KeyedCallTest, FormatJsonIfNeededIndentsOrGivesEmpty) {
  EXPECT_EQ(SDKLog::FormatJsonIfNeeded(std::string_view(R"({"a":[1,2]})")),
            "{\n  \"a\": [\n    1,\n    2\n  ]\n}");
  EXPECT_EQ(SDKLog::FormatJsonIfNeeded(Value(Map{{"a", nullptr}})), "{\n  \"a\": null\n}");
  log->Clear();
  // A text that can't be parsed gives an empty string instead of raising.
  EXPECT_EQ(SDKLog::FormatJsonIfNeeded(std::string_view("not json")), "");
  EXPECT_EQ(log->Lines().size(), 1u);  // the parse error, through Log
  // The traffic line shows such a text as it came rather than its prefix alone.
  SDKLog::PrintCallNativeParam(std::string_view("not json"));
  EXPECT_EQ(log->Lines().back().text, "call native: not json");
}

TEST_F(KeyedCallTest, BridgeObjectIsMadeAtTheFirstCallAndKept) {
  EXPECT_FALSE(NativeAgentManager::HasInstance());
  // A finished envelope text goes straight to the bridge: no agent, no scene object.
  NativeAgentManager::CallNative(std::string_view(R"({"method_class":"M","method_name":"trn_x"})"));
  EXPECT_FALSE(NativeAgentManager::HasInstance());
  EXPECT_EQ(player->Find("NativeCallbackManager"), nullptr);
  // A call by class and method name is what creates the scene object; the ready-made text before
  // it did not.
  NativeAgentManager::CallNative("M", "trn_y");
  EXPECT_NE(player->Find("NativeCallbackManager"), nullptr);
  auto calls = Keyed();
  ASSERT_EQ(calls.size(), 2u);
  // Both ways of calling reach the same bridge object, although the first call was made before the
  // scene object existed.
  EXPECT_EQ(calls[0].instance, 1);
  EXPECT_EQ(calls[1].instance, 1);
  EXPECT_EQ(host->InstanceCount(), 1);
}

TEST_F(KeyedCallTest, PooledMapsComeBackEmpty) {
  auto& pool = bridge::HashtablePool::Instance();
  Map m = pool.Get();
  m.Set("x", 1);
  pool.Release(std::move(m));
  // Assigning to a moved-from map is allowed; m then stays out of the pool for the rest of the
  // test, so it does not disturb the count below.
  m = pool.Get();
  EXPECT_TRUE(m.empty());

  // A request takes the pooled map and gives the same one back, its storage kept.
  Map pooled = pool.Get();
  pooled.Set("method_class", "M");
  pooled.Set("method_name", "trn_x");
  // The address of the first slot identifies the map's buffer, even after the map has been
  // emptied. Taken before the move, it can be compared with the map that comes back later.
  const auto* storage = std::to_address(pooled.begin());
  pool.Release(std::move(pooled));
  const Map* const requests[] = {nullptr, &m};
  for (const Map* params : requests) {
    NativeAgentManager::CallNative("M", "trn_y", params);
    // A request that kept the map would leave 0 here, and one that released a second map would
    // leave 2.
    EXPECT_EQ(pool.PooledCount(), 1u);
    Map reused = pool.Get();
    EXPECT_TRUE(reused.empty());
    EXPECT_EQ(std::to_address(reused.begin()), storage);
    // Given back so that the next round starts with the same single map in the pool.
    pool.Release(std::move(reused));
  }
}

TEST_F(KeyedCallTest, PoolStaysConsistentAcrossThreads) {
  auto& pool = bridge::HashtablePool::Instance();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&pool, t] {
      for (int i = 0; i < 500; ++i) {
        Map m = pool.Get();
        EXPECT_TRUE(m.empty());
        // Leaves an entry behind on purpose: if Release or Get did not clear the map, the
        // emptiness check in some thread would fail.
        m.Set("t", t);
        pool.Release(std::move(m));
      }
    });
  }
  // The counts are only meaningful once all threads have finished.
  for (auto& th : threads) th.join();
  // A thread holds one map at a time, so four threads never need more than four, however many
  // rounds they run. The final release leaves at least one in the pool.
  EXPECT_LE(pool.PooledCount(), 4u);
  EXPECT_GE(pool.PooledCount(), 1u);
}

}  // namespace

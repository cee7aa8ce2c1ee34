/*
 * Exercises the registry that keeps a list of callback records under each integer key. Callbacks
 * enter either as keyed posts from the host or as raw message text sent to the
 * NativeCallbackManager object, and both end in running the records of one key. The records write
 * to vectors or counters, from which the tests read order and number of runs. A post with
 * Delivery::kNow has run its records when it returns, while kNextFrame needs Frames(1) before
 * anything can be checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/conversions.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "support/bridge_test.h"

namespace {

using bridge::CallMethodInfo;
using bridge::CallMethodInfoA;
using bridge::HashParamsParse;
using bridge::NativeAgentManager;
using host::Delivery;
using platform::json::Map;
using testing_support::BridgeTest;

class CallbackRegistryTest : public BridgeTest {
 protected:
  NativeAgentManager& Agent() { return NativeAgentManager::Instance(); }

  // The name is captured by value because the record outlives this call. The callback also holds
  // the fixture pointer, so it may run only while the test object exists.
  std::shared_ptr<CallMethodInfoA> Record(std::string name, bool once) {
    auto record = std::make_shared<CallMethodInfoA>([this, name] { ran.push_back(name); });
    record->OnceCall = once;
    return record;
  }

  // Takes the text as it is, which lets a test send malformed messages that PostKeyed could not
  // express.
  void Deliver(const std::string& text) {
    player->SendMessageNow("NativeCallbackManager", "NativeCallback", text);
  }

  // Names in the order their records ran, across all keys.
  std::vector<std::string> ran;
};

TEST_F(CallbackRegistryTest, OneShotRecordsRunOnceInOrder) {
  Agent().AddNativeCallback(101, Record("a", true));
  Agent().AddNativeCallback(101, Record("b", true));
  host->PostKeyed(101, std::nullopt, Delivery::kNow);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Agent().CallbackCount(101), 0u);
  EXPECT_TRUE(Agent().HasCallbackList(101));  // the list stays, empty, until the key is removed
  // The emptied list is still found, but it has nothing left to run, so the size stays at 2.
  host->PostKeyed(101, std::nullopt, Delivery::kNow);
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(CallbackRegistryTest, ListenersStayAndOneShotsGo) {
  Agent().AddNativeCallback(700, Record("listener", false));
  Agent().AddNativeCallback(700, Record("once", true));
  // Both records wait for the frame. The first post runs listener and once, the second finds only
  // listener, which gives three entries in all.
  host->PostKeyed(700, std::nullopt, Delivery::kNextFrame);
  EXPECT_TRUE(ran.empty());
  Frames(1);
  host->PostKeyed(700, std::nullopt, Delivery::kNextFrame);
  Frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"listener", "once", "listener"}));
}

TEST_F(CallbackRegistryTest, RegistrationStyles) {
  int added = 0;
  auto bump = [&added] { ++added; };
  // Registering appends and does not look for duplicates, so the same callback added twice runs
  // twice for one post.
  NativeAgentManager::RegisterCallback(300, bump);
  NativeAgentManager::RegisterCallback(300, bump);
  host->PostKeyed(300, std::nullopt, Delivery::kNow);
  EXPECT_EQ(added, 2);

  int replaced = 0;
  for (int i = 0; i < 2; ++i) {
    // Removing before adding is what keeps a single record under the key. On the first pass the
    // key does not exist yet, and removal must accept that.
    Agent().RemoveNativeCallback(301);
    Agent().AddNativeCallback(301, std::make_shared<CallMethodInfoA>([&replaced] { ++replaced; }));
  }
  host->PostKeyed(301, std::nullopt, Delivery::kNow);
  EXPECT_EQ(replaced, 1);

  NativeAgentManager::RemoveCallback(300);
  EXPECT_FALSE(Agent().HasCallbackList(300));
  Agent().RemoveAllNativeCallbacks();
  EXPECT_FALSE(Agent().HasCallbackList(301));
}

TEST_F(CallbackRegistryTest, MessageFormsReachTheirKeyOrFail) {
  std::vector<std::string> seen;
  // Keeps a missing parameter map, shown as null, apart from an empty one, shown as 0.
  HashParamsParse<std::string> describe = [](const Map* m, std::string& out) {
    out = m == nullptr ? "null" : std::to_string(m->size());
  };
  // Key 0 is registered too because a message without method_name is delivered there.
  for (int key : {0, 101}) {
    NativeAgentManager::RegisterCallback<std::string>(key, describe, [&seen, key](std::string s) {
      seen.push_back(std::to_string(key) + ":" + s);
    });
  }
  struct Case {
    const char* text;
    const char* expect;  // what the records saw, or "" when nothing ran
    bool error;
  };
  // The key may be an integer, a whole-number double or numeric text with spaces around it. An
  // unregistered key and an empty message pass quietly, whereas a key that is not a number,
  // parameters that are not a map, or a message that is not a JSON object log one error and run
  // nothing.
  const Case cases[] = {
      {R"({"method_name":"101"})", "101:null", false},
      {R"({"method_name":101,"method_params":null})", "101:null", false},
      {R"({"method_name":101.0,"method_params":{"a":1}})", "101:1", false},
      {R"({"method_name":" 101 ","method_params":{"a":1,"b":2}})", "101:2", false},
      {R"({"method_params":{}})", "0:0", false},
      {R"({"method_name":102})", "", false},
      {R"({"method_name":"abc"})", "", true},
      {R"({"method_name":101,"method_params":[1]})", "", true},
      {R"({"method_name":101,"method_params":"x"})", "", true},
      {R"([101])", "", true},
      {"not json", "", true},
      {"", "", false},
  };
  for (const Case& c : cases) {
    seen.clear();
    // Errors are counted per case, so those of the previous case must go first.
    log->Clear();
    Deliver(c.text);
    EXPECT_EQ(seen.empty() ? std::string() : seen.at(0), c.expect) << c.text;
    EXPECT_EQ(Errors().size(), c.error ? 1u : 0u) << c.text;
  }
}

TEST_F(CallbackRegistryTest, FailureEndsTheDispatchAndKeepsTheRecord) {
  bool fail = true;
  // Throws before the handler is called, so the record counts as not run.
  HashParamsParse<int> parse = [&fail](const Map* m, int& v) {
    if (fail) throw bridge::ConversionError("bad value");
    v = bridge::conv::ToInt32(m->Find("v"));
  };
  auto a = std::make_shared<CallMethodInfo<int>>(
      parse, [this](int v) { ran.push_back("a" + std::to_string(v)); });
  a->OnceCall = true;
  Agent().AddNativeCallback(500, a);
  Agent().AddNativeCallback(500, Record("b", false));

  // The failure in the first record also keeps b from running. Even the one-shot record stays, so
  // the count is still 2.
  host->PostKeyed(500, Map{{"v", 1}}, Delivery::kNow);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(Agent().CallbackCount(500), 2u);
  ASSERT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Errors()[0], "bad value");

  fail = false;
  // Now the first record parses 2, runs as a2 and is dropped as a one-shot; the listener b follows
  // and is the one record left.
  host->PostKeyed(500, Map{{"v", 2}}, Delivery::kNow);
  EXPECT_EQ(ran, (std::vector<std::string>{"a2", "b"}));
  EXPECT_EQ(Agent().CallbackCount(500), 1u);
}

TEST_F(CallbackRegistryTest, ReplacingItsOwnKeyTakesEffectFromTheNextCallback) {
  // The callback goes on using its captured pointer after removing its own record, so the dispatch
  // must keep that record alive until the call returns.
  Agent().AddNativeCallback(800, std::make_shared<CallMethodInfoA>([this] {
                              ran.push_back("first");
                              Agent().RemoveNativeCallback(800);
                              Agent().AddNativeCallback(800, Record("replacement", false));
                            }));
  Agent().AddNativeCallback(800, Record("second", false));
  host->PostKeyed(800, std::nullopt, Delivery::kNow);
  // The second record still runs although its key was removed meanwhile, and the replacement does
  // not: a dispatch works through the records it started with.
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  ran.clear();
  host->PostKeyed(800, std::nullopt, Delivery::kNow);
  EXPECT_EQ(ran, (std::vector<std::string>{"replacement"}));
}

TEST_F(CallbackRegistryTest, AOneShotThatRepeatsItsQueryRunsOncePerCallback) {
  // A query callback that asks again registers a fresh one-shot record under its own key.
  std::function<void()> query = [&] {
    // The record calls query again through a reference, so query must be a named std::function
    // declared before its own body uses it.
    auto record = std::make_shared<CallMethodInfoA>([&] {
      ran.push_back("answer");
      query();
    });
    record->OnceCall = true;
    Agent().AddNativeCallback(1906, record);
  };
  query();
  // Each post runs one record, which adds its successor. If a dispatch also picked up records
  // added while it ran, the first post would never end.
  for (int i = 0; i < 3; ++i) host->PostKeyed(1906, std::nullopt, Delivery::kNow);
  EXPECT_EQ(ran.size(), 3u);
  // The used record is gone and its fresh successor waits.
  EXPECT_EQ(Agent().CallbackCount(1906), 1u);
}

TEST_F(CallbackRegistryTest, TypedRecordsStartFromDefaults) {
  struct Pair {
    std::string code;
    std::string message;
  };
  std::vector<std::string> got;
  HashParamsParse<bool, int, Pair, double> parse = [](const Map* m, bool& ok, int& n, Pair& p,
                                                      double& d) {
    // These checks run on both posts, so the second one also proves that no value is carried over
    // from the first.
    EXPECT_FALSE(ok);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(p.code.empty());
    EXPECT_EQ(d, 0.0);
    // Returning early leaves the defaults in place, and the handler still runs with them, giving
    // 0/0/ for the post without parameters.
    if (m == nullptr) return;
    ok = bridge::conv::ToBool(m->Find("ok"));
    n = bridge::conv::ToInt32(m->Find("n"));
    p.code = bridge::conv::ToText(m->Find("code"));
  };
  auto record = std::make_shared<CallMethodInfo<bool, int, Pair, double>>(
      parse, [&got](bool ok, int n, Pair p, double) {
        got.push_back(std::to_string(ok) + "/" + std::to_string(n) + "/" + p.code);
      });
  Agent().AddNativeCallback(1103, record);
  // The values go through the lenient conversions: the text 42 becomes the number 42 and the
  // number 7 becomes the text 7. The key for the double is not read, so it stays 0.
  host->PostKeyed(1103, Map{{"ok", true}, {"n", "42"}, {"code", 7}}, Delivery::kNow);
  host->PostKeyed(1103, std::nullopt, Delivery::kNow);
  EXPECT_EQ(got, (std::vector<std::string>{"1/42/7", "0/0/"}));
}

TEST_F(CallbackRegistryTest, LogSwitchSilencesTheCallbackLineOnly) {
  Agent().AddNativeCallback(101, Record("a", false));
  Deliver(R"({"method_name":101})");
  EXPECT_TRUE(log->Contains("native callback: {"));
  log->Clear();
  // The switch affects logging alone: the second message leaves no line, yet its record runs and
  // brings the count to 2.
  bridge::SDKLog::SetLogEnabled(false);
  Deliver(R"({"method_name":101})");
  EXPECT_TRUE(log->Lines().empty());
  EXPECT_EQ(ran.size(), 2u);
}

TEST_F(CallbackRegistryTest, RegistrationsSurviveASceneLoad) {
  Agent().AddNativeCallback(101, Record("a", false));
  // An ordinary object serves as the control. Its disappearance shows that the load really cleared
  // the scene, so the survival of NativeCallbackManager means something.
  player->CreateObject("Scenery");
  player->LoadScene();
  EXPECT_EQ(player->Find("Scenery"), nullptr);
  ASSERT_NE(player->Find("NativeCallbackManager"), nullptr);
  host->PostKeyed(101, std::nullopt, Delivery::kNextFrame);
  Frames(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"a"}));
}

}  // namespace

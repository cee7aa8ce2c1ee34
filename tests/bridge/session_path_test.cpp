/*
 * Follows requests of the session path out to the host and the host's callbacks back to the stored
 * actions. A request takes the next session number and stores its action under it, and a callback
 * finds the action by that number. The type in the callback, not the one in the request, decides
 * whether the action stays afterwards. Numbers start at 0 in each test, so the tests name sessions
 * by literals, and an extra request placed early in a test shifts the ones after it.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "bridge/tarn_agent.h"
#include "platform/java/java_object.h"
#include "platform/process/process_state.h"
#include "support/bridge_test.h"

namespace {

using bridge::HashtableRPCExtension;
using bridge::RegisterType;
using bridge::TarnAgent;
using host::Delivery;
using platform::json::Map;
using platform::json::Value;
using testing_support::BridgeTest;
using testing_support::MapOf;

class SessionPathTest : public BridgeTest {
 protected:
  TarnAgent& Agent() { return TarnAgent::Instance(); }

  // Sends one request whose action records what it was given.
  Map Request(RegisterType type = RegisterType::AsyncCallback) {
    // A callback without "args" hands the action a null pointer. It is recorded as a null Value,
    // so the tests can tell it from an empty map.
    return Agent().Tarn2SDK(
        "VelmoAd", "trn_show", nullptr,
        [this](const Map* args) { got.push_back(args ? Value(*args) : Value()); }, type);
  }

  // The scene object "SDK2TarnManager" is there and is the agent's receiver.
  void SDK2TarnManagerIsTheAgents() {
    const auto* object = player->Find("SDK2TarnManager");
    ASSERT_NE(object, nullptr);
    ASSERT_NE(Agent().GetCallbackManager(), nullptr);
    // Comparing addresses shows that the agent's receiver is the very object found by name, not a
    // second one with the same name.
    EXPECT_EQ(&Agent().GetCallbackManager()->gameObject(), object);
    EXPECT_TRUE(object->KeptAcrossLoads());
  }

  std::vector<Value> got;
};

TEST_F(SessionPathTest, FirstRequestIsSessionZero) {
  Map args{{"adUnitID", "u1"}};
  Map answer = Agent().Tarn2SDK("VelmoAd", "trn_show", &args, nullptr, RegisterType::AsyncCallback);
  auto calls = Sessions();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].map, MapOf(R"({"methodName":"trn_show","className":"VelmoAd",
                                    "args":{"adUnitID":"u1"},"registerType":0,"session":0})"));
  // The session goes out as the number 0 but comes back in the answer as the text "0".
  // GetSessionId reads both forms, and gives -1 when the member is absent or is no number.
  EXPECT_EQ(answer, MapOf(R"({"code":1,"session":"0"})"));
  EXPECT_EQ(HashtableRPCExtension::GetSessionId(calls[0].map), 0);
  EXPECT_EQ(HashtableRPCExtension::GetSessionId(answer), 0);
  EXPECT_EQ(HashtableRPCExtension::GetSessionId(Map{}), -1);
  EXPECT_EQ(HashtableRPCExtension::GetSessionId(Map{{"session", "x1"}}), -1);
}

TEST_F(SessionPathTest, EmptyNamesSendNothingAndTakeNoNumber) {
  EXPECT_TRUE(Agent().Tarn2SDK("", "trn_show", nullptr, nullptr, RegisterType::Listener).empty());
  EXPECT_TRUE(Agent().Tarn2SDK("VelmoAd", "", nullptr, nullptr, RegisterType::Listener).empty());
  EXPECT_TRUE(Sessions().empty());
  // The two refused requests above used up no number, so this first one that is sent gets 0. Its
  // null args go out as an empty map.
  Agent().Tarn2SDK("VelmoAd", "trn_show", nullptr, nullptr, static_cast<RegisterType>(5));
  auto calls = Sessions();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].map.Find("session")->AsInt(), 0);
  EXPECT_EQ(calls[0].map.Find("args")->AsMap().size(), 0u);
  EXPECT_EQ(calls[0].map.Find("registerType")->AsInt(), 1);  // any other type goes as 1
}

TEST_F(SessionPathTest, SessionPathUsesItsOwnBridgeObject) {
  bridge::NativeAgentManager::CallNative("VelmoSDK", "trn_log");
  Request();
  // Bridge objects are numbered in order of creation: the keyed call comes first and gets 1, the
  // session request gets 2. Swapping the two calls would swap the numbers.
  EXPECT_EQ(host->InstanceCount(), 2);
  EXPECT_EQ(Keyed().at(0).instance, 1);
  EXPECT_EQ(Sessions().at(0).instance, 2);
  EXPECT_TRUE(log->Contains("TarnAgent constructed"));
  EXPECT_TRUE(log->Contains("Demo SDK2Tarn init"));
  EXPECT_NE(player->Find("SDK2TarnManager"), nullptr);
}

TEST_F(SessionPathTest, CallbackRegisterTypeDecidesWhetherTheActionStays) {
  struct Case {
    Value type;
    bool stays;
  };
  const Case cases[] = {{"Listener", true},       {1, true},  {"1", true},  {7, true},
                        {"AsyncCallback", false}, {0, false}, {"0", false}, {" Listener ", true}};
  // Mirrors the number the agent gives out: one request per row makes row and session the same.
  // The fifth row, "AsyncCallback", therefore answers session 4 and must leave it unregistered.
  std::int64_t session = 0;
  for (const Case& c : cases) {
    got.clear();
    // Each request is made as a Listener, so a removed action can only come from the type in the
    // callback.
    Request(RegisterType::Listener);
    host->PostSession(session, c.type, Map{{"ok", true}}, Delivery::kNow);
    EXPECT_EQ(got.size(), 1u);
    EXPECT_EQ(Agent().IsRegistered(session), c.stays) << session;
    ++session;
  }
}

TEST_F(SessionPathTest, BadSessionOrTypeIsLoggedAndDropped) {
  Request();
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {R"({"session":"abc","registerType":0})", "Invoke cb error: invalid session"},
      {R"({"registerType":0})", "Invoke cb error: invalid session"},
      {R"({"session":null,"registerType":0})", "Invoke cb error: invalid session"},
      {R"({"session":"","registerType":0})", "Invoke cb error: invalid session"},
      {R"({"session":0,"registerType":"listener"})", "Invoke cb error: invalid registerType"},
      {R"({"session":0})", "Invoke cb error: invalid registerType"},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that the comparison below sees this row's error alone.
    log->Clear();
    host->PostSessionRaw(c.text, Delivery::kNow);
    EXPECT_EQ(Errors(), (std::vector<std::string>{c.error})) << c.text;
  }
  EXPECT_TRUE(got.empty());
  // The last two rows name the live session 0 with a bad type; a dropped callback must not use up
  // its action.
  EXPECT_TRUE(Agent().IsRegistered(0));
}

TEST_F(SessionPathTest, ListenerAnswersTwiceAndAsyncOnce) {
  Request(RegisterType::Listener);  // session 0
  Request();                        // session 1
  host->PostSessionRaw(R"({"session":"0","registerType":"Listener","args":{"n":1}})",
                       Delivery::kNow);
  host->PostSessionRaw(R"({"session":0,"registerType":1})", Delivery::kNextFrame);
  host->PostSessionRaw(R"({"session":1.0,"registerType":0})", Delivery::kNextFrame);
  // By now the callback before this one has removed the action of session 1, so this one finds
  // nothing and is ignored without an error. The three entries in got come from session 0 twice
  // and session 1 once.
  host->PostSessionRaw(R"({"session":1,"registerType":0})", Delivery::kNextFrame);
  Frames(1);
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], Value(MapOf(R"({"n":1})")));
  EXPECT_TRUE(got[1].IsNull());  // no "args"
  EXPECT_TRUE(got[2].IsNull());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SessionPathTest, FailedCodeIsAlwaysLogged) {
  bridge::SDKLog::SetLogEnabled(false);
  host->ScriptSession("VelmoAd", "trn_show", R"({"code":0,"result":"x"})");
  Map answer = Request();
  EXPECT_EQ(answer, MapOf(R"({"code":0,"result":"x","session":"0"})"));
  auto errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  // The line quotes the request exactly as it was sent, so it is built from the recorded text.
  EXPECT_EQ(errors[0], "错误参数 " + Sessions().at(0).text +
                           ",\n tarn call Native Bridge Method error , error code is 0");
  EXPECT_EQ(Infos().size(), 0u);
}

TEST_F(SessionPathTest, AnswerSessionIsAlwaysTheRequestNumber) {
  // The host answers with a number of its own, which the agent replaces with the request's.
  host->ScriptSession("VelmoAd", "trn_show", R"({"code":1,"session":"999"})");
  EXPECT_EQ(Request().Find("session")->AsText(), "0");
}

// A new player brings a new agent, but the native side may still answer a session of the old
// one: numbers go on where they were, and only the test reset starts them again at 0.
TEST_F(SessionPathTest, SessionNumbersRunOnAcrossAReplacedPlayer) {
  EXPECT_EQ(Request().Find("session")->AsText(), "0");
  EXPECT_EQ(Request().Find("session")->AsText(), "1");
  ReplacePlayer();
  EXPECT_FALSE(TarnAgent::HasInstance());
  EXPECT_EQ(Request().Find("session")->AsText(), "2");
  platform::ProcessState::ResetAllForTests();
  // The reset also drops what the host had installed, so the host must be put back before the next
  // request.
  host = host::SdkHost::Install();
  EXPECT_EQ(Request().Find("session")->AsText(), "0");
}

TEST_F(SessionPathTest, RequestLinesShowTheTextUnchangedWithSecretsMasked) {
  Map args{{"password", "pw1"}, {"volume", 0.5F}};
  Agent().Tarn2SDK("VelmoAd", "trn_applicationVolume", &args, nullptr, RegisterType::AsyncCallback);
  // Without this flag the loop would also pass on a log that holds no request line at all.
  bool seen = false;
  for (const auto& line : Infos()) {
    EXPECT_EQ(line.find("pw1"), std::string::npos) << line;
    if (line.rfind("call native, args = {", 0) == 0) {
      seen = true;
      EXPECT_EQ(line.find('\n'), std::string::npos);
    }
  }
  EXPECT_TRUE(seen);
  // Masking touches only the log; the native side still receives the real password.
  EXPECT_NE(Sessions().at(0).text.find("pw1"), std::string::npos);
}

TEST_F(SessionPathTest, FailuresKeepTheAction) {
  // With no answer scripted the request throws, yet its action is already stored under session 0
  // and stays there.
  host->ScriptSession("VelmoAd", "trn_show", std::nullopt);
  EXPECT_THROW(Request(), bridge::BridgeError);
  EXPECT_TRUE(Agent().IsRegistered(0));

  // An action that raises stays registered and runs again at the next callback.
  int runs = 0;
  host->ScriptSession("VelmoAd", "trn_show", R"({"code":1})");
  Agent().Tarn2SDK(
      "VelmoAd", "trn_show", nullptr,
      [&runs](const Map*) {
        // The first run throws before the action is removed, and the exception's text becomes the
        // error line. The second run succeeds, and only then does type 0 remove the action.
        if (++runs == 1) throw std::runtime_error("game failed");
      },
      RegisterType::AsyncCallback);
  host->PostSession(1, 0, std::nullopt, Delivery::kNow);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"game failed"}));
  EXPECT_TRUE(Agent().IsRegistered(1));
  host->PostSession(1, 0, std::nullopt, Delivery::kNow);
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(Agent().IsRegistered(1));

  // A callback that is not a map, or whose "args" is not a map, runs nothing.
  Request(RegisterType::Listener);  // session 2
  log->Clear();
  host->PostSessionRaw("[]", Delivery::kNow);
  host->PostSessionRaw(R"({"session":2,"registerType":1,"args":[1]})", Delivery::kNow);
  // The list as a whole message and the list as "args" give two errors in all, and neither reaches
  // the action.
  EXPECT_EQ(Errors().size(), 2u);
  EXPECT_TRUE(got.empty());
}

TEST_F(SessionPathTest, JavaExceptionsReachTheCallerAsBridgeErrors) {
  const testing_support::JavaFailureRow rows[] = {
      testing_support::ClassNotRegistered(),
      {"method throws",
       [this] {
         host->OnSession(
             "VelmoAd", "trn_show", [](const host::Envelope&) -> std::optional<std::string> {
               throw platform::java::JavaException("java.lang.NullPointerException: no activity");
             });
       },
       "java.lang.NullPointerException: no activity"},
  };
  ExpectJavaFailures(rows, [this] { Request(); });
}

TEST_F(SessionPathTest, SessionNumbersStayUniqueAcrossThreads) {
  // The agent is fetched here, before the threads start, so that they share one existing object
  // and contend only for its counter.
  auto& agent = Agent();
  // Sized before the threads start, because each thread keeps a reference to its own element and
  // growing the vector would invalidate it.
  std::vector<std::vector<std::int64_t>> taken(4);
  std::vector<std::thread> threads;
  for (auto& mine : taken) {
    threads.emplace_back([&agent, &mine] {
      for (int i = 0; i < 1000; ++i) mine.push_back(agent.Session());
    });
  }
  for (auto& t : threads) t.join();
  std::set<std::int64_t> all;
  for (auto& mine : taken) all.insert(mine.begin(), mine.end());
  EXPECT_EQ(all.size(), 4000u);
  // Four threads take 1000 numbers each. With 4000 distinct values counted from 0, a highest value
  // of 3999 means that none was skipped.
  EXPECT_EQ(*all.rbegin(), 3999);
}

TEST_F(SessionPathTest, UnregisterForgetsActions) {
  Request(RegisterType::Listener);
  Request(RegisterType::Listener);
  EXPECT_TRUE(Agent().Unregister(0));
  EXPECT_FALSE(Agent().Unregister(0));
  Agent().UnregisterAllNativeCallbacks();
  // Session 1 was forgotten with the rest, and a callback for a forgotten session is dropped
  // silently.
  host->PostSession(1, 1, std::nullopt, Delivery::kNow);
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SessionPathTest, TheReceiverAndItsActionsSurviveASceneLoad) {
  Request(RegisterType::Listener);  // session 0
  SDK2TarnManagerIsTheAgents();
  // An ordinary object for contrast: its disappearance proves that the load really destroyed
  // objects, so the receiver's survival means something.
  player->CreateObject("Scenery");
  player->LoadScene();
  EXPECT_EQ(player->Find("Scenery"), nullptr);
  SDK2TarnManagerIsTheAgents();
  host->PostSession(0, 1, Map{{"n", 1}}, Delivery::kNextFrame);
  Frames(1);
  EXPECT_EQ(got, (std::vector<Value>{Value(MapOf(R"({"n":1})"))}));
  EXPECT_TRUE(Agent().IsRegistered(0));
}

}  // namespace

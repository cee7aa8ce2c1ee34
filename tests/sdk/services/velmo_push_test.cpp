/*
 * Checks the push facade: the calls it sends, and how answers posted by key reach listeners and
 * one-time requests. Listeners hold one record that a later listener replaces. Switch requests
 * work in pairs: each may register a success and a failure callback, and whichever outcome comes
 * first must clear the other half. Gets and sets share one failure key, so most care goes into
 * proving that a finished request leaves nothing there for a later failure to hit. The fixture's
 * list collects what the callbacks hear, in order.
 */
#include "sdk/services/velmo_push.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/native_agent_manager.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::MapOf;
using Status = VelmoPushAuthorizationStatus;

// The keys the host answers on. Gets and sets succeed under keys of their own, kGot and kSet, but
// both fail under kFailed.
constexpr std::int32_t kGranted = 504, kMessage = 1100, kGot = 1101, kSet = 1102, kFailed = 1103;

class VelmoPushTest : public ServicesTest {
 protected:
  // The callbacks built below capture the fixture and append here, so they may run only while the
  // test is alive.
  std::vector<std::string> calls;
  // Callbacks that write what they hear, prefixed by name.
  std::function<void(OptList)> Got(std::string name) {
    // Tells a missing list from an empty one: "none" against "0".
    return [this, name](OptList list) {
      calls.push_back(name + " got " + (list ? std::to_string(list->size()) : "none"));
    };
  }
  std::function<void()> Set(std::string name) {
    return [this, name] { calls.push_back(name + " set"); };
  }
  // The slash keeps the two parts apart even when they are empty: a failure without any fields is
  // noted as "failed /".
  VelmoPush::FailureCallback Failed(std::string name) {
    return [this, name](PushSwitchRespError e) {
      calls.push_back(name + " failed " + e.errorCode + "/" + e.errorMsg);
    };
  }
};

TEST_F(VelmoPushTest, Envelopes) {
  // The callbacks are left empty throughout. The calls go out all the same, and the parameters
  // show no trace of a callback.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"registerForPushNotifications", [] { VelmoPush::registerForPushNotifications({}); },
           "VelmoPush", "trn_registerForPushNotifications", std::nullopt},
          {"registerDidReceiveMessageListener",
           [] { VelmoPush::registerDidReceiveMessageListener({}); }, "VelmoPush",
           "trn_registerDidReceiveMessageListener", std::nullopt},
          {"pushAuthorizationState", [] { VelmoPush::pushAuthorizationState(); }, "VelmoPush",
           "trn_pushAuthorizationState", std::nullopt},
          {"getPushSwitch", [] { VelmoPush::getPushSwitch({}, {}); }, "VelmoPush",
           "trn_getPushSwitch", std::nullopt},
          {"setPushSwitch", [] { VelmoPush::setPushSwitch("news", false, {}, {}); }, "VelmoPush",
           "trn_setPushSwitch", R"({"type":"news","status":false})"},
          {"setPushSwitch null type", [] { VelmoPush::setPushSwitch(std::nullopt, true, {}, {}); },
           "VelmoPush", "trn_setPushSwitch", R"({"type":null,"status":true})"},
          {"openPushNotificationsSettings", [] { VelmoPush::openPushNotificationsSettings(); },
           "VelmoPush", "trn_openPushNotificationsSettings", std::nullopt},
      });
}

TEST_F(VelmoPushTest, AMissingListenerKeepsTheEarlierOneAndStillCalls) {
  std::vector<std::string> heard;
  VelmoPush::registerForPushNotifications(
      [&](bool granted) { heard.push_back(std::string("A ") + (granted ? "yes" : "no")); });
  VelmoPush::registerForPushNotifications(
      [&](bool granted) { heard.push_back(std::string("B ") + (granted ? "yes" : "no")); });
  // A null listener still makes the host call, the third, but leaves B's record in place. A itself
  // was replaced by B and hears nothing below.
  VelmoPush::registerForPushNotifications(nullptr);
  EXPECT_EQ(host->CallsTo("VelmoPush", "trn_registerForPushNotifications").size(), 3u);
  EXPECT_EQ(Records(kGranted), 1u);
  Post(kGranted, R"({"granted":true})");
  // A missing "granted" is heard as a refusal.
  Post(kGranted, R"({})");
  EXPECT_EQ(heard, (std::vector<std::string>{"B yes", "B no"}));

  VelmoPush::registerDidReceiveMessageListener(
      [&](std::string action, OptMap) { heard.push_back(action); });
  VelmoPush::registerDidReceiveMessageListener(nullptr);
  EXPECT_EQ(Records(kMessage), 1u);
}

TEST_F(VelmoPushTest, MessagesReadTheActionAndADataMap) {
  std::vector<std::pair<std::string, OptMap>> heard;
  VelmoPush::registerDidReceiveMessageListener(
      [&](std::string action, OptMap data) { heard.emplace_back(action, data); });
  Post(kMessage, R"({"action":"open","data":{"id":5}})");
  // No action gives an empty text, and a null "data" gives no map; both are still delivered.
  Post(kMessage, R"({"data":null})");
  Post(kMessage, R"({"action":"x","data":5})");  // not a map: the delivery fails
  ASSERT_EQ(heard.size(), 2u);
  EXPECT_EQ(heard[0], (std::pair<std::string, OptMap>{"open", MapOf(R"({"id":5})")}));
  EXPECT_EQ(heard[1], (std::pair<std::string, OptMap>{"", std::nullopt}));
  EXPECT_EQ(Errors().size(), 1u);
  // The failed delivery logged one error but did not remove the listener.
  EXPECT_EQ(Records(kMessage), 1u);
}

TEST_F(VelmoPushTest, AuthorizationStateIsASixteenBitNumberOrNotDetermined) {
  struct Case {
    const char* answer;
    Status status;
    // Whether the fixed log line for an unreadable result is expected.
    bool logged;
  };
  // The code plays no part: a result sent with code 0 is still used. A number without a name, 7,
  // is passed through as it is. A missing result gives NotDetermined quietly, while text that is
  // no number, or 70000, which does not fit 16 bits, gives the same status with a log line.
  const Case cases[] = {
      {R"({"code":1,"result":2})", Status::RestrictedOpenSetting, false},
      {R"({"code":1,"result":"3"})", Status::RestrictedUnableOpenSetting, false},
      {R"({"code":1,"result":7})", static_cast<Status>(7), false},
      {R"({"code":1})", Status::NotDetermined, false},
      {R"({"code":0,"result":true})", Status::Authorized, false},
      {R"({"code":1,"result":"abc"})", Status::NotDetermined, true},
      {R"({"code":1,"result":70000})", Status::NotDetermined, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    log->Clear();
    host->ScriptKeyed("VelmoPush", "trn_pushAuthorizationState", c.answer);
    EXPECT_EQ(VelmoPush::pushAuthorizationState(), c.status);
    const auto errors = Errors();
    // Counts just this line, so other errors logged for the same answer do not disturb the check.
    const bool logged = std::count(errors.begin(), errors.end(), "推送返回结果类型出错") == 1;
    EXPECT_EQ(logged, c.logged);
  }
}

// Two gets and a set pending at once: each request hears one outcome, and a failure reaches
// only the requests that have not succeeded.
TEST_F(VelmoPushTest, EachSwitchRequestHearsOneOutcome) {
  VelmoPush::getPushSwitch(Got("get1"), Failed("get1"));
  VelmoPush::getPushSwitch(Got("get2"), Failed("get2"));
  VelmoPush::setPushSwitch("news", false, Set("set"), Failed("set"));
  // Three requests with two records each. The three under kFailed belong to different requests and
  // must be cleared separately.
  EXPECT_EQ(Records(kGot) + Records(kSet) + Records(kFailed), 6u);

  // Both gets are answered by one post. Their two failure records go with them.
  Post(kGot, R"({"list":[{"type":"news","status":1}]})");
  EXPECT_EQ(calls, (std::vector<std::string>{"get1 got 1", "get2 got 1"}));
  EXPECT_EQ(Records(kFailed), 1u);  // only the set's

  // Only the set is still waiting, so one line is added. The numeric code arrives as the text
  // "500".
  Post(kFailed, R"({"errorCode":500,"errorMsg":"busy"})");
  EXPECT_EQ(calls.back(), "set failed 500/busy");
  EXPECT_EQ(calls.size(), 3u);
  EXPECT_EQ(Records(kGot) + Records(kSet) + Records(kFailed), 0u);

  // A set that succeeds takes its failure record with it; a later get's failure is its own.
  VelmoPush::setPushSwitch("news", true, Set("set2"), Failed("set2"));
  // Without this success having cleared set2's failure record, the failure posted below would be
  // heard by set2 as well as get3.
  Post(kSet, R"({})");
  VelmoPush::getPushSwitch(Got("get3"), Failed("get3"));
  Post(kFailed, R"({})");
  EXPECT_EQ(calls, (std::vector<std::string>{"get1 got 1", "get2 got 1", "set failed 500/busy",
                                             "set2 set", "get3 failed /"}));
  EXPECT_EQ(Records(kGot) + Records(kSet) + Records(kFailed), 0u);
}

TEST_F(VelmoPushTest, SwitchAnswersThatDoNotReadKeepTheRecords) {
  VelmoPush::getPushSwitch(Got("get"), Failed("get"));
  Post(kGot, R"({"list":"x"})");                                 // not a list
  host->PostKeyed(kFailed, std::nullopt, host::Delivery::kNow);  // no argument map
  EXPECT_TRUE(calls.empty());
  // Neither unreadable answer used up a record, so the request can still be settled by a later
  // one.
  EXPECT_EQ(Records(kGot) + Records(kFailed), 2u);
  // A missing list, unlike one of the wrong type, is a success without a list. It settles the
  // request, and the failure record goes too.
  Post(kGot, R"({})");
  EXPECT_EQ(calls, std::vector<std::string>{"get got none"});
  EXPECT_EQ(Records(kFailed), 0u);
}

// A request the game gave no success callback still succeeds: its failure record must go
// then, or a later request's failure reaches it too.
TEST_F(VelmoPushTest, ARequestWithoutASuccessCallbackHearsNoFailureAfterItSucceeds) {
  // A request that can only report failure, and the key its success arrives on.
  struct Row {
    std::string name;
    std::function<void()> pending;  // the request without a success callback
    std::int32_t successKey;
  };
  const std::vector<Row> rows = {
      {"get", [this] { VelmoPush::getPushSwitch(nullptr, Failed("silent")); }, kGot},
      {"set", [this] { VelmoPush::setPushSwitch("t", true, nullptr, Failed("silent")); }, kSet},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row starts without records, so anything left by the row before cannot distort the
    // counts.
    bridge::NativeAgentManager::Instance().RemoveAllNativeCallbacks();
    calls.clear();
    row.pending();
    // There is no callback to hear this success, yet it has to reach the request so that its
    // failure record is dropped.
    Post(row.successKey, R"({"list":[]})");
    EXPECT_EQ(Records(kFailed), 0u);
    VelmoPush::getPushSwitch(Got("next"), Failed("next"));
    Post(kFailed, R"({"errorCode":"e"})");
    // Were the silent request's record still there, "silent failed e/" would appear here too.
    EXPECT_EQ(calls, std::vector<std::string>{"next failed e/"});
    EXPECT_EQ(Records(kGot) + Records(kSet) + Records(kFailed), 0u);
  }
  // Without any callback a request registers nothing; a failure that comes first still
  // reaches the one it belongs to.
  calls.clear();
  VelmoPush::setPushSwitch("t", true, nullptr, nullptr);
  EXPECT_EQ(Records(kSet) + Records(kFailed), 0u);
  VelmoPush::getPushSwitch(nullptr, Failed("get"));
  Post(kFailed, R"({"errorCode":"e"})");
  EXPECT_EQ(calls, std::vector<std::string>{"get failed e/"});
  // The failure also cleared what the get held under its success key, although no success callback
  // had been given.
  EXPECT_EQ(Records(kGot), 0u);
}

}  // namespace

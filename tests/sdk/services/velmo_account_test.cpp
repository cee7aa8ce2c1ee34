/*
 * Drives the static VelmoAccount calls against the test host and checks what is sent, what comes
 * back and what gets logged. Getters take their answer at once from a reply set with ScriptKeyed,
 * while listeners and password requests leave a record under a key that Post later answers.
 * Account events use key 200, the Google listeners 203 and 204, the password requests 209 and 210.
 * Listener records outlive an answer, but password records end with the first answer that
 * converts. A bad value makes a getter throw, whereas in a callback it ends as an error line.
 */
#include "sdk/services/velmo_account.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "services_test.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using namespace sdk::services;
using services_test::ServicesTest;
using testing_support::MapOf;
using P = VelmoAccountPlatform;

// Writes every listener call as one text, e.g. "Login(u,d,a)".
class RecordingListener : public IAccountCallback {
 public:
  // In order of arrival; a test that reuses one listener for several events clears this between
  // them.
  std::vector<std::string> calls;

  // An empty field leaves nothing between its commas, so an event with only userId 7 reads
  // "Login(7,,)".
  void OnAccountCallbackLogin(const std::string& u, const std::string& d,
                              const std::string& a) override {
    calls.push_back("Login(" + u + "," + d + "," + a + ")");
  }
  void OnAccountCallbackReload() override { calls.push_back("Reload()"); }
  // Written as a number, so a platform value outside the enum can still be compared, as in
  // "Bind(99)".
  void OnAccountCallbackBind(VelmoAccountPlatform p) override {
    calls.push_back("Bind(" + std::to_string(static_cast<int>(p)) + ")");
  }
  void OnAccountCallbackUpdatePassword(const std::string& u, const std::string& d,
                                       const std::string& a) override {
    calls.push_back("UpdatePassword(" + u + "," + d + "," + a + ")");
  }
  // The code arrives here as text, unlike the integer of OnHikitsugiLoginFailed, so only the
  // latter can fail on a code such as "x".
  void OnAccountCallbackLoginFail(const std::string& code, const std::string& msg) override {
    calls.push_back("LoginFail(" + code + "," + msg + ")");
  }
  void OnHikitsugiLoginFailed(std::int32_t code, const std::string& msg) override {
    calls.push_back("HikitsugiLoginFailed(" + std::to_string(code) + "," + msg + ")");
  }
  void OnAccountCallbackLoginCanceled() override { calls.push_back("LoginCanceled()"); }
  void OnAccountCallbackExitGame() override { calls.push_back("ExitGame()"); }
};

class VelmoAccountTest : public ServicesTest {
 protected:
  // Key 200 is where registerAccountListener puts its record, so this reaches the listener
  // registered last.
  void Event(const char* json) { Post(200, json); }
  // Matches any part of a line, so it serves both to find a log prefix and to prove that a secret
  // occurs nowhere.
  bool Logged(std::vector<std::string> lines, std::string_view needle) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(needle) != std::string::npos;
    });
  }
};

// Each row runs one call and gives the class, method and arguments expected at the host; nullopt
// stands for a call without arguments. An optional text that is not given still travels as an
// explicit null, as the rows with "password":null and "achievement":null show.
TEST_F(VelmoAccountTest, Envelopes) {
  auto pw = [](bool, OptMap) {};
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"login", [] { VelmoAccount::login(); }, "VelmoAccount", "trn_login", std::nullopt},
          {"showUserCenter", [] { VelmoAccount::showUserCenter(); }, "VelmoAccount",
           "trn_showUserCenter", std::nullopt},
          {"showBindAccountView", [] { VelmoAccount::showBindAccountView(); }, "VelmoAccount",
           "trn_showBindAccountView", std::nullopt},
          {"showSwitchAccountView", [] { VelmoAccount::showSwitchAccountView(); }, "VelmoAccount",
           "trn_showSwitchAccountView", std::nullopt},
          {"showStartNewGameView", [] { VelmoAccount::showStartNewGameView(); }, "VelmoAccount",
           "trn_showStartNewGameView", std::nullopt},
          {"showHikitsugiManageView",
           [] { VelmoAccount::showHikitsugiManageView(VelmoHikitsugiOpenScenes::GameHome); },
           "VelmoAccount", "trn_showHikitsugiManageView", R"({"openScenes":3})"},
          {"showAccountDeletedHintDialog", [] { VelmoAccount::showAccountDeletedHintDialog(); },
           "VelmoAccount", "trn_showAccountDeletedHintDialog", std::nullopt},
          {"ShowSafePasswordSettingView", [] { VelmoAccount::ShowSafePasswordSettingView(); },
           "VelmoAccount", "trn_showSafePasswordSettingView", std::nullopt},
          {"ShowForgotPasswordView", [] { VelmoAccount::ShowForgotPasswordView(); }, "VelmoAccount",
           "trn_showForgotSafePasswordView", std::nullopt},
          {"getAccountBindStatus", [] { VelmoAccount::getAccountBindStatus(P::Google); },
           "VelmoAccount", "trn_getAccountBindStatus", R"({"platform":10})"},
          {"isAccountBind", [] { VelmoAccount::isAccountBind(); }, "VelmoAccount",
           "trn_isAccountBind", std::nullopt},
          {"GetUserInfo", [] { VelmoAccount::GetUserInfo(); }, "VelmoAccount", "trn_getUserInfo",
           std::nullopt},
          {"GetVelmoUser", [] { VelmoAccount::GetVelmoUser(); }, "VelmoAccount", "trn_getUserInfo",
           std::nullopt},
          {"GetUserBindPlatformInfo", [] { VelmoAccount::GetUserBindPlatformInfo(P::Apple); },
           "VelmoAccount", "trn_getUserBindPlatformInfo", R"({"platform":21})"},
          {"GetBindPlatformUser", [] { VelmoAccount::GetBindPlatformUser(P::Facebook); },
           "VelmoAccount", "trn_getUserBindPlatformInfo", R"({"platform":2})"},
          {"GetSafePasswordStatus", [&] { VelmoAccount::GetSafePasswordStatus(pw); },
           "VelmoAccount", "trn_getSafePasswordStatus", std::nullopt},
          {"CheckSafePassword", [&] { VelmoAccount::CheckSafePassword("1234", pw); },
           "VelmoAccount", "trn_checkSafePassword", R"({"password":"1234"})"},
          {"CheckSafePassword missing",
           [&] {
             // The row before left its check unanswered on key 210. Without this removal the next
             // check would be refused and send no envelope, and the row would fail.
             bridge::NativeAgentManager::Instance().RemoveNativeCallback(210);  // none pending
             VelmoAccount::CheckSafePassword(std::nullopt, pw);
           },
           "VelmoAccount", "trn_checkSafePassword", R"({"password":null})"},
          {"registerAccountListener",
           [] { VelmoAccount::registerAccountListener(std::make_shared<RecordingListener>()); },
           "VelmoAccount", "trn_setAccountCallBack", std::nullopt},
          {"registerGoogleBindListener",
           [] { VelmoAccount::registerGoogleBindListener([](bool, std::string) {}); },
           "VelmoAccount", "trn_registerGoogleBindLister", std::nullopt},
          {"registerGoogleLoginListener",
           [] { VelmoAccount::registerGoogleLoginListener([](bool) {}); }, "VelmoAccount",
           "trn_registerGoogleLoginListener", std::nullopt},
          {"unlockGoogleAchievement", [] { VelmoAccount::unlockGoogleAchievement("a"); },
           "VelmoAccount", "trn_unlockGoogleAchievement", R"({"achievement":"a"})"},
          {"incrementGoogleAchievement", [] { VelmoAccount::incrementGoogleAchievement("a", 2); },
           "VelmoAccount", "trn_incrementGoogleAchievement", R"({"achievement":"a","step":2})"},
          {"incrementGoogleAchievement missing",
           [] { VelmoAccount::incrementGoogleAchievement(std::nullopt, -1); }, "VelmoAccount",
           "trn_incrementGoogleAchievement", R"({"achievement":null,"step":-1})"},
          {"isGoogleAchievementUnlockable", [] { VelmoAccount::isGoogleAchievementUnlockable(); },
           "VelmoAccount", "trn_isGoogleAchievementUnlockable", std::nullopt},
          {"viewGoogleAchievementInfo", [] { VelmoAccount::viewGoogleAchievementInfo(); },
           "VelmoAccount", "trn_viewGoogleAchievementInfo", std::nullopt},
          {"showGoogleVideoOverlay", [] { VelmoAccount::showGoogleVideoOverlay(); }, "VelmoAccount",
           "trn_showGoogleVideoOverlay", std::nullopt},
      });
}

// The "action" number picks the listener method, 0 to 7. Numbers and numeric texts both convert,
// so "1" selects Bind and a userId of 7 becomes the text "7". An unknown number calls no method
// and writes an info line.
TEST_F(VelmoAccountTest, EveryActionReachesItsListenerMethod) {
  auto listener = std::make_shared<RecordingListener>();
  VelmoAccount::registerAccountListener(listener);
  struct Case {
    const char* args;
    std::vector<std::string> calls;
    // Compared whole with the newest info line, including its leading space; null skips the check.
    const char* info = nullptr;  // an engine info line the event writes
  };
  // The two rows with action 7 belong together: ExitGame needs no data, yet a data of 5.5 still
  // stops it, which shows that data is converted before the action is looked at.
  const Case cases[] = {
      {R"({"action":0,"data":{"userId":"u","deviceId":"d","authId":"a"}})", {"Login(u,d,a)"}},
      {R"({"data":{"userId":7}})", {"Login(7,,)"}},  // no action counts as Login
      {R"({"action":1,"data":{"platform":10}})", {"Bind(10)"}},
      {R"({"action":"1","data":{"platform":99}})", {"Bind(99)"}},  // no range check
      {R"({"action":2})", {"Reload()"}},
      {R"({"action":3,"data":{"userId":"u","authId":"x"}})", {"UpdatePassword(u,,x)"}},
      {R"({"action":4,"data":{"errorCode":1001,"errorMsg":"x"}})", {"LoginFail(1001,x)"}},
      {R"({"action":5,"data":{"errorCode":"7","errorMsg":"y"}})", {"HikitsugiLoginFailed(7,y)"}},
      {R"({"action":6})", {"LoginCanceled()"}},
      {R"({"action":7,"data":5.5})", {}},  // a data that is no map fails before dispatch
      {R"({"action":7})", {"ExitGame()"}},
      {R"({"action":9})", {}, " 不支持的action：9"},
      {R"({"action":-1,"data":{}})", {}, " 不支持的action：-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // One listener and one log serve all rows, so leftovers of the previous row must go before the
    // event.
    listener->calls.clear();
    log->Clear();
    Event(c.args);
    EXPECT_EQ(listener->calls, c.calls);
    if (c.info != nullptr) {
      EXPECT_EQ(Infos().back(), c.info);
    }
  }
}

// Actions 0, 1, 3, 4 and 5 read their fields from data, so without it they fail before the
// listener is called. The last row has data, but its errorCode "x" is no integer.
TEST_F(VelmoAccountTest, EventsThatReadFieldsFailWithoutDataAndKeepTheListener) {
  auto listener = std::make_shared<RecordingListener>();
  VelmoAccount::registerAccountListener(listener);
  for (const char* args :
       {R"({"action":0})", R"({"action":1})", R"({"action":3})", R"({"action":4})",
        R"({"action":5})", R"({"action":5,"data":{"errorCode":"x"}})"}) {
    SCOPED_TRACE(args);
    log->Clear();
    Event(args);
    EXPECT_TRUE(listener->calls.empty());
    EXPECT_EQ(Errors().size(), 1u);  // the delivery's error, caught at the engine boundary
    // A failed delivery must not cost the game its listener: the record stays for the next event.
    EXPECT_EQ(Records(200), 1u);
  }
  host->PostKeyed(200, std::nullopt, host::Delivery::kNow);  // no argument map at all
  EXPECT_TRUE(listener->calls.empty());
  // Reload reads no fields, so this bare event gets through and proves the listener survived all
  // the failures above.
  Event(R"({"action":2})");
  EXPECT_EQ(listener->calls, std::vector<std::string>{"Reload()"});
}

// Registering replaces rather than adds: after a and then b, key 200 holds one record and only b
// hears the event. A null listener is turned down with an info line, sends nothing to the host and
// leaves b in place.
TEST_F(VelmoAccountTest, TheLatestListenerHearsEventsAndANullOneChangesNothing) {
  auto a = std::make_shared<RecordingListener>();
  auto b = std::make_shared<RecordingListener>();
  VelmoAccount::registerAccountListener(a);
  VelmoAccount::registerAccountListener(b);
  EXPECT_EQ(Records(200), 1u);
  Event(R"({"action":2})");
  EXPECT_TRUE(a->calls.empty());
  EXPECT_EQ(b->calls.size(), 1u);

  // Drops the two registration calls, so that the empty check below speaks for the null
  // registration alone.
  host->ClearCalls();
  VelmoAccount::registerAccountListener(nullptr);
  EXPECT_EQ(Infos().back(), " IAccountCallback is null");
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_EQ(Records(200), 1u);
  Event(R"({"action":6})");
  EXPECT_EQ(b->calls.back(), "LoginCanceled()");

  // The registry cleared elsewhere: events stop until the next registration.
  bridge::NativeAgentManager::Instance().RemoveAllNativeCallbacks();
  Event(R"({"action":7})");
  // Still the two earlier calls, Reload and LoginCanceled; ExitGame found no record.
  EXPECT_EQ(b->calls.size(), 2u);
}

// The bind listener hears key 203 and the login listener key 204. Both stay registered after an
// answer, unlike the one-time password requests.
TEST_F(VelmoAccountTest, GoogleListenersAnswerOnCrossedKeys) {
  std::vector<std::string> heard;
  VelmoAccount::registerGoogleBindListener(
      [&](bool ok, std::string info) { heard.push_back("bind " + std::to_string(ok) + info); });
  VelmoAccount::registerGoogleLoginListener(
      [&](bool ok) { heard.push_back("login " + std::to_string(ok)); });
  // std::to_string turns true into "1" and userInfo follows without a space, which gives "bind
  // 1abc".
  Post(203, R"({"isSuccess":true,"userInfo":"abc"})");
  // Text converts to a bool whatever its case, but only for true and false words: "yes" on the
  // next line is an error.
  Post(204, R"({"isSuccess":"TRUE"})");
  Post(204, R"({"isSuccess":"yes"})");  // fails, no call
  EXPECT_EQ(heard, (std::vector<std::string>{"bind 1abc", "login 1"}));
  // Neither the answer that was heard nor the one that failed removed the login listener.
  EXPECT_EQ(Records(204), 1u);

  // A missing callback clears the key and still makes the call.
  host->ClearCalls();
  VelmoAccount::registerGoogleBindListener(nullptr);
  EXPECT_EQ(Records(203), 0u);
  EXPECT_EQ(host->CallsTo("VelmoAccount", "trn_registerGoogleBindLister").size(), 1u);
}

// A text result is parsed as JSON: a map is returned, and text that holds anything else gives
// nullopt. When result is absent or not text, the whole answer comes back, code included. So "5"
// yields nullopt, while the number 3 yields {"code":1,"result":3}.
TEST_F(VelmoAccountTest, UserInfoDecodesATextResultOrHandsBackTheAnswer) {
  struct Case {
    const char* answer;
    // The map the getter must return as JSON text; nullopt when it must return none.
    std::optional<const char*> map;
  };
  const Case cases[] = {
      {R"({"code":1,"result":"{\"userId\":\"u1\"}"})", R"({"userId":"u1"})"},
      {R"({"code":1,"result":"abc"})", std::nullopt},
      {R"({"code":1,"result":"[1]"})", std::nullopt},
      {R"({"code":1,"result":"5"})", std::nullopt},
      {R"({"code":1,"result":{"userId":"u"}})", R"({"code":1,"result":{"userId":"u"}})"},
      {R"({"code":0})", R"({"code":0})"},
      {R"({"code":1,"result":null})", R"({"code":1,"result":null})"},
      {R"({"code":1,"result":3})", R"({"code":1,"result":3})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Both getters follow the same decoding rule, so each answer is scripted for both methods and
    // checked against one expected value.
    host->ScriptKeyed("VelmoAccount", "trn_getUserInfo", c.answer);
    host->ScriptKeyed("VelmoAccount", "trn_getUserBindPlatformInfo", c.answer);
    const std::optional<Map> expected = c.map ? std::optional(MapOf(*c.map)) : std::nullopt;
    EXPECT_EQ(VelmoAccount::GetUserInfo(), expected);
    EXPECT_EQ(VelmoAccount::GetUserBindPlatformInfo(P::Google), expected);
  }
}

// The two record getters treat undecodable information differently: GetVelmoUser returns a record
// whose ID is unset, GetBindPlatformUser returns nullopt. Callers of the first must look at ID.
TEST_F(VelmoAccountTest, UserRecordsComeFromTheDecodedInformation) {
  host->ScriptKeyed("VelmoAccount", "trn_getUserInfo", R"({"code":1,"result":"nope"})");
  const VelmoUser none = VelmoAccount::GetVelmoUser();
  EXPECT_EQ(none.ID, std::nullopt);

  host->ScriptKeyed("VelmoAccount", "trn_getUserInfo",
                    R"({"code":1,"result":"{\"userId\":\"u1\",\"bindPlatformInfos\":[5]}"})");
  // The text decodes to a map, but 5 in bindPlatformInfos is no record. The error reaches the
  // caller, since a getter has no delivery boundary to catch it.
  EXPECT_THROW(VelmoAccount::GetVelmoUser(), bridge::ConversionError);

  host->ScriptKeyed("VelmoAccount", "trn_getUserBindPlatformInfo", R"({"code":1,"result":"x"})");
  EXPECT_EQ(VelmoAccount::GetBindPlatformUser(P::Google), std::nullopt);
  host->ScriptKeyed("VelmoAccount", "trn_getUserBindPlatformInfo",
                    R"({"code":1,"result":"{\"platformCode\":10,\"userId\":\"g\"}"})");
  const auto google = VelmoAccount::GetBindPlatformUser(P::Google);
  ASSERT_TRUE(google.has_value());
  // The platformCode 10 is the same number that P::Google sends in a request.
  EXPECT_EQ(google->PlatformCode, P::Google);
  EXPECT_EQ(google->ID, "g");
}

// The result may be text in any case, and an answer without a result counts as false. Text that is
// no bool, such as "maybe", throws instead of passing for false.
TEST_F(VelmoAccountTest, BoolGettersConvertTheResult) {
  host->ScriptKeyed("VelmoAccount", "trn_isAccountBind", R"({"code":1,"result":"True"})");
  EXPECT_TRUE(VelmoAccount::isAccountBind());
  host->ScriptKeyed("VelmoAccount", "trn_getAccountBindStatus", R"({"code":0})");
  EXPECT_FALSE(VelmoAccount::getAccountBindStatus(P::Google));
  host->ScriptKeyed("VelmoAccount", "trn_isGoogleAchievementUnlockable",
                    R"({"code":1,"result":"maybe"})");
  EXPECT_THROW(VelmoAccount::isGoogleAchievementUnlockable(), bridge::ConversionError);
}

// Status requests share key 209 and an answer names no request, so one answer serves all that
// wait, in the order they were made. That is acceptable for a status, and differs from
// CheckSafePassword, which allows one request at a time.
TEST_F(VelmoAccountTest, PendingSafePasswordRequestsAllHearTheNextAnswer) {
  std::vector<std::string> heard;
  auto cb = [&](const char* name) {
    return [&heard, name](bool ok, OptMap data) {
      heard.push_back(std::string(name) + (ok ? " ok " : " no ") + (data ? "data" : "none"));
    };
  };
  VelmoAccount::GetSafePasswordStatus(cb("first"));
  VelmoAccount::GetSafePasswordStatus(cb("second"));
  VelmoAccount::GetSafePasswordStatus(nullptr);  // nothing registered, still sent
  // Three requests went out, but the one with a null callback left no record.
  EXPECT_EQ(Records(209), 2u);
  EXPECT_EQ(host->CallsTo("VelmoAccount", "trn_getSafePasswordStatus").size(), 3u);

  Post(209, R"({"isSuccess":"maybe"})");  // fails
  EXPECT_TRUE(heard.empty());
  // A value that does not convert reaches neither callback, and both go on waiting.
  EXPECT_EQ(Records(209), 2u);
  // The number 1 counts as true; this single answer calls both callbacks and uses up both records.
  Post(209, R"({"isSuccess":1,"data":{"set":true}})");
  EXPECT_EQ(heard, (std::vector<std::string>{"first ok data", "second ok data"}));
  // No record is left on 209, so this answer is heard by nobody.
  Post(209, R"({"isSuccess":1})");
  EXPECT_EQ(heard.size(), 2u);

  VelmoAccount::CheckSafePassword("1234", cb("check"));
  // An empty map is a valid answer: an absent isSuccess reads as false and an absent data as no
  // map, hence "check no none".
  Post(210, R"({})");
  EXPECT_EQ(heard.back(), "check no none");
}

// A check's answer names no request: a second check while one waits is refused at once, so
// that a wrong password's answer never reaches a right one's check, or the other way round.
TEST_F(VelmoAccountTest, ASecondPasswordCheckWhileOneIsPendingIsRefused) {
  std::vector<std::string> heard;
  auto cb = [&](const char* name) {
    return [&heard, name](bool ok, OptMap) {
      heard.push_back(std::string(name) + (ok ? " ok" : " no"));
    };
  };
  VelmoAccount::CheckSafePassword("wrong", cb("wrong"));
  VelmoAccount::CheckSafePassword("right", cb("right"));
  // The refusal runs the second callback with false before CheckSafePassword returns, so "right
  // no" comes ahead of any answer from the host.
  EXPECT_EQ(heard, std::vector<std::string>{"right no"});
  EXPECT_EQ(Errors(), std::vector<std::string>{"CheckSafePassword: a check is still pending"});
  // Only the first check was sent; a refused one never reaches the host.
  EXPECT_EQ(host->CallsTo("VelmoAccount", "trn_checkSafePassword").size(), 1u);
  // The answer belongs to the check that was waiting, so "wrong" hears true.
  Post(210, R"({"isSuccess":true})");
  EXPECT_EQ(heard, (std::vector<std::string>{"right no", "wrong ok"}));

  // Answered, the next check goes out; a check without a callback also holds the line.
  VelmoAccount::CheckSafePassword("again", nullptr);
  VelmoAccount::CheckSafePassword("later", cb("later"));
  EXPECT_EQ(heard.back(), "later no");
  // There is no callback to call here, but the answer still ends the pending check and lets "last"
  // go out.
  Post(210, R"({"isSuccess":false})");
  VelmoAccount::CheckSafePassword("last", cb("last"));
  Post(210, R"({"isSuccess":true})");
  EXPECT_EQ(heard, (std::vector<std::string>{"right no", "wrong ok", "later no", "last ok"}));
  // Sent were "wrong", "again" and "last"; "right" and "later" were refused.
  EXPECT_EQ(host->CallsTo("VelmoAccount", "trn_checkSafePassword").size(), 3u);
}

// A callback that does not convert must not quote the secret it carries in the error line.
TEST_F(VelmoAccountTest, AnUnreadableCallbackQuotesNoSecretInItsErrorLine) {
  VelmoAccount::registerAccountListener(std::make_shared<RecordingListener>());
  VelmoAccount::GetSafePasswordStatus([](bool, OptMap) {});
  // Error lines are still written with the log switched off, as the count of three below shows, so
  // they must hide secrets on their own.
  bridge::SDKLog::SetLogEnabled(false);
  // Here data is text that holds JSON, not a map. Callbacks do not decode such text, unlike the
  // result of GetUserInfo, so the delivery fails with the secret in hand.
  Post(200, R"({"action":0,"data":"{\"authId\":\"tok-789\"}"})");
  Post(209, R"({"isSuccess":"pw-4321"})");
  // The failure just above kept the record on 209, so this one is delivered too; its isSuccess
  // converts and data is what fails.
  Post(209, R"({"isSuccess":true,"data":"{\"password\":\"pw-8765\"}"})");
  // Each of the three posts must have failed; with no error lines the loop below would pass
  // without checking anything.
  EXPECT_EQ(Errors().size(), 3u);
  for (const std::string& line : Errors()) {
    for (const char* secret : {"tok-789", "pw-4321", "pw-8765"})
      EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}

// Secrets travel in clear to the host and to the game, and masked in every log line.
TEST_F(VelmoAccountTest, PasswordsAndAuthIdsAreMaskedInTheLog) {
  VelmoAccount::CheckSafePassword("s3cret-pw", nullptr);
  // The host needs the real password to check it, so masking may touch the log text only, never
  // the envelope.
  EXPECT_NE(host->LastCall()->text.find("s3cret-pw"), std::string::npos);

  // The authId sits inside a JSON text within the answer, with escaped quotes, so masking has to
  // work on that form as well as on a plain member.
  host->ScriptKeyed("VelmoAccount", "trn_getUserInfo",
                    R"({"code":1,"result":"{\"userId\":\"u1\",\"authId\":\"tok-123\"}"})");
  EXPECT_EQ(VelmoAccount::GetVelmoUser().AuthId, "tok-123");

  auto listener = std::make_shared<RecordingListener>();
  VelmoAccount::registerAccountListener(listener);
  Event(R"({"action":0,"data":{"userId":"u","deviceId":"d","authId":"tok-456"}})");
  EXPECT_EQ(listener->calls.back(), "Login(u,d,tok-456)");

  const std::vector<std::string> infos = Infos();
  // These three prefixes prove that a line was logged for each route: the password in a call,
  // tok-123 in a response and tok-456 in a callback. Otherwise the search for secrets could pass
  // on a log that never held those messages.
  EXPECT_TRUE(Logged(infos, "call native: "));
  EXPECT_TRUE(Logged(infos, "native response: "));
  EXPECT_TRUE(Logged(infos, "native callback: "));
  for (const char* secret : {"s3cret-pw", "tok-123", "tok-456"}) {
    EXPECT_FALSE(Logged(infos, secret)) << secret;
    // The same secrets must stay out of the error lines too, not just the info lines.
    EXPECT_FALSE(Logged(Errors(), secret)) << secret;
  }
}

}  // namespace

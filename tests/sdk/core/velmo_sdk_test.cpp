/*
 * Tests the VelmoSDK facade against a fake host: the envelopes it sends, the callbacks it files,
 * the checks it makes before sending, and how it converts answers. Answers arrive in three ways.
 * Some calls convert the return value of the host call, Init, InitThirdPartySDKs and
 * updateGamePlayer wait for a post under keys 101, 102 and 100, and UploadLog waits for a post to
 * its own session in TarnAgent. Keyed callbacks are one-shot records that must exist before the
 * request leaves, since the host may answer from within it. The registry, the log switch and the
 * graphics facts are shared singletons, so tests set or clear what they rely on.
 */
#include "sdk/core/velmo_sdk.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/enum_description_helper.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "bridge/tarn_agent.h"
#include "platform/device/device_info.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using bridge::NativeAgentManager;
using bridge::TarnAgent;
using host::Delivery;
using sdk::core::Map;
using sdk::core::OptMap;
using sdk::core::Text;
using sdk::core::VelmoAppEnvironment;
using sdk::core::VelmoAppLanguage;
using sdk::core::VelmoLogFlag;
using sdk::core::VelmoLogLevel;
using sdk::core::VelmoPlayerInfo;
using sdk::core::VelmoSDK;
using testing_support::BridgeTest;
using testing_support::MapOf;

class VelmoSDKTest : public BridgeTest {
 protected:
  // Flattens the recorded calls into "module.method" strings in the order they were sent, so that
  // a test can compare a whole sequence at once. It reads the host's current record, which
  // ClearCalls empties.
  std::vector<std::string> Methods() const {
    std::vector<std::string> out;
    for (const auto& e : host->Calls()) out.push_back(e.module + "." + e.method);
    return out;
  }
};

TEST_F(VelmoSDKTest, EveryKeyedOperationSendsItsEnvelope) {
  // SetGpuInfo takes no arguments and reads these facts from DeviceInfo, so fixed values are
  // needed to know the expected JSON.
  platform::device::DeviceInfo::Instance().SetGraphics(
      {"Vantor-G7", "OpenGL ES 3.2 v1", "Korrel Graphics"});
  // Enum arguments go out as numbers, for example Release as 30 and Verbose as 31. Missing texts
  // become null, while empty texts stay empty. The exception is subTag in the log calls, whose key
  // is left out when it is empty or missing. The named log helpers share trn_log and differ in the
  // flag they send: 1, 2, 4, 8 and 16 from error to verbose.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"SetGpuInfo", [] { VelmoSDK::SetGpuInfo(); }, "VelmoSDK", "trn_setGpuInfo",
           R"({"gl_renderer":"Vantor-G7","gl_version":"OpenGL ES 3.2 v1","gl_vendor":"Korrel Graphics"})"},
          {"InitThirdPartySDKs",
           [] {
             // The callback number 102 is part of the parameters even though this call passes no
             // callback.
             VelmoSDK::InitThirdPartySDKs(Map{{"cmp", true}});
           },
           "VelmoSDK", "trn_initThirdSDKs", R"({"options":{"cmp":true},"callback":102})"},
          {"InitThirdPartySDKs without options",
           [] { VelmoSDK::InitThirdPartySDKs(std::nullopt, [] {}); }, "VelmoSDK",
           "trn_initThirdSDKs", R"({"options":null,"callback":102})"},
          {"GetSDKStatus", [] { VelmoSDK::GetSDKStatus(); }, "VelmoSDK", "trn_getSdkStatus",
           std::nullopt},
          {"setAppChannel", [] { VelmoSDK::setAppChannel("gp"); }, "VelmoSDK", "trn_setAppChannel",
           R"({"channel":"gp"})"},
          {"setAppChannel missing", [] { VelmoSDK::setAppChannel(std::nullopt); }, "VelmoSDK",
           "trn_setAppChannel", R"({"channel":null})"},
          {"setAppEnvironment", [] { VelmoSDK::setAppEnvironment(VelmoAppEnvironment::Release); },
           "VelmoSDK", "trn_setAppEnvironment", R"({"env":30})"},
          {"setAppEnvironment Unknow",
           [] { VelmoSDK::setAppEnvironment(VelmoAppEnvironment::Unknow); }, "VelmoSDK",
           "trn_setAppEnvironment", R"({"env":0})"},
          {"setAppVersion", [] { VelmoSDK::setAppVersion("1.2.3"); }, "VelmoSDK",
           "trn_setAppVersion", R"({"version":"1.2.3"})"},
          {"setAppLanguage", [] { VelmoSDK::setAppLanguage(VelmoAppLanguage::TraditionalCH); },
           "VelmoSDK", "trn_setAppLanguage", R"({"language":20})"},
          {"setGameReviewing", [] { VelmoSDK::setGameReviewing(true); }, "VelmoSDK",
           "trn_setGameReviewing", R"({"reviewing":true})"},
          {"SetChinaVersion", [] { VelmoSDK::SetChinaVersion(false); }, "VelmoSDK",
           "trn_setChinaVersion", R"({"isChinaVersion":false})"},
          {"setLogLevel", [] { VelmoSDK::setLogLevel(VelmoLogLevel::Warning); }, "VelmoSDK",
           "trn_setLogLevel", R"({"level":3})"},
          {"setLogLevel Verbose", [] { VelmoSDK::setLogLevel(VelmoLogLevel::Verbose); }, "VelmoSDK",
           "trn_setLogLevel", R"({"level":31})"},
          {"online", [] { VelmoSDK::online("p1", "", "s1", "2.0", ""); }, "VelmoSDK", "trn_online",
           R"({"playerId":"p1","playerName":"","serverId":"s1","version":"2.0","vipLevel":""})"},
          {"online missing name and vip",
           [] { VelmoSDK::online("p1", std::nullopt, "s1", "2.0", std::nullopt); }, "VelmoSDK",
           "trn_online",
           R"({"playerId":"p1","playerName":null,"serverId":"s1","version":"2.0","vipLevel":null})"},
          {"reline", [] { VelmoSDK::reline(); }, "VelmoSDK", "trn_reline", std::nullopt},
          {"offline", [] { VelmoSDK::offline(); }, "VelmoSDK", "trn_offline", std::nullopt},
          {"updateGamePlayer",
           [] { VelmoSDK::updateGamePlayer("Ann", "p1", "s1", "photo.png", R"({"a":1})"); },
           "VelmoSDK", "trn_updateGamePlayer",
           R"({"playerId":"p1","serverId":"s1","playerName":"Ann","sysPhoto":"photo.png",
               "extension":"{\"a\":1}"})"},
          {"updateGamePlayer missing texts",
           [] {
             // The C++ call takes the player name first, while the JSON starts with playerId;
             // mixing up these text arguments would still compile. Unlike the init calls, this
             // request carries no callback number, with or without a callback.
             VelmoSDK::updateGamePlayer(std::nullopt, "p1", "s1", std::nullopt, std::nullopt,
                                        [](bool) {});
           },
           "VelmoSDK", "trn_updateGamePlayer",
           R"({"playerId":"p1","serverId":"s1","playerName":null,"sysPhoto":null,
               "extension":null})"},
          {"getAppInfo", [] { VelmoSDK::getAppInfo(); }, "VelmoSDK", "trn_getAppInfo",
           std::nullopt},
          {"Log with empty subTag", [] { VelmoSDK::Log(VelmoLogFlag::Info, "m", ""); }, "VelmoSDK",
           "trn_log", R"({"flag":4,"msg":"m"})"},
          {"Log without subTag", [] { VelmoSDK::Log(VelmoLogFlag::Info, "m"); }, "VelmoSDK",
           "trn_log", R"({"flag":4,"msg":"m"})"},
          {"Log with subTag", [] { VelmoSDK::Log(VelmoLogFlag::Warning, "m", "net"); }, "VelmoSDK",
           "trn_log", R"({"flag":2,"msg":"m","subTag":"net"})"},
          {"Log missing msg", [] { VelmoSDK::Log(VelmoLogFlag::Error, std::nullopt); }, "VelmoSDK",
           "trn_log", R"({"flag":1,"msg":null})"},
          {"LogError", [] { VelmoSDK::LogError("e"); }, "VelmoSDK", "trn_log",
           R"({"flag":1,"msg":"e"})"},
          {"LogWarning", [] { VelmoSDK::LogWarning("w", "t"); }, "VelmoSDK", "trn_log",
           R"({"flag":2,"msg":"w","subTag":"t"})"},
          {"LogInfo", [] { VelmoSDK::LogInfo("i", ""); }, "VelmoSDK", "trn_log",
           R"({"flag":4,"msg":"i"})"},
          {"LogDebug", [] { VelmoSDK::LogDebug("d", "t"); }, "VelmoSDK", "trn_log",
           R"({"flag":8,"msg":"d","subTag":"t"})"},
          {"LogVerbose", [] { VelmoSDK::LogVerbose("v"); }, "VelmoSDK", "trn_log",
           R"({"flag":16,"msg":"v"})"},
      });
}

TEST_F(VelmoSDKTest, InitWithoutCallbackStillSendsBothCallsAndRegistersNothing) {
  VelmoSDK::Init();
  const auto calls = host->Calls();
  // An ASSERT, because the lines below index calls[0] and calls[1] and need both to exist.
  ASSERT_EQ(Methods(), (std::vector<std::string>{"VelmoSDK.trn_registerSdkInitCallback",
                                                 "VelmoSDK.trn_setGpuInfo"}));
  // The key 101 is announced to the native side in either case; whether a callback was given
  // changes just the local registry.
  EXPECT_EQ(*calls[0].Params(), testing_support::ValueOf(R"({"callback":101})"));
  // Reads the facts from DeviceInfo instead of using literals, as the singleton may hold values
  // set by another test.
  const auto& gpu = platform::device::DeviceInfo::Instance().Graphics();
  EXPECT_EQ(
      *calls[1].Params(),
      Map({{"gl_renderer", gpu.name}, {"gl_version", gpu.version}, {"gl_vendor", gpu.vendor}}));
  // No list may exist for the key at all, which is stricter than a count of zero.
  EXPECT_FALSE(NativeAgentManager::Instance().HasCallbackList(101));
}

// The native side may answer inside the very call that asks for the answer; the record must
// already be there, and for Init the graphics facts go out only after that first call.
TEST_F(VelmoSDKTest, CallbackRecordIsRegisteredBeforeTheCall) {
  // One row for each request that can be answered from within. The call field hides the different
  // signatures behind a plain done function, and delivered is the map the host posts, nullopt
  // where the callback needs no arguments.
  struct Case {
    std::string method;
    std::int32_t key;
    std::optional<Map> delivered;
    std::function<void(std::function<void()>)> call;
  };
  const std::vector<Case> cases = {
      {"trn_registerSdkInitCallback", 101, std::nullopt,
       [](std::function<void()> done) { VelmoSDK::Init(done); }},
      {"trn_initThirdSDKs", 102, std::nullopt,
       [](std::function<void()> done) {
         VelmoSDK::InitThirdPartySDKs(Map{{"cmp", false}}, done);
       }},
      {"trn_updateGamePlayer", 100, Map{{"isSuccess", true}},
       [](std::function<void()> done) {
         // Adapts the bool callback to the argument-free done. It copies done, because the SDK
         // stores this lambda beyond the current expression.
         VelmoSDK::updateGamePlayer("n", "p", "s", "", "", [done](bool ok) {
           EXPECT_TRUE(ok);
           done();
         });
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    host->ClearCalls();
    // The scripted handler of the previous pass refers to that pass's row, so it is removed before
    // a new one is installed.
    host->ClearScripts();
    // Plays a native side that answers early: the post runs the callback while the request is
    // still inside the host, and the call's own result follows. A record filed after the call
    // would miss this post, and runs would stay 0.
    host->OnKeyed("VelmoSDK", c.method, [this, &c](const host::Envelope&) {
      host->PostKeyed(c.key, c.delivered, Delivery::kNow);
      return std::optional<std::string>(R"({"code":1})");
    });
    std::vector<std::string> seenAtCallback;
    int runs = 0;
    c.call([&] {
      ++runs;
      // Takes the list of calls at the moment the callback runs, not after the request has
      // returned.
      seenAtCallback = Methods();
    });
    EXPECT_EQ(runs, 1);
    // Just the request itself has been sent by then. For Init this shows that trn_setGpuInfo comes
    // later, because it would otherwise be in the list too.
    EXPECT_EQ(seenAtCallback, std::vector<std::string>{"VelmoSDK." + c.method});
    EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(c.key), 0u);  // one-shot, used up
  }
  // Init's second call follows the first, after the callback ran.
  host->ClearCalls();
  host->ClearScripts();
  std::vector<std::string> order;
  host->OnKeyed("VelmoSDK", "trn_registerSdkInitCallback", [&](const host::Envelope&) {
    host->PostKeyed(101, std::nullopt, Delivery::kNow);
    return std::optional<std::string>(R"({"code":1})");
  });
  VelmoSDK::Init([&] { order.push_back("callback"); });
  // The methods are added once Init has returned, so "callback" at the front shows that the
  // callback ran before Init came back. The order of the two envelopes comes from the host's own
  // record.
  for (const auto& m : Methods()) order.push_back(m);
  EXPECT_EQ(order, (std::vector<std::string>{"callback", "VelmoSDK.trn_registerSdkInitCallback",
                                             "VelmoSDK.trn_setGpuInfo"}));
}

// Requests do not replace each other's callbacks. Records under a key pile up, and the next
// delivery runs them in order of registration and removes them.
TEST_F(VelmoSDKTest, RepeatedRequestsPileUpOneShotRecords) {
  std::vector<std::string> runs;
  VelmoSDK::Init([&] { runs.push_back("init1"); });
  VelmoSDK::Init();
  VelmoSDK::Init([&] { runs.push_back("init2"); });
  VelmoSDK::InitThirdPartySDKs(std::nullopt, [&] { runs.push_back("third1"); });
  VelmoSDK::InitThirdPartySDKs(std::nullopt, [&] { runs.push_back("third2"); });
  // Three Init calls but two records, since the one without a callback files nothing.
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(101), 2u);
  // The first round runs both records of each key; the second finds the lists used up. If the
  // records lasted, runs would hold eight entries instead of four.
  for (int round = 0; round < 2; ++round) {
    host->PostKeyed(101, std::nullopt, Delivery::kNow);
    // This key gets an empty map and 101 gets none; callbacks without parameters run either way.
    host->PostKeyed(102, Map{}, Delivery::kNextFrame);
    Frames(1);
  }
  EXPECT_EQ(runs, (std::vector<std::string>{"init1", "init2", "third1", "third2"}));
}

// A missing or null isSuccess counts as false and a nonzero number as true. Text other than true
// or false, a nested map, or no argument map at all fails the parse, and the callback is not
// called.
TEST_F(VelmoSDKTest, UpdateRoleParseReadsIsSuccessByTheGeneralRule) {
  struct Case {
    const char* name;
    std::optional<std::string> args;  // JSON of the argument map; nullopt: none
    std::optional<bool> result;       // nullopt: the callback is not called
  };
  const Case cases[] = {
      {"text true", R"({"isSuccess":"true"})", true},
      {"text FALSE", R"({"isSuccess":"FALSE"})", false},
      {"absent", R"({})", false},
      {"null", R"({"isSuccess":null})", false},
      {"number", R"({"isSuccess":2})", true},
      {"other text", R"({"isSuccess":"yes"})", std::nullopt},
      {"a map", R"({"isSuccess":{}})", std::nullopt},
      {"no argument map", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the new registration. A failed case leaves a record whose lambda refers to
    // the previous pass's vector, and the next post would run it.
    NativeAgentManager::Instance().RemoveAllNativeCallbacks();
    std::vector<bool> got;
    VelmoSDK::updateGamePlayer("n", "p", "s", "", "", [&got](bool ok) { got.push_back(ok); });
    host->PostKeyed(100, c.args ? std::optional<Map>(MapOf(*c.args)) : std::nullopt,
                    Delivery::kNow);
    if (c.result) {
      EXPECT_EQ(got, std::vector<bool>{*c.result});
      // A successful parse uses up the record, also when the reported result is false.
      EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(100), 0u);
    } else {
      EXPECT_TRUE(got.empty());
      // A failed parse leaves the one-shot record for the next delivery.
      EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(100), 1u);
    }
  }
}

TEST_F(VelmoSDKTest, OnlineValidationSendsNothingAndReportsOnItsChannel) {
  // The smallest record that passes: id and server id are set, name and VIP level are empty, the
  // zone is missing. The lambdas below use it by reference, so it has to outlive the table.
  const VelmoPlayerInfo valid("r1", "", "s1", std::nullopt, "");
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* method;   // sent on success
    std::string message;  // empty when the call goes out
    // Separates the two overloads: online writes to the engine log whatever the switch says, while
    // Online reports through the SDK log and falls silent when that is off.
    bool engineLog;       // written even with the SDK log off
  };
  const std::string onlineMsg = "playerId, serverId, appVersion 不能为空";
  const std::string recordMsg = "请检查playerInfo参数[ID, Name, ServerID, VipLevel]是否为空";
  const std::string versionMsg = "请检查gameVersion是否为空";
  // online checks player, server and version together and has one message for them. Online looks
  // at the record first and the version second, so a row with both wrong reports the record alone.
  const std::vector<Case> cases = {
      {"online, empty name and vip", [] { VelmoSDK::online("p", "", "s", "1", ""); }, "trn_online",
       "", false},
      {"online, empty server", [] { VelmoSDK::online("p", "n", "", "1", "v"); }, "trn_online",
       onlineMsg, true},
      {"online, missing player", [] { VelmoSDK::online(std::nullopt, "n", "s", "1", "v"); },
       "trn_online", onlineMsg, true},
      {"online, empty version", [] { VelmoSDK::online("p", "n", "s", "", "v"); }, "trn_online",
       onlineMsg, true},
      {"Online, valid record with empty name and vip", [&] { VelmoSDK::Online(valid, "1.0"); },
       "trn_online_v2", "", false},
      {"Online, missing server",
       [] { VelmoSDK::Online(VelmoPlayerInfo("r1", "n", std::nullopt, "z", "v"), "1.0"); },
       "trn_online_v2", recordMsg, false},
      {"Online, empty id",
       [] { VelmoSDK::Online(VelmoPlayerInfo("", "n", "s1", "z", "v"), "1.0"); }, "trn_online_v2",
       recordMsg, false},
      {"Online, bad record and bad version",
       [] { VelmoSDK::Online(VelmoPlayerInfo(std::nullopt, "n", "s1", "z", "v"), ""); },
       "trn_online_v2", recordMsg, false},
      {"Online, empty version", [&] { VelmoSDK::Online(valid, ""); }, "trn_online_v2", versionMsg,
       false},
      {"Online, missing version", [&] { VelmoSDK::Online(valid, std::nullopt); }, "trn_online_v2",
       versionMsg, false},
  };
  for (bool sdkLogOn : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sdkLogOn ? ", SDK log on" : ", SDK log off"));
      // Set in each pass through the facade itself, so the switch tested here is the one a game
      // would use.
      VelmoSDK::SetLogEnabled(sdkLogOn);
      host->ClearCalls();
      log->Clear();
      c.call();
      // An empty message marks a call that must go out. A rejected call is held back in both log
      // settings; the switch affects just the message.
      EXPECT_EQ(host->CallsTo("VelmoSDK", c.method).size(), c.message.empty() ? 1u : 0u);
      std::vector<std::string> expected;
      // For "Online, empty id" with the SDK log off, message is set but engineLog and sdkLogOn are
      // both false, so no error is expected. "online, empty server" in the same pass still expects
      // its message.
      if (!c.message.empty() && (c.engineLog || sdkLogOn)) expected.push_back(c.message);
      EXPECT_EQ(Errors(), expected);
    }
  }
}

TEST_F(VelmoSDKTest, OnlineSendsTheRecordAsOneJsonText) {
  VelmoSDK::Online(VelmoPlayerInfo("r1", "", "s1", std::nullopt, ""), "3.1");
  auto params = OnlyParams("VelmoSDK", "trn_online_v2");
  // Stops here if the parameters are missing or no map, as the lines below dereference them.
  ASSERT_TRUE(params && params->IsMap());
  EXPECT_EQ(params->AsMap().size(), 2u);
  EXPECT_EQ(*params->AsMap().Find("version"), sdk::core::Value("3.1"));
  // IfText gives a null pointer when the value is not a text, which is how a nested object would
  // show up.
  const std::string* text = params->AsMap().Find("playerInfo")->IfText();
  ASSERT_NE(text, nullptr) << "playerInfo must be a JSON string, not a nested object";
  // The text is parsed again and compared as a map, so the order of keys inside it does not
  // matter. The missing zone appears as null, not as an absent key, and the extension defaults to
  // an empty object.
  EXPECT_EQ(MapOf(*text), MapOf(R"({"playerId":"r1","playerName":"","serverId":"s1",
                                    "vipLevel":"","zoneId":null,"extension":{}})"));
}

TEST_F(VelmoSDKTest, PlayerRecordValidityAndJson) {
  struct Case {
    // Text tells a missing value from an empty one; for validity both count as unfilled.
    Text id, serverId;
    bool valid;
  };
  const Case cases[] = {{"r", "s", true},
                        {"r", "", false},
                        {"", "s", false},
                        {std::nullopt, "s", false},
                        {"r", std::nullopt, false}};
  for (const Case& c : cases) {
    // Name, zone, VIP level and extension play no part.
    EXPECT_EQ(VelmoPlayerInfo(c.id, std::nullopt, c.serverId, std::nullopt, std::nullopt).IsValid(),
              c.valid)
        << c.id.value_or("<none>") << "/" << c.serverId.value_or("<none>");
  }

  const VelmoPlayerInfo bare(std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
  // The extension, when not passed, is an empty map and not a missing one, so ToJson writes {} for
  // it.
  EXPECT_EQ(bare.Extension, Map());
  // Compared as raw text, unlike the full record below, so this also fixes the order of the keys
  // and that missing texts are written as null.
  EXPECT_EQ(bare.ToJson(),
            R"({"playerId":null,"playerName":null,"serverId":null,"vipLevel":null,"zoneId":null,)"
            R"("extension":{}})");

  // An empty zone id goes out unchanged; the extension is a nested object.
  const VelmoPlayerInfo full("r1", "安娜", "s1", "", "7", Map{{"guild", "g"}, {"lv", 3}});
  // Both sides are parsed before comparing, which leaves key order and spacing out of it; the
  // expected text spans two lines.
  EXPECT_EQ(MapOf(full.ToJson()),
            MapOf(R"({"playerId":"r1","playerName":"安娜","serverId":"s1","vipLevel":"7",
                      "zoneId":"","extension":{"guild":"g","lv":3}})"));
}

// The result is JSON inside a JSON string, so it is decoded twice: once with the answer and once
// on its own.
TEST_F(VelmoSDKTest, GetAppInfoDecodesTheResultOnlyForCodeOne) {
  struct Case {
    const char* answer;
    OptMap expected;
  };
  // The code may be the number 1 or the text "1"; with code 0 the result is ignored even if it is
  // readable. Decoding must give an object: the list [1,2], broken text and a missing result lead
  // to nullopt, not to an error.
  const Case cases[] = {
      {R"({"code":1,"result":"{\"appId\":\"x\",\"build\":12}"})",
       MapOf(R"({"appId":"x","build":12})")},
      {R"({"code":"1","result":"{\"a\":1}"})", MapOf(R"({"a":1})")},
      {R"({"code":0,"result":"{\"a\":1}"})", std::nullopt},
      {R"({"code":1,"result":"[1,2]"})", std::nullopt},
      {R"({"code":1,"result":"not json"})", std::nullopt},
      {R"({"code":1})", std::nullopt},
  };
  for (const Case& c : cases) {
    host->ScriptKeyed("VelmoSDK", "trn_getAppInfo", c.answer);
    EXPECT_EQ(VelmoSDK::getAppInfo(), c.expected) << c.answer;
  }
  // A result that has no text (a nested object) cannot be converted: the caller gets the error.
  host->ScriptKeyed("VelmoSDK", "trn_getAppInfo", R"({"code":1,"result":{"a":1}})");
  EXPECT_THROW(VelmoSDK::getAppInfo(), bridge::ConversionError);
  host->ScriptKeyed("VelmoSDK", "trn_getAppInfo", std::nullopt);
  // When the host gives no answer at all, the caller gets a BridgeError instead of the nullopt
  // that stands for an unusable result.
  EXPECT_THROW(VelmoSDK::getAppInfo(), bridge::BridgeError);
}

// In contrast to getAppInfo, the code plays no part: code 0 with the text "7" still gives 7.
TEST_F(VelmoSDKTest, GetSDKStatusConvertsTheResultWhateverTheCode) {
  host->ScriptKeyed("VelmoSDK", "trn_getSdkStatus", R"({"code":0,"result":"7"})");
  EXPECT_EQ(VelmoSDK::GetSDKStatus(), 7);
  host->ScriptKeyed("VelmoSDK", "trn_getSdkStatus", R"({"code":1})");
  // A missing result converts to 0 even though the code is 1, so a caller cannot tell it from a
  // reported status of 0.
  EXPECT_EQ(VelmoSDK::GetSDKStatus(), 0);
  host->ScriptKeyed("VelmoSDK", "trn_getSdkStatus", R"({"code":1,"result":"ready"})");
  // Text that is no number is an error and does not turn into 0.
  EXPECT_THROW(VelmoSDK::GetSDKStatus(), bridge::ConversionError);
}

// Adds an upload helper and a record of outcomes to the facade fixture. An upload is answered by
// session number and not by key, so the tests need the number taken from the envelope just sent.
class UploadLogTest : public VelmoSDKTest {
 protected:
  // What the upload action was called with. The texts stay optional, so an empty error message and
  // a missing one compare as different.
  struct Outcome {
    bool isSuccess;
    Text url, errorMsg;
    bool operator==(const Outcome&) const = default;
  };

  // Starts an upload and returns its session number.
  std::int64_t Upload(bool withAction = true) {
    // Leaves the new upload as the sole envelope, so that the single session expected below is its
    // own.
    host->ClearCalls();
    if (withAction) {
      // Adds to the fixture's outcomes, which lasts for the whole test, so an answer posted after
      // this helper returns still has somewhere to go.
      VelmoSDK::UploadLog([this](bool ok, Text url, Text err) {
        outcomes.push_back({ok, std::move(url), std::move(err)});
      });
    } else {
      VelmoSDK::UploadLog({});
    }
    auto sessions = Sessions();
    // EXPECT is used because an ASSERT needs a function returning void. The empty case is
    // therefore handled by hand below with -1.
    EXPECT_EQ(sessions.size(), 1u);
    EXPECT_TRUE(Keyed().empty());
    return sessions.empty() ? -1 : sessions[0].map.Find("session")->AsInt();
  }

  // Grows over several uploads; a test that loops over cases has to clear it itself.
  std::vector<Outcome> outcomes;
};

TEST_F(UploadLogTest, GoesOverTheSessionPathAsAnAsyncCallback) {
  Upload();
  const auto calls = host->Calls();
  ASSERT_EQ(calls.size(), 1u);
  const host::Envelope& e = calls[0];
  EXPECT_EQ(e.module, "VelmoSDK");
  EXPECT_EQ(e.method, "trn_uploadLog");
  // An empty map is sent as parameters, not a missing value.
  EXPECT_EQ(*e.Params(), sdk::core::Value(Map()));
  EXPECT_EQ(*e.map.Find("registerType"), sdk::core::Value(0));
}

// The action gets one text or the other: the url after success, the error message after failure.
// The text belonging to the outcome must be there, or the answer fails to convert and the action
// is not called.
TEST_F(UploadLogTest, AnswerDecidesWhatTheActionGets) {
  struct Case {
    const char* name;
    std::optional<std::string> args;
    std::optional<Outcome> expected;  // nullopt: the action is not called
  };
  // isSuccess follows the general boolean rule, so "True" is true while 0 and an absent key are
  // false. The number 5 as url becomes the text "5". An empty error message is accepted, yet a
  // failure that carries just a url is refused.
  const Case cases[] = {
      {"success", R"({"isSuccess":true,"url":"https://x/log.zip"})",
       Outcome{true, "https://x/log.zip", std::nullopt}},
      {"success as text, numeric url", R"({"isSuccess":"True","url":5})",
       Outcome{true, "5", std::nullopt}},
      {"failure", R"({"isSuccess":false,"errorMsg":"网络错误"})",
       Outcome{false, std::nullopt, "网络错误"}},
      {"isSuccess absent counts as failure", R"({"errorMsg":"e"})",
       Outcome{false, std::nullopt, "e"}},
      {"failure with empty message", R"({"isSuccess":0,"errorMsg":""})",
       Outcome{false, std::nullopt, ""}},
      {"success without url", R"({"isSuccess":true})", std::nullopt},
      {"success with null url", R"({"isSuccess":true,"url":null})", std::nullopt},
      {"failure without message", R"({"isSuccess":false,"url":"u"})", std::nullopt},
      {"unreadable isSuccess", R"({"isSuccess":"maybe","url":"u"})", std::nullopt},
      {"no argument map", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The vector belongs to the fixture and still holds the outcome of the previous case.
    outcomes.clear();
    const std::int64_t session = Upload();
    host->PostSession(session, sdk::core::Value(0),
                      c.args ? std::optional<Map>(MapOf(*c.args)) : std::nullopt, Delivery::kNow);
    if (c.expected) {
      EXPECT_EQ(outcomes, std::vector<Outcome>{*c.expected});
      // A delivered answer ends the session, so its number is no longer registered.
      EXPECT_FALSE(TarnAgent::Instance().IsRegistered(session));
      // Answered once: a second answer for the same session reaches nobody.
      host->PostSession(session, sdk::core::Value(0), MapOf(*c.args), Delivery::kNow);
      // The count would be 2 if the action had outlived its first answer.
      EXPECT_EQ(outcomes.size(), 1u);
    } else {
      EXPECT_TRUE(outcomes.empty());
      // The conversion failure went to the session path, which keeps the action.
      EXPECT_TRUE(TarnAgent::Instance().IsRegistered(session));
    }
  }
}

TEST_F(UploadLogTest, WithoutAnActionTheAnswerIsConsumedQuietly) {
  const std::int64_t session = Upload(/*withAction=*/false);
  // The session is registered even though no action was given, so the answer has an entry to meet.
  EXPECT_TRUE(TarnAgent::Instance().IsRegistered(session));
  // Empties the log so that the check below covers the delivery alone.
  log->Clear();
  // With an action, an answer without a map fails to convert and keeps the session. Here there is
  // nothing to convert for, so no error is written and the session is dropped.
  host->PostSession(session, sdk::core::Value(0), std::nullopt, Delivery::kNow);
  EXPECT_TRUE(Errors().empty());
  EXPECT_FALSE(TarnAgent::Instance().IsRegistered(session));
}

TEST_F(VelmoSDKTest, UnregisterAllCallbacksForgetsEveryRecordOfEveryFacade) {
  int runs = 0;
  VelmoSDK::Init([&] { ++runs; });
  VelmoSDK::updateGamePlayer("n", "p", "s", "", "", [&](bool) { ++runs; });
  // Filed directly with the registry, past VelmoSDK, to show that the clearing reaches keys this
  // facade does not own.
  NativeAgentManager::RegisterCallback(801, [&] { ++runs; });  // another facade's listener
  VelmoSDK::UploadLog([&](bool, Text, Text) { ++runs; });
  // The session number has to be read now, as it is needed to post an answer after the
  // registration has gone.
  const std::int64_t session = Sessions().at(0).map.Find("session")->AsInt();

  VelmoSDK::UnregisterAllCallbacks();
  // Init accounts for two envelopes, updateGamePlayer and UploadLog for one each. Registering key
  // 801 sent nothing.
  EXPECT_EQ(host->Calls().size(), 4u);  // nothing sent by the clearing itself

  // The map would satisfy the updateGamePlayer parse, so a callback that does not run is really
  // gone and not held back by bad input.
  for (int key : {101, 100, 801}) host->PostKeyed(key, Map{{"isSuccess", true}}, Delivery::kNow);
  // A complete success answer, for the same reason: with the action still registered it would
  // raise runs.
  host->PostSession(session, sdk::core::Value(0), Map{{"isSuccess", true}, {"url", "u"}},
                    Delivery::kNow);
  EXPECT_EQ(runs, 0);
  EXPECT_FALSE(TarnAgent::Instance().IsRegistered(session));
  for (int key : {101, 100, 801}) EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(key), 0u);
}

TEST_F(VelmoSDKTest, SetLogEnabledDrivesTheBridgeSwitch) {
  // The facade's switch is expected to show up in bridge::SDKLog, which other parts of the bridge
  // consult.
  VelmoSDK::SetLogEnabled(false);
  EXPECT_FALSE(bridge::SDKLog::IsLogEnabled());
  VelmoSDK::Online(VelmoPlayerInfo("", "", "", "", ""), "1");
  // Both calls are refused, but just this one leaves a message, because online writes to the
  // engine log and Online to the log switched off above.
  VelmoSDK::online("", "", "", "", "");
  EXPECT_EQ(Errors(), std::vector<std::string>{"playerId, serverId, appVersion 不能为空"});
  VelmoSDK::SetLogEnabled(true);
  EXPECT_TRUE(bridge::SDKLog::IsLogEnabled());
  // Neither the refused calls nor the switching sends anything to the host.
  EXPECT_TRUE(host->Calls().empty());
}

// Fixes the number and the code text of the listed languages. The number is what setAppLanguage
// sends, 20 for TraditionalCH, so reordering the enum would change the messages to the native
// side.
TEST_F(VelmoSDKTest, LanguageValuesAndCodes) {
  struct Row {
    VelmoAppLanguage language;
    int value;
    // Serves both directions: the expected text for the language and the input for looking the
    // language up again.
    const char* code;
  };
  const Row rows[] = {
      {VelmoAppLanguage::Arabic, 0, "ar"},
      {VelmoAppLanguage::English, 1, "en"},
      {VelmoAppLanguage::Deutsch, 2, "de"},
      {VelmoAppLanguage::Spanish, 3, "es"},
      {VelmoAppLanguage::French, 4, "fr"},
      {VelmoAppLanguage::Russian, 5, "ru"},
      {VelmoAppLanguage::Italian, 6, "it"},
      {VelmoAppLanguage::Portugal, 7, "pt"},
      {VelmoAppLanguage::Farsi, 8, "fa"},
      {VelmoAppLanguage::Turkey, 9, "tr"},
      {VelmoAppLanguage::Korea, 10, "ko"},
      {VelmoAppLanguage::Japanese, 11, "ja"},
      {VelmoAppLanguage::Thailand, 12, "th"},
      {VelmoAppLanguage::Indonesia, 13, "id"},
      {VelmoAppLanguage::Polski, 14, "pl"},
      {VelmoAppLanguage::Romanian, 15, "ro"},
      {VelmoAppLanguage::Dutch, 16, "nl"},
      {VelmoAppLanguage::Vietnamese, 17, "vi"},
      {VelmoAppLanguage::Sweden, 18, "sv"},
      {VelmoAppLanguage::SimplifiedCH, 19, "zh-CN"},
      {VelmoAppLanguage::TraditionalCH, 20, "zh-TW"},
      {VelmoAppLanguage::Malay, 21, "ms"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(static_cast<int>(r.language), r.value);
    EXPECT_EQ(VelmoSDK::getAppLanguageCodeString(r.language), r.code);
    // The way back from code to language. It also requires the codes to differ, since two
    // languages with the same code could not both be found again.
    EXPECT_EQ(bridge::EnumDescriptionHelper<VelmoAppLanguage>::ToEnum(r.code), r.language);
  }
  // A value without a description falls back to its number as text instead of failing.
  EXPECT_EQ(VelmoSDK::getAppLanguageCodeString(static_cast<VelmoAppLanguage>(42)), "42");
  EXPECT_TRUE(host->Calls().empty());  // the lookup is local
}

}  // namespace

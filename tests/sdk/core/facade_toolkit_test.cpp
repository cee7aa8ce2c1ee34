/*
 * Runs the facade helpers against a scripted host: parsers turn a map into typed arguments,
 * registration helpers tie them to callbacks under integer keys, and endpoints send requests and
 * convert the replies. Replies are scripted and callbacks registered first; a post with
 * Delivery::kNow then runs the callbacks before it returns, so the next line can check them. The
 * later tests add listeners owned by their records, one-shot success and failure records that
 * settle each other, and sessions numbered in sending order. Callback records sit in the shared
 * NativeAgentManager instance, so a test that loops over cases has to empty it between rounds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/sdk_log.h"
#include "sdk/core/facade.h"
#include "support/bridge_test.h"

namespace {

using bridge::NativeAgentManager;
using host::Delivery;
using namespace sdk::core;
using testing_support::BridgeTest;
using testing_support::MapOf;

class FacadeToolkitTest : public BridgeTest {};

TEST_F(FacadeToolkitTest, ParsersReadTheirFieldsInOrderAndNeedAMap) {
  // Fields pair up by position with the arguments after the map: isSuccess fills ok, unreadCount
  // fills n and data fills the optional map. Reordering the fields means reordering the arguments
  // too.
  auto parse = Parse(Field{"isSuccess", bridge::conv::ToBool},
                     Field{"unreadCount", bridge::conv::ToInt32}, Field{"data", MapOrFail});
  // These conversions are lenient: upper-case "TRUE" is read as true, and ToInt32 cuts 2.5 to 2.
  // The Int32Text rules refuse a fraction, so swapping one for the other changes which host data
  // gets through.
  Map m = MapOf(R"({"isSuccess":"TRUE","unreadCount":2.5,"data":{"a":1}})");
  bool ok = false;
  std::int32_t n = -1;
  OptMap data;
  parse(&m, ok, n, data);
  EXPECT_TRUE(ok);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(data, MapOf(R"({"a":1})"));
  EXPECT_THROW(parse(nullptr, ok, n, data), bridge::ConversionError);
  Map bad = MapOf(R"({"data":[1]})");
  EXPECT_THROW(parse(&bad, ok, n, data), bridge::ConversionError);
}

TEST_F(FacadeToolkitTest, DepartingRulesSayWhatTheyAccept) {
  struct Case {
    const char* json;
    std::optional<bool> textFormBool;
    std::optional<std::int32_t> textFormInt;
    bool isMap;
  };
  const Case cases[] = {
      {R"({"v":true})", true, std::nullopt, false},
      {R"({"v":"False"})", false, std::nullopt, false},
      {R"({"v":1})", std::nullopt, 1, false},
      {R"({"v":"12"})", std::nullopt, 12, false},
      {R"({"v":"12.5"})", std::nullopt, std::nullopt, false},
      {R"({})", std::nullopt, std::nullopt, false},
      {R"({"v":{}})", std::nullopt, std::nullopt, true},
  };
  for (const Case& c : cases) {
    Map m = MapOf(c.json);
    const Value* v = m.Find("v");
    // Asks whether a value is expected, not what it is: "False" holds an engaged optional with
    // false inside and belongs in this branch. An empty optional means the rule has to throw, as
    // it does for the number 1.
    if (c.textFormBool) {
      EXPECT_EQ(BoolTextRequired(v), *c.textFormBool) << c.json;
    } else {
      EXPECT_THROW(BoolTextRequired(v), bridge::ConversionError) << c.json;
    }
    if (c.textFormInt) {
      EXPECT_EQ(Int32TextRequired(v), *c.textFormInt) << c.json;
    } else {
      EXPECT_THROW(Int32TextRequired(v), bridge::ConversionError) << c.json;
    }
    EXPECT_EQ(MapOrNone(v).has_value(), c.isMap) << c.json;
  }
}

TEST_F(FacadeToolkitTest, MissingCallbackPolicies) {
  int runs = 0;
  NativeAgentManager::RegisterCallback(703, [&runs] { ++runs; });
  // Skip treats an empty callback as no request at all, while NoRecord below treats it as a
  // request to clear the key.
  RegisterReplacing(703, std::function<void()>(), OnMissing::Skip());
  host->PostKeyed(703, Map{}, Delivery::kNow);
  EXPECT_EQ(runs, 1);  // skipped: the earlier record stays

  RegisterReplacing(703, std::function<void()>(), OnMissing::NoRecord());
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(703), 0u);  // removed, nothing added

  NativeAgentManager::RegisterCallback(801, [&runs] { ++runs; });
  // Refuse returns false, logs its line on the given channel and leaves the earlier record in
  // place, so a caller can stop before asking the host for anything.
  EXPECT_FALSE(RegisterReplacing(801, std::function<void()>(),
                                 OnMissing::Refuse(LogChannel::kSdkError, "no callback")));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"no callback"}));
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(801), 1u);
  // The earlier record would add 1 and the new one adds 10. Starting from 1, a total of 11 shows
  // that the old record is gone; 12 would mean that both ran.
  EXPECT_TRUE(RegisterReplacing(
      801, [&runs] { runs += 10; }, OnMissing::Refuse()));
  host->PostKeyed(801, Map{}, Delivery::kNow);
  EXPECT_EQ(runs, 11);  // the refusing form replaced the earlier record once it had one

  RegisterOnce(705, std::function<void()>());
  RegisterAdded(705, std::function<void()>());
  EXPECT_FALSE(NativeAgentManager::Instance().HasCallbackList(705));
}

TEST_F(FacadeToolkitTest, RegistrationStylesBehaveAsTheirNamesSay) {
  std::vector<int> seen;
  auto parse = Parse(Field{"n", bridge::conv::ToInt32});
  RegisterOnce(705, parse, [&seen](std::int32_t n) { seen.push_back(n); });
  RegisterOnce(705, parse, [&seen](std::int32_t n) { seen.push_back(10 * n); });
  RegisterReplacing(
      704, parse, [&seen](std::int32_t n) { seen.push_back(100 * n); }, OnMissing::NoRecord());
  RegisterReplacing(
      704, parse, [&seen](std::int32_t n) { seen.push_back(1000 * n); }, OnMissing::NoRecord());
  RegisterAdded(2001, parse, [&seen](std::int32_t n) { seen.push_back(-n); });
  RegisterAdded(2001, parse, [&seen](std::int32_t n) { seen.push_back(-n); });
  // The first post of 705 runs both one-shot records (1, 10) and the second finds none. Key 704
  // holds just its second callback, giving 1000, and 2001 keeps both equal callbacks, giving -1
  // twice.
  for (int key : {705, 705, 704, 2001}) host->PostKeyed(key, Map{{"n", 1}}, Delivery::kNow);
  EXPECT_EQ(seen, (std::vector<int>{1, 10, 1000, -1, -1}));
}

TEST_F(FacadeToolkitTest, EndpointHelpersShareOneParamsForm) {
  constexpr Endpoint kM{"M"};
  // The result is text, and 40000 fits 32 bits but exceeds the 16-bit maximum of 32767. One
  // scripted reply therefore serves the converting and the failing calls below.
  host->ScriptKeyed("M", "trn_int", R"({"code":1,"result":"40000"})");
  host->ScriptKeyed("M", "trn_json", R"({"code":1,"result":"{\"a\":1}"})");
  // The text is valid JSON but a list, so DecodeResultMap gives no map for it rather than an empty
  // one.
  host->ScriptKeyed("M", "trn_text", R"({"code":1,"result":"[1]"})");
  const Params one = Params::Of("k", 1);
  constexpr Fallback kBad{std::int16_t{-1}, LogChannel::kEngineError, "bad"};

  kM.Fire("trn_fire");
  kM.Fire("trn_fire", one);
  EXPECT_EQ(kM.Get("trn_int", bridge::conv::ToInt32), 40000);
  EXPECT_EQ(kM.Get("trn_int", one, bridge::conv::ToInt32), 40000);
  EXPECT_THROW(kM.Get("trn_int", bridge::conv::ToInt16), bridge::ConversionError);
  // The reply that made Get throw now yields the fallback -1 and one "bad" line per call, two in
  // all. The 32-bit guarded call converts, so its "x" is not logged.
  EXPECT_EQ(kM.GuardedGet("trn_int", bridge::conv::ToInt16, kBad), -1);
  EXPECT_EQ(kM.GuardedGet("trn_int", one, bridge::conv::ToInt16, kBad), -1);
  EXPECT_EQ(
      kM.GuardedGet("trn_int", bridge::conv::ToInt32, Fallback{0, LogChannel::kSdkError, "x"}),
      40000);
  EXPECT_EQ(Errors(), (std::vector<std::string>{"bad", "bad"}));
  EXPECT_EQ(DecodeResultMap(kM.Call("trn_json")), MapOf(R"({"a":1})"));
  EXPECT_EQ(DecodeResultMap(kM.Call("trn_text", one)), std::nullopt);

  // Every form without Params sends no "method_params"; every form with it sends {"k":1}.
  std::vector<std::pair<std::string, std::optional<Map>>> sent;
  for (const host::Envelope& e : Keyed()) {
    ASSERT_EQ(e.module, "M");
    const Value* params = e.Params();
    // Keeps missing parameters distinct from an empty map. A request is recorded even if its
    // result then fails to convert, so the throwing Get has its own entry, the fifth expected one.
    sent.emplace_back(e.method, params ? std::optional<Map>(params->AsMap()) : std::nullopt);
  }
  const Map k = MapOf(R"({"k":1})");
  const std::vector<std::pair<std::string, std::optional<Map>>> expected = {
      {"trn_fire", std::nullopt},
      {"trn_fire", k},
      {"trn_int", std::nullopt},
      {"trn_int", k},
      {"trn_int", std::nullopt},
      {"trn_int", std::nullopt},
      {"trn_int", k},
      {"trn_int", std::nullopt},
      {"trn_json", std::nullopt},
      {"trn_text", k}};
  EXPECT_EQ(sent, expected);
}

TEST_F(FacadeToolkitTest, EndpointRaisesOnAnUnusableAnswer) {
  constexpr Endpoint kM{"M"};
  host->ScriptKeyed("M", "trn_none", std::nullopt);
  host->ScriptKeyed("M", "trn_list", "[1]");
  constexpr Fallback kZero{0, LogChannel::kEngineError, "unused"};
  EXPECT_THROW(kM.Fire("trn_none"), bridge::BridgeError);
  // The scripted answer is a bare list, not an object with a code and a result. The fallback
  // stands in for a result that does not convert; an unusable answer still raises, and the
  // fallback's line is not logged.
  EXPECT_THROW(kM.GuardedGet("trn_list", bridge::conv::ToInt32, kZero), bridge::BridgeError);
  const std::vector<std::string> errors = Errors();
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "unused"), 0);
}

TEST_F(FacadeToolkitTest, ParamsBuilderOptionalForms) {
  Params p;
  // Leaving a key out and sending null are different forms. Of the eleven calls, TextIfNotEmpty
  // drops the empty "b" and MapIfGiven drops "f", while an empty Text or OptMap given to Set stays
  // as null and MapOrEmpty writes {}.
  p.Set("a", TextValue(std::nullopt))
      .TextIfNotEmpty("b", std::string())
      .TextIfNotEmpty("c", std::string("x"))
      .MapOrNull("d", std::nullopt)
      .MapOrEmpty("e", std::nullopt)
      .MapIfGiven("f", std::nullopt)
      .MapIfGiven("g", Map{{"k", 1}})
      .Set("h", Text("t"))
      .Set("i", Text())
      .Set("j", OptMap())
      .Set("l", std::string("s"));
  EXPECT_EQ(p.map(), MapOf(R"({"a":null,"c":"x","d":null,"e":{},"g":{"k":1},"h":"t","i":null,
                               "j":null,"l":"s"})"));
  EXPECT_EQ(Params::Of("url", Text()).map(), MapOf(R"({"url":null})"));
  EXPECT_EQ(Params::Of("n", 3).map(), MapOf(R"({"n":3})"));
  EXPECT_EQ(Params::Whole(std::nullopt).map(), Map());
  EXPECT_EQ(Params::Whole(MapOf(R"({"a":1})")).map(), MapOf(R"({"a":1})"));
}

TEST_F(FacadeToolkitTest, ReportChannelsObeyTheSwitchOrNot) {
  // With logging switched off the SDK channel falls silent, yet the engine channel still reports.
  // A failure that has to show up regardless belongs on the engine channel.
  bridge::SDKLog::SetLogEnabled(false);
  Report(LogChannel::kSdkError, "sdk");
  Report(LogChannel::kEngineError, "engine");
  EXPECT_EQ(Errors(), (std::vector<std::string>{"engine"}));
}

// --- listener adaptor --------------------------------------------------------------------

class Listener {
 public:
  virtual ~Listener() = default;
  virtual void OnText(const std::string& text) = 0;
  virtual void OnPair(std::int32_t code, const OptMap& data) = 0;
};

// Records the calls in order and notes whether a map came along, not what it held.
class RecordingListener : public Listener {
 public:
  void OnText(const std::string& text) override { seen.push_back(text); }
  void OnPair(std::int32_t code, const OptMap& data) override {
    seen.push_back(std::to_string(code) + (data ? "+map" : "-map"));
  }
  // Being const, it has BindListener take a const member function, and the counter must be mutable
  // for that.
  void Ping() const { ++pings; }
  std::vector<std::string> seen;
  mutable int pings = 0;
};

const auto kTextParse = Parse(Field{"text", bridge::conv::ToText});
// ToInt32 also accepts the text "7", and MapOrFail takes a missing "data" as no map. Both the
// keyed and the session tests use this parser.
const auto kPairParse = Parse(Field{"code", bridge::conv::ToInt32}, Field{"data", MapOrFail});

TEST_F(FacadeToolkitTest, BoundListenerLivesAsLongAsItsRecord) {
  auto listener = std::make_shared<RecordingListener>();
  std::weak_ptr<RecordingListener> alive = listener;
  // A method named through the base class binds to a pointer to the derived one. The bound
  // callbacks share ownership, so the records keep the listener alive after the local pointer is
  // reset, and the raw pointer is good until they are removed.
  RegisterReplacing(901, kTextParse, BindListener(listener, &Listener::OnText),
                    OnMissing::NoRecord());
  RegisterAdded(902, kPairParse, BindListener(listener, &RecordingListener::OnPair));
  RegisterAdded(903, BindListener(listener, &RecordingListener::Ping));
  RecordingListener* raw = listener.get();
  listener.reset();
  ASSERT_FALSE(alive.expired());  // the records keep the game's listener

  host->PostKeyed(901, MapOf(R"({"text":"a"})"), Delivery::kNow);
  host->PostKeyed(902, MapOf(R"({"code":"7","data":{}})"), Delivery::kNow);
  host->PostKeyed(902, MapOf(R"({"code":8})"), Delivery::kNow);
  host->PostKeyed(903, Map{}, Delivery::kNow);
  EXPECT_EQ(raw->seen, (std::vector<std::string>{"a", "7+map", "8-map"}));
  EXPECT_EQ(raw->pings, 1);

  NativeAgentManager::Instance().RemoveAllNativeCallbacks();
  EXPECT_TRUE(alive.expired());
}

TEST_F(FacadeToolkitTest, MissingListenerFollowsTheRegistrationPolicy) {
  std::shared_ptr<RecordingListener> none;
  // Binding to a null listener gives an empty callable, which is why the missing-callback policies
  // work for listeners unchanged: NoRecord clears 901, RegisterOnce adds nothing under 902, and
  // Refuse returns false for 903.
  EXPECT_FALSE(BindListener(none, &Listener::OnText));
  NativeAgentManager::RegisterCallback(901, [] {});
  RegisterReplacing(901, kTextParse, BindListener(none, &Listener::OnText), OnMissing::NoRecord());
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(901), 0u);
  RegisterOnce(902, kTextParse, BindListener(none, &Listener::OnText));
  EXPECT_FALSE(NativeAgentManager::Instance().HasCallbackList(902));
  EXPECT_FALSE(RegisterReplacing(903, kTextParse, BindListener(none, &Listener::OnText),
                                 OnMissing::Refuse(LogChannel::kSdkError, "listener is null")));
  EXPECT_EQ(Errors(), (std::vector<std::string>{"listener is null"}));
}

// --- paired one-shot records -------------------------------------------------------------

constexpr std::int32_t kGetOk = 1101;
constexpr std::int32_t kSetOk = 1102;
// Both kinds of request fail under this one key, and the posted map does not say which request it
// answers. Settling the pairs is what keeps a failure away from requests that have already
// succeeded.
constexpr std::int32_t kFail = 1103;
const auto kCodeParse = Parse(Field{"errorCode", Int32TextRequired});

// One request of a pair: its success and its failure land in `heard` under its name.
void Request(std::string name, std::int32_t okKey, std::vector<std::string>& heard) {
  // The name is copied into both callbacks because they run after this function returns; heard is
  // held by reference and has to outlive the records.
  RegisterPairedOnce(OnceRecord(okKey, [&heard, name] { heard.push_back(name + " ok"); }),
                     OnceRecord(kFail, kCodeParse, [&heard, name](std::int32_t code) {
                       heard.push_back(name + " failed " + std::to_string(code));
                     }));
}

TEST_F(FacadeToolkitTest, AnsweredRequestsLeaveNoPartnerBehind) {
  std::vector<std::string> heard;
  Request("a", kGetOk, heard);
  Request("b", kGetOk, heard);
  host->PostKeyed(kGetOk, Map{}, Delivery::kNow);  // answers both pending requests
  EXPECT_EQ(Records(kGetOk), 0u);
  EXPECT_EQ(Records(kFail), 0u);

  Request("c", kGetOk, heard);
  host->PostKeyed(kFail, Map{{"errorCode", 5}}, Delivery::kNow);
  host->PostKeyed(kFail, Map{{"errorCode", 6}}, Delivery::kNow);
  EXPECT_EQ(heard, (std::vector<std::string>{"a ok", "b ok", "c failed 5"}));
  EXPECT_EQ(Records(kGetOk), 0u);
  EXPECT_EQ(Records(kFail), 0u);
}

TEST_F(FacadeToolkitTest, SharedFailureKeyDropsOnlyThePartnersOfTheAnsweredRequests) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::int32_t>> requests;  // in order
    std::int32_t success;                                        // the key answered first
    std::vector<std::string> heard;
  };
  // Success settles the pending requests of its key and removes just their failure records,
  // wherever those sit in the list. In the third case both gets succeed, so the later 9 reaches
  // set alone, although its record lies between theirs.
  const auto cases = std::to_array<Case>({
      {"set before get, get answered",
       {{"set", kSetOk}, {"get", kGetOk}},
       kGetOk,
       {"get ok", "set failed 9"}},
      {"get before set, set answered",
       {{"get", kGetOk}, {"set", kSetOk}},
       kSetOk,
       {"set ok", "get failed 9"}},
      {"two gets around a set, gets answered",
       {{"get1", kGetOk}, {"set", kSetOk}, {"get2", kGetOk}},
       kGetOk,
       {"get1 ok", "get2 ok", "set failed 9"}},
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The rounds share one registry, and a record left by a failing round would be heard in the
    // next.
    NativeAgentManager::Instance().RemoveAllNativeCallbacks();
    std::vector<std::string> heard;
    for (const auto& [name, key] : c.requests) Request(name, key, heard);
    host->PostKeyed(c.success, Map{}, Delivery::kNow);
    host->PostKeyed(kFail, Map{{"errorCode", 9}}, Delivery::kNow);
    EXPECT_EQ(heard, c.heard);
    for (std::int32_t key : {kGetOk, kSetOk, kFail}) EXPECT_EQ(Records(key), 0u) << key;
  }
}

TEST_F(FacadeToolkitTest, PartnerStaysWhenTheAnswerDoesNotParse) {
  std::vector<std::string> heard;
  Request("a", kGetOk, heard);
  // Calling the manager directly passes null data, which the parser refuses. The throw comes
  // before the pair is settled, so both records stay and the later success still answers the
  // request.
  EXPECT_THROW(NativeAgentManager::Instance().OnNativeCallback(kFail, nullptr),
               bridge::ConversionError);
  EXPECT_EQ(Records(kGetOk), 1u);
  EXPECT_EQ(Records(kFail), 1u);
  host->PostKeyed(kGetOk, Map{}, Delivery::kNow);
  EXPECT_EQ(heard, (std::vector<std::string>{"a ok"}));
  EXPECT_EQ(Records(kFail), 0u);
}

TEST_F(FacadeToolkitTest, RepeatedRequestInsideTheAnswerKeepsItsOwnPartner) {
  // The success callback asks again, and the host fails that new request at once, inside
  // the call: the failure reaches the new request only.
  std::vector<std::string> heard;
  host->OnKeyed("M", "trn_again", [&](const host::Envelope&) {
    host->PostKeyed(kFail, Map{{"errorCode", 3}}, Delivery::kNow);
    return std::optional<std::string>(R"({"code":1})");
  });
  // Posting success runs the first callback, which registers a new pair under the same keys and
  // fires. Failure 3 then arrives while the outer post is still running. The first pair must be
  // settled by then, or "first failed" would be heard, and the new success record must not run in
  // that same post.
  RegisterPairedOnce(
      OnceRecord(kGetOk,
                 [&] {
                   heard.push_back("first ok");
                   Request("again", kGetOk, heard);
                   Endpoint("M").Fire("trn_again");
                 }),
      OnceRecord(kFail, kCodeParse, [&](std::int32_t) { heard.push_back("first failed"); }));
  host->PostKeyed(kGetOk, Map{}, Delivery::kNow);
  EXPECT_EQ(heard, (std::vector<std::string>{"first ok", "again failed 3"}));
  EXPECT_EQ(Records(kGetOk), 0u);
  EXPECT_EQ(Records(kFail), 0u);
}

// The side without a callback is a silent record: its answer only settles the pair, so the
// request that succeeded hears no later failure.
TEST_F(FacadeToolkitTest, PairWithAMissingSideGetsASilentPartner) {
  std::vector<std::string> heard;
  const auto pair = [&] {
    RegisterPairedOnce(OnceRecord(kSetOk, std::function<void()>()),
                       OnceRecord(kFail, kCodeParse, [&](std::int32_t code) {
                         heard.push_back("failed " + std::to_string(code));
                       }));
  };
  pair();
  // The side without a callback still takes up a record, since its answer has to remove the
  // failure partner. In the second round this is what keeps "failed 2" from being heard.
  EXPECT_EQ(Records(kSetOk), 1u);
  host->PostKeyed(kFail, Map{{"errorCode", 1}}, Delivery::kNow);
  EXPECT_EQ(heard, (std::vector<std::string>{"failed 1"}));
  EXPECT_EQ(Records(kFail) + Records(kSetOk), 0u);

  pair();
  host->PostKeyed(kSetOk, Map{}, Delivery::kNow);
  EXPECT_EQ(Records(kFail) + Records(kSetOk), 0u);
  host->PostKeyed(kFail, Map{{"errorCode", 2}}, Delivery::kNow);
  EXPECT_EQ(heard, (std::vector<std::string>{"failed 1"}));

  // No callback on either side: nothing to settle, nothing registered.
  RegisterPairedOnce(OnceRecord(kSetOk, std::function<void()>()),
                     OnceRecord(kFail, kCodeParse, nullptr));
  EXPECT_EQ(Records(kFail) + Records(kSetOk), 0u);
}

// --- session completions -----------------------------------------------------------------

TEST_F(FacadeToolkitTest, SessionCompletionsUseTheKeyedParsers) {
  constexpr Endpoint kAd{"VelmoAd"};
  std::vector<std::string> heard;
  const auto record = [&heard](std::int32_t code, OptMap data) {
    heard.push_back(std::to_string(code) + (data ? "+map" : "-map"));
  };
  // Sessions count from 0 in sending order: trn_listen 0, trn_once 1, trn_plain 2, trn_none 3.
  // Inserting a request earlier shifts the numbers used in the replies below.
  kAd.Session("trn_listen", Completion(kPairParse, record), bridge::RegisterType::Listener);
  kAd.Session("trn_once", Params::Of("a", 1), Completion(kPairParse, record),
              bridge::RegisterType::AsyncCallback);
  kAd.Session("trn_plain", Completion([&heard] { heard.push_back("plain"); }),
              bridge::RegisterType::AsyncCallback);
  // A null handler makes an empty completion: the request still goes out as the fourth, but
  // nothing is registered for session 3.
  kAd.Session("trn_none", Completion(kPairParse, nullptr), bridge::RegisterType::AsyncCallback);

  const std::vector<host::Envelope> sent = Sessions();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].map.Find("args")->AsMap(), Map());  // no args: {}
  EXPECT_EQ(sent[0].map.Find("registerType")->AsInt(), 1);
  EXPECT_EQ(sent[1].map.Find("args")->AsMap(), MapOf(R"({"a":1})"));
  EXPECT_EQ(sent[1].map.Find("registerType")->AsInt(), 0);
  EXPECT_EQ(sent[0].module, "VelmoAd");
  EXPECT_FALSE(bridge::TarnAgent::Instance().IsRegistered(3));  // an empty completion

  // A listener answers twice; a failed parse leaves the one-shot session registered.
  host->PostSession(0, Value(1), MapOf(R"({"code":1,"data":{}})"), Delivery::kNow);
  host->PostSession(0, Value(1), MapOf(R"({"code":2})"), Delivery::kNow);
  // A one-shot session is used up by an answer that parses. This one throws, so session 1 remains,
  // and the next reply, with its code given as the text "4", is heard and then ends it.
  EXPECT_THROW(bridge::TarnAgent::Instance().HandleNativeCallback(
                   MapOf(R"({"session":1,"registerType":0,"args":{"data":5}})")),
               bridge::ConversionError);
  EXPECT_TRUE(bridge::TarnAgent::Instance().IsRegistered(1));
  host->PostSession(1, Value(0), MapOf(R"({"code":"4"})"), Delivery::kNow);
  EXPECT_FALSE(bridge::TarnAgent::Instance().IsRegistered(1));
  host->PostSession(2, Value(0), std::nullopt, Delivery::kNow);
  EXPECT_EQ(heard, (std::vector<std::string>{"1+map", "2-map", "4-map", "plain"}));
}

}  // namespace

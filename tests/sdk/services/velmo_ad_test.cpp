/*
 * Checks the rewarded-ads facade against a simulated host. The first use of the facade registers
 * four lasting listener sessions, and later events for showing, reward, failure and dismissal
 * arrive through them. A successful show puts an ad record into the facade's cache; an event finds
 * its record there by ad unit, and failure or dismissal takes it out again. Recording delegates
 * turn those events into text, and the cache, the pending sessions and the log lines are checked
 * beside them. The last tests cover a failed construction and a replaced player, where old
 * sessions must reach nobody.
 */
#include "sdk/services/velmo_ad.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/sdk_log.h"
#include "platform/process/process_state.h"
#include "sdk/services/velmo_local_push.h"
#include "session_services_test.h"
#include "support/bridge_test.h"

namespace {

using namespace sdk::services;
using services_test::SessionServicesTest;
using testing_support::MapOf;
using testing_support::ValueOf;

class DelegateRecorder : public RewardedAdDelegate {
 public:
  std::vector<std::string> calls;
  // Holding the records keeps them alive after the facade has dropped them from its cache, so
  // tests can still compare which object each event carried.
  std::vector<std::shared_ptr<RewardedAd>> ads;

  void OnAdClosed(const std::shared_ptr<RewardedAd>& ad) override { Note("closed", ad); }
  void OnAdFailedToShow(const std::shared_ptr<RewardedAd>& ad, std::int32_t code,
                        const std::string& message) override {
    Note("failed " + std::to_string(code) + " " + message, ad);
  }
  void OnAdDidShow(const std::shared_ptr<RewardedAd>& ad) override { Note("shown", ad); }
  void OnUserEarnedReward(const std::shared_ptr<RewardedAd>& ad) override {
    // std::to_string writes a floating amount with six decimals, so 2.5 is noted as "2.500000" and
    // 5 as "5.000000".
    Note("reward " + ad->type.value_or("-") + " " + std::to_string(ad->amount), ad);
  }

 private:
  void Note(const std::string& what, const std::shared_ptr<RewardedAd>& ad) {
    calls.push_back(ad->adUnitID.value_or("-") + " " + what);
    ads.push_back(ad);
  }
};

// A local-notification handler that notes the actions it receives.
class PushHandler : public LocalPushHandler {
 public:
  // The handler keeps a reference only, so the list must outlive the handler's registration.
  explicit PushHandler(std::vector<std::int32_t>& received) : received_(received) {}
  void OnReceived(std::int32_t action, OptMap) override { received_.push_back(action); }

 private:
  std::vector<std::int32_t>& received_;
};

class VelmoAdTest : public SessionServicesTest {
 protected:
  // The SDK log off, so that the info lines are the facade's own engine lines.
  void SetUp() override {
    SessionServicesTest::SetUp();
    bridge::SDKLog::SetLogEnabled(false);
  }
  // The ads facade made, its listener sessions recorded, and the recorder as its delegate.
  VelmoAd& Ads() {
    // Getting the instance is already enough to register the listeners; the delegate is set again
    // on each call.
    VelmoAd& ads = VelmoAd::Instance();
    ads.rewardedAdDelegate = delegate;
    return ads;
  }
  // Looks the listener up among the recorded calls, so it has to have been registered since the
  // calls were last cleared.
  host::Envelope Listener(std::string_view method) const { return OnlySession("VelmoAd", method); }
  // The result is pasted in as raw JSON: a caller that wants a text result must bring the quotes
  // and escapes itself, and one that wants an object passes it bare.
  void ScriptShow(std::string_view resultJson) {
    host->ScriptSession("VelmoAd", "trn_show",
                        R"({"code":1,"result":)" + std::string(resultJson) + "}");
  }
  // The fixture shares ownership, so the recorder survives a test that sets the facade's delegate
  // to null.
  std::shared_ptr<DelegateRecorder> delegate = std::make_shared<DelegateRecorder>();
};

TEST_F(VelmoAdTest, ConfigurationKeyTable) {
  Config config;
  // The content rating has no entry until it is set, whereas the two tags are always written, with
  // -1 while unspecified.
  EXPECT_EQ(config.ToHashtable(), (Map{{"kAdApplicationMute", false},
                                       {"kAdApplicationVolume", 1.0f},
                                       {"kAdTagForChildDirectedTreatment", -1},
                                       {"kAdRewardedConfigKeyTagForUnderAgeOfConsent", -1}}));
  // The enums go out as numbers: Teen is 3, True is 1 and False is 0.
  config.maxContentRating = MaxContentRating::Teen;
  config.applicationMuted = true;
  config.applicationVolume = 0.3f;
  config.tagForChildDirectedTreatment = TagForChildDirectedTreatment::True;
  config.tagForUnderAgeOfConsent = TagForUnderAgeOfConsent::False;
  EXPECT_EQ(config.ToHashtable(), (Map{{"kAdApplicationMute", true},
                                       {"kAdApplicationVolume", 0.3f},
                                       {"kAdTagForChildDirectedTreatment", 1},
                                       {"kAdMaxAdContentRating", 3},
                                       {"kAdRewardedConfigKeyTagForUnderAgeOfConsent", 0}}));
}

TEST_F(VelmoAdTest, FirstUseRegistersTheFourListenersInOrder) {
  // A static call counts as first use too: the listeners are registered before the show itself is
  // sent, so an event caused by the show already has a session to arrive at.
  VelmoAd::Show("u", "p", nullptr, false, "id");
  const auto calls = host->Calls();
  std::vector<std::string> methods;
  for (const auto& e : calls)
    methods.push_back(e.method + " " + std::to_string(e.map.Find("registerType")->AsInt()));
  EXPECT_EQ(methods,
            (std::vector<std::string>{"trn_registerUserDidEarnReward 1", "trn_registerDidPresent 1",
                                      "trn_registerdidFailToPresent 1", "trn_registerDidDismiss 1",
                                      "trn_show 0"}));
  // The direct reply to a registration does not end it; the four sessions stay open for events.
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ArgsOf(calls[i]), ValueOf("{}"));
    EXPECT_TRUE(Pending(calls[i]));
  }
}

TEST_F(VelmoAdTest, Envelopes) {
  // Made before the table runs, so that the listener registrations are not mixed into the call of
  // the first row.
  VelmoAd& ads = Ads();
  Map given{{"a", 1}};
  // The last column is 1 for Preload alone, the one request here whose session goes on after an
  // answer. A missing mediation map or placement is sent as null, while missing test devices are
  // sent as an empty list.
  ExpectSessionEnvelopes({
      {"StartWithMediationInfo",
       [&] {
         ads.StartWithMediationInfo(Map{{"k", "v"}}, Config(), {});
       },
       "VelmoAd", "trn_initialize",
       R"({"mediationInfo":{"k":"v"},"configuration":{"kAdApplicationMute":false,
           "kAdApplicationVolume":1,"kAdTagForChildDirectedTreatment":-1,
           "kAdRewardedConfigKeyTagForUnderAgeOfConsent":-1}})",
       0},
      {"StartWithMediationInfo without mediation",
       [&] { ads.StartWithMediationInfo(std::nullopt, Config(), {}); }, "VelmoAd", "trn_initialize",
       R"({"mediationInfo":null,"configuration":{"kAdApplicationMute":false,
           "kAdApplicationVolume":1,"kAdTagForChildDirectedTreatment":-1,
           "kAdRewardedConfigKeyTagForUnderAgeOfConsent":-1}})",
       0},
      {"Preload", [&] { ads.Preload("unit", [](PreloadResult) {}); }, "VelmoAd", "trn_preload",
       R"({"adUnitID":"unit"})", 1},
      {"StartPreload", [] { VelmoAd::StartPreload(); }, "VelmoAd", "trn_startPreload", "{}", 0},
      {"Show", [] { VelmoAd::Show("u1", "menu", nullptr, true, "id-1"); }, "VelmoAd", "trn_show",
       R"({"placemendID":"menu","uuid":"id-1","adUnitID":"u1","preload":true,"ext":{"uuid":"id-1"}})",
       0},
      {"Show with ext", [&] { VelmoAd::Show("u1", std::nullopt, &given, false, "id-2"); },
       "VelmoAd", "trn_show",
       R"({"placemendID":null,"uuid":"id-2","adUnitID":"u1","preload":false,
           "ext":{"a":1,"uuid":"id-2"}})",
       0},
      {"SetApplicationMuted", [&] { ads.SetApplicationMuted(true); }, "VelmoAd",
       "trn_setApplicationMuted", R"({"muted":true})", 0},
      {"SetApplicationVolume", [&] { ads.SetApplicationVolume(0.5f); }, "VelmoAd",
       "trn_applicationVolume", R"({"volume":0.5})", 0},
      {"HasLoadedAd", [&] { ads.HasLoadedAd("u1"); }, "VelmoAd", "trn_hasLoadedAd",
       R"({"adUnitID":"u1"})", 0},
      {"showAdInspector", [] { VelmoAd::showAdInspector(); }, "VelmoAd", "trn_showAdInspector",
       "{}", 0},
      {"testDeviceIdentifiers",
       [&] {
         ads.testDeviceIdentifiers({{"a", "b"}});
       },
       "VelmoAd", "trn_setTestDeviceIdentifiers", R"({"testDeviceIdentifiers":["a","b"]})", 0},
      {"testDeviceIdentifiers null", [&] { ads.testDeviceIdentifiers(std::nullopt); }, "VelmoAd",
       "trn_setTestDeviceIdentifiers", R"({"testDeviceIdentifiers":[]})", 0},
  });
  EXPECT_EQ(given, (Map{{"a", 1}, {"uuid", "id-2"}}));  // the caller's map holds the uuid
  // The null call replaced the earlier "a" and "b", and the getter reads that back as an empty
  // list.
  EXPECT_TRUE(ads.testDeviceIdentifiers().empty());
}

TEST_F(VelmoAdTest, StartWithoutConfigurationSendsNothing) {
  // The fixture turns the log off; this test needs it on to see the error line.
  bridge::SDKLog::SetLogEnabled(true);
  VelmoAd& ads = Ads();
  host->ClearCalls();
  bool called = false;
  ads.StartWithMediationInfo(Map(), std::nullopt, [&](bool, OptMap) { called = true; });
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_EQ(Errors(), std::vector<std::string>{"StartWithMediationInfo: config is null"});
  // No session number was used: the next request takes the one after the listeners'.
  VelmoAd::StartPreload();
  // The four listeners took sessions 0 to 3, so 4 shows that the refused start used up none.
  EXPECT_EQ(host->LastCall()->Session(), 4);
  EXPECT_FALSE(called);
}

TEST_F(VelmoAdTest, StartCompletionReadsSuccessEvenWithoutAHandler) {
  VelmoAd& ads = Ads();
  // Success and status are kept together, so the list shows both how often the completion ran and
  // with what.
  std::vector<std::pair<bool, OptMap>> heard;
  ads.StartWithMediationInfo(std::nullopt, Config(),
                             [&](bool ok, OptMap status) { heard.emplace_back(ok, status); });
  const auto start = OnlySession("VelmoAd", "trn_initialize");
  Answer(start, R"({"success":1})");  // no boolean text: the session waits on
  EXPECT_TRUE(heard.empty());
  // The same session can still be answered after a failed read. The text "True" is accepted
  // whatever its capital, and the status arrives as a map.
  Answer(start, R"({"success":"True","status":{"s":2}})");
  EXPECT_EQ(heard, (std::vector<std::pair<bool, OptMap>>{{true, MapOf(R"({"s":2})")}}));
  EXPECT_FALSE(Pending(start));

  // The first start is cleared away so that the lookup finds the second one.
  host->ClearCalls();
  ads.StartWithMediationInfo(std::nullopt, Config(), nullptr);
  const auto unheard = OnlySession("VelmoAd", "trn_initialize");
  EXPECT_TRUE(Pending(unheard));
  log->Clear();
  Answer(unheard, R"({})");  // read anyway: the error ends the delivery
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_TRUE(Pending(unheard));
  // Only "success" is read without a handler: a status that would not read is no error.
  log->Clear();
  // The status is 5, not a map, and would fail if it were read; success alone decides that the
  // session ends.
  Answer(unheard, R"({"success":false,"status":5})");
  EXPECT_TRUE(Errors().empty());
  EXPECT_FALSE(Pending(unheard));
}

TEST_F(VelmoAdTest, EachPreloadIsALastingSessionOfItsOwn) {
  VelmoAd& ads = Ads();
  std::vector<std::string> heard;
  // The leading digit tells the two handlers apart, which shows that answers to the first session
  // never reach the second.
  ads.Preload("a", [&](PreloadResult r) {
    heard.push_back("1 " + r.adUnitID.value_or("-") + " " + std::to_string(r.preloadedCount));
  });
  ads.Preload("b", [&](PreloadResult r) { heard.push_back("2 " + r.adUnitID.value_or("-")); });
  const auto preloads = SessionsTo("VelmoAd", "trn_preload");
  ASSERT_EQ(preloads.size(), 2u);
  // The result may be a JSON text or a plain object; both give the same kind of record, here with
  // counts 2 and 3.
  Answer(preloads[0], R"({"result":"{\"adUnitID\":\"a\",\"preloadedCount\":2}"})");
  Answer(preloads[0], R"({"result":{"adUnitID":"a","preloadedCount":3}})");
  Answer(preloads[0], R"({})");  // no result: the handler is not called
  log->Clear();
  Answer(preloads[0], R"({"result":"not json"})");
  // The last note comes from the text that does not parse: the handler still runs, with a default
  // record that has no unit and a count of 0.
  EXPECT_EQ(heard, (std::vector<std::string>{"1 a 2", "1 a 3", "1 - 0"}));
  ASSERT_EQ(Infos().size(), 1u);
  // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
  // parser's own wording open.
  EXPECT_EQ(Infos()[0].rfind("FromJson error: ", 0), 0u);
  EXPECT_TRUE(Pending(preloads[0]) && Pending(preloads[1]));
}

TEST_F(VelmoAdTest, ShowCachesOnlyAnAdWithAUnit) {
  struct Case {
    const char* result;  // the reply's "result" as JSON, or nullptr for none
    bool shown;
    bool logged;
  };
  // Only a non-empty unit makes the show succeed. A result that is absent, null or lacks a unit
  // fails quietly; text that does not parse fails with one info line.
  const Case cases[] = {
      {R"("{\"adUnitID\":\"u1\",\"type\":\"coin\",\"amount\":5}")", true, false},
      {R"({"adUnitID":"u2"})", true, false},
      {R"("{\"type\":\"coin\"}")", false, false},
      {R"("{\"adUnitID\":\"\"}")", false, false},
      {R"("not json")", false, true},
      {R"(null)", false, false},
      {nullptr, false, false},
  };
  VelmoAd& ads = Ads();
  // Running total: no event removes a record in this test, so the cache grows by one with each
  // successful case and ends at 2.
  std::size_t cached = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result ? c.result : "no result");
    if (c.result != nullptr) {
      ScriptShow(c.result);
    } else {
      host->ScriptSession("VelmoAd", "trn_show", R"({"code":1})");
    }
    log->Clear();
    EXPECT_EQ(VelmoAd::Show("x", "p", nullptr, false, "id"), c.shown);
    cached += c.shown ? 1 : 0;
    EXPECT_EQ(ads.CachedAds().size(), cached);
    EXPECT_EQ(Infos().size(), c.logged ? 1u : 0u);
  }
  // New records go to the end, so index 0 is still the ad of the first case.
  EXPECT_EQ(*ads.CachedAds()[0]->type, "coin");
  EXPECT_EQ(ads.CachedAds()[0]->amount, 5.0);
}

// The phone's side of a rewarded ad: loaded, shown, then presented, rewarded and dismissed,
// each event under the listener session the facade registered at its first use.
TEST_F(VelmoAdTest, TheAdFlowOnTheSimulatedPhone) {
  VelmoAd& ads = Ads();
  // The listeners' envelopes are taken before the show handler is installed, because that handler
  // answers their sessions and not the session of the show request.
  const auto present = Listener("trn_registerDidPresent");
  const auto reward = Listener("trn_registerUserDidEarnReward");
  const auto fail = Listener("trn_registerdidFailToPresent");
  const auto dismiss = Listener("trn_registerDidDismiss");
  std::vector<std::string> preloaded;
  host->OnSession("VelmoAd", "trn_preload", [&](const host::Envelope& request) {
    host->ReplyToSession(request,
                         MapOf(R"({"result":"{\"adUnitID\":\"u1\",\"preloadedCount\":1}"})"),
                         host::Delivery::kNextFrame);
    return std::optional<std::string>(R"({"code":1})");
  });
  host->ScriptSession("VelmoAd", "trn_hasLoadedAd", R"({"code":1,"result":true})");
  host->OnSession("VelmoAd", "trn_show", [&](const host::Envelope& request) {
    // The unit in the request picks the script: u1 is presented, rewarded and dismissed, and any
    // other unit fails to present.
    const std::string unit = request.Params()->AsMap().Find("adUnitID")->AsText();
    const std::string id = R"({"adUnitID":")" + unit + R"("})";
    if (unit == "u1") {
      // The three events are queued for the same frame and are delivered in the order they are
      // posted here.
      host->ReplyToSession(present, MapOf(id), host::Delivery::kNextFrame);
      host->ReplyToSession(reward, MapOf(R"({"adUnitID":"u1","type":"gem","amount":"2.5"})"),
                           host::Delivery::kNextFrame);
      host->ReplyToSession(dismiss, MapOf(id), host::Delivery::kNextFrame);
    } else {
      // The code is sent as the text "3" and must still reach the delegate as the number 3.
      host->ReplyToSession(
          fail, MapOf(R"({"adUnitID":")" + unit + R"(","code":"3","message":"no fill"})"),
          host::Delivery::kNextFrame);
    }
    // The inner object is a text, so its quotes are escaped. For u1 the whole reply reads
    // {"code":1,"result":"{\"adUnitID\":\"u1\"}"}.
    return std::optional<std::string>(R"({"code":1,"result":")" +
                                      std::string(R"({\"adUnitID\":\")") + unit + R"(\"}"})");
  });

  ads.Preload("u1", [&](PreloadResult r) { preloaded.push_back(*r.adUnitID); });
  Frames(1);
  EXPECT_EQ(preloaded, std::vector<std::string>{"u1"});
  ASSERT_TRUE(ads.HasLoadedAd("u1"));
  ASSERT_TRUE(VelmoAd::Show("u1", "menu", nullptr, true, "id-1"));
  EXPECT_TRUE(delegate->calls.empty());  // the events come with the next frame
  // By now Show has returned and cached the record, which the events need in order to find their
  // ad.
  Frames(1);
  EXPECT_EQ(delegate->calls,
            (std::vector<std::string>{"u1 shown", "u1 reward gem 2.500000", "u1 closed"}));
  // One record throughout, enriched by the reward, and gone after the dismissal.
  EXPECT_EQ(delegate->ads[0], delegate->ads[2]);
  EXPECT_TRUE(ads.CachedAds().empty());
  // The cache count of 1 is written before the reward, while the record is still held; the
  // dismissal adds no line.
  EXPECT_EQ(Infos(), (std::vector<std::string>{"OnAdShowedMethodInfo adUnitID: u1",
                                               "_rewardAdCache Count: 1",
                                               "user did earn reward adUnitID = u1"}));

  ASSERT_TRUE(VelmoAd::Show("u2", "menu", nullptr, true, "id-2"));
  Frames(1);
  EXPECT_EQ(delegate->calls.back(), "u2 failed 3 no fill");
  EXPECT_TRUE(ads.CachedAds().empty());
  // Neither delivered events nor the removal of an ad ends the listeners, which serve later shows
  // as well.
  EXPECT_TRUE(Pending(present) && Pending(reward) && Pending(fail) && Pending(dismiss));
}

TEST_F(VelmoAdTest, ListenerAnswersFindTheOldestCachedAd) {
  VelmoAd& ads = Ads();
  // The script stays in place for both shows, giving two separate records with the same unit.
  ScriptShow(R"("{\"adUnitID\":\"u1\",\"type\":\"coin\",\"amount\":5}")");
  VelmoAd::Show("u1", "p", nullptr, false, "a");
  VelmoAd::Show("u1", "p", nullptr, false, "b");
  const auto first = ads.CachedAds()[0];

  // An amount that does not read leaves the cached 5 as it was, and the reward is still reported,
  // on the older of the two records.
  Answer(Listener("trn_registerUserDidEarnReward"), R"({"adUnitID":"u1","amount":"lots"})");
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"u1 reward coin 5.000000"});
  EXPECT_EQ(delegate->ads.back(), first);

  // A failure that does not read changes nothing; one without a delegate removes silently.
  Answer(Listener("trn_registerdidFailToPresent"), R"({"adUnitID":"u1","code":"x","message":"m"})");
  // A missing message stops the event just as the unreadable code above does, so both records
  // remain.
  Answer(Listener("trn_registerdidFailToPresent"), R"({"adUnitID":"u1","code":"3"})");
  EXPECT_EQ(ads.CachedAds().size(), 2u);
  ads.rewardedAdDelegate = nullptr;
  // With all fields readable the failure takes out the oldest record even though nobody is there
  // to hear it.
  Answer(Listener("trn_registerdidFailToPresent"), R"({"adUnitID":"u1","code":3,"message":"m"})");
  ASSERT_EQ(ads.CachedAds().size(), 1u);
  EXPECT_NE(ads.CachedAds()[0], first);

  ads.rewardedAdDelegate = delegate;
  Answer(Listener("trn_registerDidDismiss"), R"({"adUnitID":""})");    // no unit: nothing
  Answer(Listener("trn_registerDidDismiss"), R"({"adUnitID":"u9"})");  // not cached: nothing
  Answer(Listener("trn_registerDidDismiss"), R"({"adUnitID":"u1"})");
  // The line before removed the last record, so this repeat finds nothing and "closed" is noted
  // once.
  Answer(Listener("trn_registerDidDismiss"), R"({"adUnitID":"u1"})");
  EXPECT_EQ(delegate->calls, (std::vector<std::string>{"u1 reward coin 5.000000", "u1 closed"}));
  EXPECT_TRUE(ads.CachedAds().empty());
}

TEST_F(VelmoAdTest, LoadedCheck) {
  VelmoAd& ads = Ads();
  host->ClearCalls();
  // An empty or absent unit is answered with false on the spot, before anything is sent.
  EXPECT_FALSE(ads.HasLoadedAd(""));
  EXPECT_FALSE(ads.HasLoadedAd(std::nullopt));
  EXPECT_TRUE(host->Calls().empty());
  // The result decides and not the code: code 0 with "TRUE" is true. A missing result is false,
  // and a text such as "yes" throws.
  host->ScriptSession("VelmoAd", "trn_hasLoadedAd", R"({"code":0,"result":"TRUE"})");
  EXPECT_TRUE(ads.HasLoadedAd("u"));
  host->ScriptSession("VelmoAd", "trn_hasLoadedAd", R"({"code":1})");
  EXPECT_FALSE(ads.HasLoadedAd("u"));
  host->ScriptSession("VelmoAd", "trn_hasLoadedAd", R"({"code":1,"result":"yes"})");
  EXPECT_THROW(ads.HasLoadedAd("u"), bridge::ConversionError);
}

// A delegate that lets go of itself inside each of its calls (the facade's hold on it is the
// only one) and then still uses its own members, as a game's self-removing delegate does.
class LetGoDelegate : public RewardedAdDelegate {
 public:
  explicit LetGoDelegate(std::vector<std::string>& heard) : heard_(heard) {}
  void OnAdClosed(const std::shared_ptr<RewardedAd>&) override { LetGo("closed"); }
  void OnAdFailedToShow(const std::shared_ptr<RewardedAd>&, std::int32_t,
                        const std::string&) override {
    LetGo("failed");
  }
  void OnAdDidShow(const std::shared_ptr<RewardedAd>&) override { LetGo("shown"); }
  void OnUserEarnedReward(const std::shared_ptr<RewardedAd>&) override { LetGo("reward"); }

 private:
  void LetGo(const std::string& what) {
    // If the facade did not hold the delegate for the length of the call, this would destroy it,
    // and the next line would read a dead name_.
    VelmoAd::Instance().rewardedAdDelegate = nullptr;
    heard_.push_back(what + " " + name_);
  }
  // Belongs to the test, so the note can still be read once the delegate is gone.
  std::vector<std::string>& heard_;
  std::string name_ = "by the delegate";
};

TEST_F(VelmoAdTest, ADelegateThatLetsGoOfItselfInItsCallLivesToItsEnd) {
  struct Row {
    std::string listener;
    std::string event;
    std::string heard;
  };
  const std::vector<Row> rows = {
      {"trn_registerDidPresent", R"({"adUnitID":"u1"})", "shown by the delegate"},
      {"trn_registerUserDidEarnReward", R"({"adUnitID":"u1","amount":1})",
       "reward by the delegate"},
      {"trn_registerdidFailToPresent", R"({"adUnitID":"u1","code":1,"message":"m"})",
       "failed by the delegate"},
      {"trn_registerDidDismiss", R"({"adUnitID":"u1"})", "closed by the delegate"},
  };
  // Taken directly and not through Ads(), which would set the fixture's recorder as the delegate.
  VelmoAd& ads = VelmoAd::Instance();
  ScriptShow(R"("{\"adUnitID\":\"u1\"}")");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.listener);
    // Every row caches an ad of its own first, so its event finds a record whatever the rows
    // before it removed.
    VelmoAd::Show("u1", "p", nullptr, false, "a");
    std::vector<std::string> heard;
    // No other pointer to the delegate is kept, so the one in the facade really is the last.
    ads.rewardedAdDelegate = std::make_shared<LetGoDelegate>(heard);
    Answer(Listener(row.listener), row.event);
    EXPECT_EQ(heard, std::vector<std::string>{row.heard});
    EXPECT_EQ(ads.rewardedAdDelegate, nullptr);
  }
}

// The facade's first use registers four listener sessions; when one of them fails, the
// construction fails, and the sessions registered before it must not reach the freed facade.
TEST_F(VelmoAdTest, AFailedListenerRegistrationLeavesNoSessionThatReachesTheFreedFacade) {
  // In the order of registration, so an index equals the number of listeners registered before
  // that one.
  const std::vector<std::string> listeners = {
      "trn_registerUserDidEarnReward", "trn_registerDidPresent", "trn_registerdidFailToPresent",
      "trn_registerDidDismiss"};
  // Starts at 1, since a failure of the very first registration leaves no earlier session to
  // check.
  for (std::size_t failing = 1; failing < listeners.size(); ++failing) {
    SCOPED_TRACE(listeners[failing]);
    // Each round needs a facade that has not been built yet, so the process state is reset and a
    // new host installed for it.
    platform::ProcessState::ResetAllForTests();
    host = host::SdkHost::Install();
    host->ScriptSession("VelmoAd", listeners[failing], std::nullopt);  // no answer
    EXPECT_THROW(VelmoAd::Instance(), bridge::BridgeError);
    const std::vector<host::Envelope> registered = host->Calls();
    // The failing request was sent too: with failing at 2 there are three calls, two registered
    // listeners and the one without an answer.
    ASSERT_EQ(registered.size(), failing + 1);
    for (const host::Envelope& request : registered) {
      // One event carries the fields of all four listeners, so any of them that was still
      // connected could read it.
      Answer(request, R"({"adUnitID":"u1","code":1,"message":"m","amount":1})");
    }
    EXPECT_TRUE(Errors().empty());

    // The next use builds the facade afresh, and only its own sessions reach it.
    host->ClearScripts();
    host->ClearCalls();
    VelmoAd& ads = Ads();
    ScriptShow(R"("{\"adUnitID\":\"u1\"}")");
    // With u1 cached, an old session that still reached the facade would show up as a delegate
    // call.
    VelmoAd::Show("u1", "p", nullptr, false, "a");
    for (const host::Envelope& request : registered) Answer(request, R"({"adUnitID":"u1"})");
    EXPECT_TRUE(delegate->calls.empty());
    Answer(Listener("trn_registerDidPresent"), R"({"adUnitID":"u1"})");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"u1 shown"});
    EXPECT_EQ(ads.CachedAds().size(), 1u);
    // The recorder belongs to the fixture and lives through all rounds, so its notes are emptied
    // for the next.
    delegate->calls.clear();
  }
}

// The agents go with a replaced player; the facade then registers its listeners again with
// the new agent, whose sessions never take a number an old session had.
TEST_F(VelmoAdTest, AReplacedPlayerGetsTheListenersAgainUnderNewSessions) {
  Ads();
  std::vector<std::int64_t> old;
  // Only the listener registrations have been sent at this point, so these are exactly their
  // session numbers.
  for (const host::Envelope& e : host->Calls()) old.push_back(e.Session());
  ReplacePlayer();
  // Leaves just the calls made after the replacement, so the lookups below cannot return an old
  // registration.
  host->ClearCalls();

  ScriptShow(R"("{\"adUnitID\":\"u1\"}")");
  ASSERT_TRUE(VelmoAd::Show("u1", "p", nullptr, false, "a"));
  const auto present = Listener("trn_registerDidPresent");
  for (std::int64_t session : old) EXPECT_NE(present.Session(), session);
  Answer(present, R"({"adUnitID":"u1"})");
  // The delegate was set before the replacement and not since, so this also shows that the facade
  // keeps it.
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"u1 shown"});
  EXPECT_EQ(SessionsTo("VelmoAd", "trn_registerDidDismiss").size(), 1u);

  // The native side still answering an old ad session reaches no newer request.
  std::vector<std::int32_t> received;
  // Opens a newer session for another service; if it had been given an old number, the posts below
  // would arrive at this handler.
  VelmoLocalPush::ReigsterHandler(std::make_shared<PushHandler>(received));
  for (std::int64_t session : old) {
    // The data carries both an ad unit and an action, so either kind of receiver could read it and
    // would leave a trace.
    host->PostSession(session, 1, MapOf(R"({"adUnitID":"u1","action":"1"})"), host::Delivery::kNow);
  }
  EXPECT_TRUE(received.empty());
  EXPECT_EQ(delegate->calls, std::vector<std::string>{"u1 shown"});
}

}  // namespace

// The start-up from the entry component's creation to update step 1, against the simulated
// native SDK and loopback version addresses.
#include "launcher/qx_main_entrance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "launcher/qx_update_error_tips.h"
#include "launcher/runtime_settings.h"
#include "platform/device/handheld.h"
#include "update_chain_fixture.h"

namespace launcher {
namespace {

using platform::engine::GameObject;

// Fixture for the start-up with the SDK switched on. A test scripts the version server, builds the
// scene and runs frames until the log shows update step 1; the calls recorded by the host then
// tell what was reported and which consent was passed on.
class EntranceTest : public launcher_testing::UpdateChainTest {
 protected:
  // Set in the constructor so that the value is in place before the base class's SetUp runs.
  EntranceTest() { useSdk = true; }
  void SetUp() override {
    UpdateChainTest::SetUp();
    AnswerLikeTheSdk();
  }
  // The native SDK answers initialisation and the further-SDK start on the next frame.
  void AnswerLikeTheSdk() {
    // The returned code is just the immediate reply to the call. The start-up goes on when message
    // 101 arrives a frame later, and 102 does the same for the further SDKs. Tests that call
    // Kill() and still need the SDK register these answers again before building the next scene.
    host->OnKeyed("VelmoSDK", "trn_registerSdkInitCallback", [this](const host::Envelope&) {
      host->PostKeyed(101, std::nullopt, host::Delivery::kNextFrame);
      return std::optional<std::string>(R"({"code":1})");
    });
    host->OnKeyed("VelmoSDK", "trn_initThirdSDKs", [this](const host::Envelope&) {
      host->PostKeyed(102, std::nullopt, host::Delivery::kNextFrame);
      return std::optional<std::string>(R"({"code":1})");
    });
  }
  // Names are returned in the order the reports were made, so a test can compare the whole
  // sequence. Every report must carry a text "eventName".
  std::vector<std::string> Events() const {
    std::vector<std::string> names;
    for (const host::Envelope& e : host->CallsTo("VelmoEventReport", "trn_VLMReportEvent")) {
      names.push_back(*e.Params()->AsMap().Find("eventName")->IfText());
    }
    return names;
  }
  // The "cmp" option of every further-SDK start.
  std::vector<bool> ConsentOptions() const {
    // There is one entry per call, so comparing with a one-element list checks both the option's
    // value and that the start happened once.
    std::vector<bool> options;
    for (const host::Envelope& e : host->CallsTo("VelmoSDK", "trn_initThirdSDKs")) {
      options.push_back(e.Params()->AsMap().Find("options")->AsMap().Find("cmp")->AsBool());
    }
    return options;
  }
  bool ReachedStep1() const {
    const std::vector<std::string> infos = Infos();
    return std::find(infos.begin(), infos.end(), "Update  Update_Step1") != infos.end();
  }
  // The country is pasted in unescaped, so it must be plain text: "FR" gives
  // {"v":"1.0.0","country":"FR"}.
  std::string Answer(const std::string& country) const {
    return R"({"v":"1.0.0","country":")" + country + R"("})";
  }
};

TEST_F(EntranceTest, FirstAndLaterLaunchesRunTheStartUpToUpdateStep1) {
  server.ServeJson("/version", Answer("FR"));
  BuildScene(true);
  EXPECT_EQ(player->Prefs().GetInt("FirstInstall", 0), 1);
  EXPECT_FALSE(player->App().RunInBackground());
  EXPECT_EQ(player->App().SleepTimeout(), platform::engine::Application::kNeverSleep);
  EXPECT_EQ(player->App().Culture(), "en-US");
  EXPECT_EQ(platform::device::Handheld::LastClear(),
            (platform::device::ScreenClear{false, true, {0, 0, 0, 1}}));
  EXPECT_EQ(root->GetComponent<QXUpdateErrorTips>(), nullptr) << "a release build";
  ASSERT_TRUE(RunUntil([&] { return ReachedStep1(); }));
  // All seven events are expected in this order on a first launch. The second launch below starts
  // with the same event but must leave out 1010110.
  EXPECT_EQ(Events(), (std::vector<std::string>{"1010101", "1010110", "1010120", "1010130",
                                                "1010140", "1010150", "1010160"}));
  EXPECT_EQ(RuntimeSettings::country, "FR");
  EXPECT_EQ(ConsentOptions(), std::vector<bool>{true});
  // Start-up has already cleared the screen by now, so the check is on the difference: two frames,
  // two more clears.
  const std::int64_t clears = platform::device::Handheld::Clears();
  Frames(2);
  EXPECT_EQ(platform::device::Handheld::Clears(), clears + 2) << "black again every frame";

  Kill();
  AnswerLikeTheSdk();
  server.ServeJson("/version", Answer("FR"));
  // Turning the release flag off must bring in the error tips component, which the first launch
  // was checked not to have.
  RuntimeSettings::Release = false;
  BuildScene(true);
  EXPECT_NE(root->GetComponent<QXUpdateErrorTips>(), nullptr);
  ASSERT_TRUE(RunUntil([&] { return ReachedStep1(); }));
  const std::vector<std::string> events = Events();
  EXPECT_EQ(events.front(), "1010101");
  EXPECT_EQ(std::count(events.begin(), events.end(), "1010110"), 0);
}

TEST_F(EntranceTest, EachAttemptTakesItsOwnFirstAnswer) {
  // One address stalls, one answers and one fails. Step 1 must be reached on the second address's
  // answer while the first is still held back.
  server.ServeStalled("/v1", Answer("DE"), std::nullopt);
  server.ServeJson("/v2", Answer("FR"));
  server.ServeStatus("/v3", 500);
  RuntimeSettings::VersionURL = {server.Url("/v1"), server.Url("/v2"), server.Url("/v3")};
  BuildScene(true);
  ASSERT_TRUE(RunUntil([&] { return ReachedStep1(); }));
  // Waits until the third request has gone out too, so its failure is part of what the checks at
  // the end cover.
  ASSERT_TRUE(RunUntil([&] { return server.RequestCount("/v3") == 1; }));
  // The late answer "DE" arrives now. Once the web is idle the country must still be "FR", there
  // must have been one further-SDK start, and the failed address must not have opened a dialog.
  server.ReleaseStalls();
  ASSERT_TRUE(RunUntilWebIdle());
  EXPECT_EQ(entrance->RomateResVersion->MainVersionData.country, "FR");
  EXPECT_EQ(ConsentOptions(), std::vector<bool>{true}) << "one further-SDK start";
  EXPECT_FALSE(DialogOpen(1020));
}

TEST_F(EntranceTest, AnEmptyAnswerIsTakenAndLaterOnesIgnored) {
  // The second address answers only after the first answer has been taken.
  server.ServeText("/v1", "");
  server.ServeStalled("/v2", Answer("FR"), std::nullopt);
  RuntimeSettings::VersionURL = {server.Url("/v1"), server.Url("/v2")};
  BuildScene(true);
  ASSERT_TRUE(RunUntil([&] { return ReachedStep1() && server.RequestCount("/v2") == 1; }));
  server.ReleaseStalls();
  ASSERT_TRUE(RunUntilWebIdle());
  // An empty body counts as an answer and leaves the country empty, so consent is false. Had the
  // later "FR" been taken instead, both values would differ.
  EXPECT_EQ(entrance->RomateResVersion->MainVersionData.country, "");
  EXPECT_EQ(ConsentOptions(), std::vector<bool>{false});
}

TEST_F(EntranceTest, AllAddressesFailingOpenDialog1020OncePerAttempt) {
  server.ServeStatus("/v1", 500);
  server.ServeStatus("/v2", 404);
  server.ServeStatus("/v3", 500);
  RuntimeSettings::VersionURL = {server.Url("/v1"), server.Url("/v2"), server.Url("/v3")};
  BuildScene(true);
  // The server's counts add up over both rounds, so they equal the attempt number: one request per
  // address at the first dialog, two at the second.
  for (std::size_t attempt = 1; attempt <= 2; ++attempt) {
    ASSERT_TRUE(RunUntil([&] { return DialogOpen(1020); }));
    // The extra frames give a second dialog time to appear if the failures opened one each; the
    // list must still hold a single 1020.
    Frames(10);
    EXPECT_EQ(OpenDialogs(), std::vector<int>{1020});
    for (const char* path : {"/v1", "/v2", "/v3"}) EXPECT_EQ(server.RequestCount(path), attempt);
    // Confirming the dialog starts the next attempt, which asks every address again.
    Confirm();
  }
  EXPECT_TRUE(ConsentOptions().empty());

  // No address at all is every address failing.
  Kill();
  AnswerLikeTheSdk();
  RuntimeSettings::VersionURL.clear();
  BuildScene(true);
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(1020); }));
}

TEST_F(EntranceTest, ConsentForTheEnPackageInTheListedCountriesOnly) {
  // FR on the EN package gives consent. PT is not listed, lower-case "fr" does not match, and the
  // CN package gets none even for FR. In the last row the stored "US" wins over the answered "FR",
  // as the expected country shows.
  struct Case {
    PackageType type;
    const char* answer;
    const char* stored;
    bool consent;
    const char* country;
  } cases[] = {
      {PackageType::EN, "FR", "", true, "FR"},   {PackageType::EN, "PT", "", false, "PT"},
      {PackageType::EN, "fr", "", false, "fr"},  {PackageType::CN, "FR", "", false, "FR"},
      {PackageType::EN, "FR", "US", true, "US"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " stored " + c.stored);
    Kill();
    AnswerLikeTheSdk();
    RuntimeSettings::PackageType = c.type;
    // An empty string in the table means that no stored country is written for this row.
    if (*c.stored != '\0') player->Prefs().SetString("country", c.stored);
    server.ServeJson("/version", Answer(c.answer));
    BuildScene(true);
    ASSERT_TRUE(RunUntil([&] { return ReachedStep1(); }));
    EXPECT_EQ(ConsentOptions(), std::vector<bool>{c.consent});
    EXPECT_EQ(RuntimeSettings::ISCMPEnabled, c.consent);
    EXPECT_EQ(RuntimeSettings::country, c.country);
    // Preferences outlive Kill(), so the country is blanked and saved; otherwise the stored "US"
    // could decide the country of a later launch.
    player->Prefs().SetString("country", "");
    player->Prefs().Save();
  }
}

TEST_F(EntranceTest, WithoutTheSdkStep1StartsInTheFirstFrame) {
  Kill();
  RuntimeSettings::UseSDK = false;
  BuildScene(true);
  Frames(1);
  EXPECT_TRUE(ReachedStep1());
  // With the SDK off there must be no native call at all and no version request, which is why step
  // 1 is reached after a single frame.
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_EQ(server.RequestCount("/version"), 0u);
}

TEST_F(EntranceTest, RefusingTheTermsQuitsAgreeingChangesNothing) {
  server.ServeJson("/version", Answer("FR"));
  BuildScene(true);
  ASSERT_TRUE(RunUntil([&] { return ReachedStep1(); }));
  // Agreeing is checked first, since after a refusal the quit request would already be set. With
  // kNow the message is handled during the call, so no frame is needed before the check.
  host->PostKeyed(801, testing_support::MapOf(R"({"isAgree":true})"), host::Delivery::kNow);
  EXPECT_FALSE(player->App().QuitRequested());
  host->PostKeyed(801, testing_support::MapOf(R"({"isAgree":false})"), host::Delivery::kNow);
  EXPECT_TRUE(player->App().QuitRequested());
}

TEST_F(EntranceTest, TwoLoadingPicturesHideExactlyOne) {
  GameObject& a = player->CreateObject("PictureA");
  GameObject& b = player->CreateObject("PictureB");
  GameObject& root2 = player->CreateObject("Entry");
  root2.AddComponent<QXMainEntrance>(std::vector<GameObject*>{&a, &b});
  // The two flags add up as 0 or 1, so a sum of 1 means one picture is shown and one hidden,
  // whichever it is; 2 or 0 would mean none or both were hidden.
  EXPECT_EQ(a.ActiveSelf() + b.ActiveSelf(), 1);
  // Which one depends on the second of the local time: over a minute both are chosen.
  std::vector<int> chosen(2);
  // Goes through every second of a minute: each index must be inside the list of two, and both
  // must come up at least once.
  for (int second = 0; second < 60; ++second) {
    const std::size_t index = QXMainEntrance::HiddenLoadingIndex(second, 2);
    ASSERT_LT(index, 2u);
    ++chosen[index];
  }
  EXPECT_GT(chosen[0], 0);
  EXPECT_GT(chosen[1], 0);
  GameObject& only = player->CreateObject("Only");
  player->CreateObject("Entry2").AddComponent<QXMainEntrance>(std::vector<GameObject*>{&only});
  // With a single picture nothing is hidden, or the entry would have no picture left to show.
  EXPECT_TRUE(only.ActiveSelf());
}

// A native side that answers null (a Java exception looks the same to the launcher) never
// stops the start-up silently: each failed call writes one error line, and the start-up goes
// on as far as it would if that call had simply gone unanswered.
TEST_F(EntranceTest, FailingNativeCallsAreLoggedAndTheStartUpGoesOn) {
  // Each row makes one native method answer null. errorStart is the beginning of the error line
  // expected for it; "VLMReportEvent 1010" is cut short so that it matches reports of different
  // events, such as 1010101.
  struct Case {
    const char* name;
    const char* module;
    const char* method;
    const char* errorStart;
    bool entersGame;  // otherwise the start-up waits for an answer that never comes
  } cases[] = {
      {"every funnel report", "VelmoEventReport", "trn_VLMReportEvent", "VLMReportEvent 1010",
       true},
      {"terms registration", "VelmoTerms", "trn_registerTermsPrivacyAgreementPageCallback",
       "RegisterTermsPrivacyAgreementCallback ", true},
      {"sdk start", "VelmoSDK", "trn_registerSdkInitCallback", "VelmoSDK Init ", false},
      {"further sdks", "VelmoSDK", "trn_initThirdSDKs", "InitThirdPartySDKs ", false},
  };
  // The same set is packaged and published, so both sides agree on version 1.0.0 and the rows
  // differ only in the failing call.
  const launcher_testing::ResourceSet set{"1.0.0", {{"a.txt", "alpha"}}};
  WritePackage(set);
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first row uses the state SetUp prepared; later rows need a fresh process and the SDK's
    // answers registered again.
    if (!first) {
      Kill();
      AnswerLikeTheSdk();
    }
    first = false;
    Publish(set);
    // The null answer must be in place before BuildScene, because the start-up begins making
    // native calls from there.
    host->ScriptKeyed(c.module, c.method, std::nullopt);
    BuildScene(true);
    if (c.entersGame) {
      ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
    } else {
      // First waits until the failing call has been made, then runs a few more frames, so that
      // zero entries means the start-up is waiting and not that it had yet to get there.
      ASSERT_TRUE(RunUntil([&] { return !host->CallsTo(c.module, c.method).empty(); }));
      Frames(5);
      EXPECT_EQ(Entries(), 0);
    }
    const std::size_t calls = host->CallsTo(c.module, c.method).size();
    ASSERT_GT(calls, 0u);
    std::size_t lines = 0;
    // Counting lines against calls catches both a silent failure and a doubled message, also for
    // the funnel report, which is called many times.
    for (const std::string& line : Errors()) lines += line.starts_with(c.errorStart) ? 1 : 0;
    EXPECT_EQ(lines, calls) << "one error line per failed call";
  }
}

}  // namespace
}  // namespace launcher

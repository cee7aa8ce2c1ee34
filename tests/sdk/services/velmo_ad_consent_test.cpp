/*
 * Checks the ad-consent facade against a simulated host: what its calls send, how replies and
 * later completions are read, and which sessions stay pending. Calls leave as session envelopes; a
 * query takes its result from the direct reply, while a request with a completion waits for an
 * answer posted to its session. Handlers made by the fixture write into one shared list, so
 * completions can be compared as text, in order. The last test plays a whole consent flow through
 * host handlers that share one status.
 */
#include "sdk/services/velmo_ad_consent.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "platform/json/strict_json.h"
#include "session_services_test.h"
#include "support/bridge_test.h"

namespace {

using namespace sdk::services;
using services_test::SessionServicesTest;
using testing_support::MapOf;
using testing_support::ValueOf;
using Geography = VelmoAdConsent::VLMAdDebugGeography;
using Status = VelmoAdConsent::VLMAdConsentStatus;

class VelmoAdConsentTest : public SessionServicesTest {
 protected:
  // Handlers made by Note append here through the captured fixture, so a test that loops over
  // cases has to clear the list between them.
  std::vector<std::string> heard;
  VelmoAdConsent::CompletionHandler Note(std::string name) {
    // The name is copied into the handler because a completion can run after this call has
    // returned. A message that is absent shows as (none), so code 0 without a text gives "p 0
    // (none)".
    return [this, name](std::int32_t code, Text message) {
      heard.push_back(name + " " + std::to_string(code) + " " + message.value_or("(none)"));
    };
  }
  // The "parameters" text of the only start request, decoded.
  platform::json::Value StartedWith() const {
    // The arguments carry the parameters as a text, JSON inside JSON, so a second parse is needed
    // before they can be compared by value instead of by layout.
    const auto start = OnlySession("VelmoAd", "trn_start");
    const std::string text = ArgsOf(start).AsMap().Find("parameters")->AsText();
    return platform::json::ParseStrict(text);
  }
};

TEST_F(VelmoAdConsentTest, Envelopes) {
  // An empty or absent test device leaves its key out; "dev-1" adds it. The geography goes as a
  // number: EEA is 1, NotEEA 2, Other 4. Start without parameters still sends a text, that of an
  // empty object.
  ExpectSessionEnvelopes({
      {"IsPrivacyOptionsRequired", [] { VelmoAdConsent::IsPrivacyOptionsRequired(); }, "VelmoAd",
       "trn_isPrivacyOptionsRequired", "{}", 0},
      {"CanRequestAds", [] { VelmoAdConsent::CanRequestAds(); }, "VelmoAd", "trn_canRequestAds",
       "{}", 0},
      {"GatherConsentInfo",
       [this] { VelmoAdConsent::GatherConsentInfo(Geography::EEA, false, "", Note("g")); },
       "VelmoAd", "trn_gatherConsentInfo",
       R"({"debugGeography":1,"tagForUnderAgeOfConsent":false})", 0},
      {"GatherConsentInfo with a test device",
       [] { VelmoAdConsent::GatherConsentInfo(Geography::Other, true, "dev-1", nullptr); },
       "VelmoAd", "trn_gatherConsentInfo",
       R"({"debugGeography":4,"tagForUnderAgeOfConsent":true,"testDeviceIdentifier":"dev-1"})", 0},
      {"RequestConsentInfo",
       [] { VelmoAdConsent::RequestConsentInfo(Geography::NotEEA, false, std::nullopt, nullptr); },
       "VelmoAd", "trn_requestConsentInfo",
       R"({"debugGeography":2,"tagForUnderAgeOfConsent":false})", 0},
      {"PresentPrivacyOptions", [] { VelmoAdConsent::PresentPrivacyOptions(nullptr); }, "VelmoAd",
       "trn_presentPrivacyOptions", "{}", 0},
      {"LoadAndPresentIfRequired", [] { VelmoAdConsent::LoadAndPresentIfRequired(nullptr); },
       "VelmoAd", "trn_loadAndPresentIfRequired", "{}", 0},
      {"ConsentStatus", [] { VelmoAdConsent::ConsentStatus(); }, "VelmoAd", "trn_consentStatus",
       "{}", 0},
      {"Reset", [] { VelmoAdConsent::Reset(); }, "VelmoAd", "trn_reset", "{}", 0},
      {"Start", [] { VelmoAdConsent::Start(std::nullopt, nullptr); }, "VelmoAd", "trn_start",
       R"({"parameters":"{}"})", 0},
  });
}

TEST_F(VelmoAdConsentTest, ResponsesHandTheCodeAndMessageOnce) {
  struct Case {
    const char* answer;
    std::vector<std::string> heard;
  };
  // The code reads leniently: the text "7" gives 7, -2.5 drops its fraction and gives -2, and a
  // missing code gives 0. A number as the message becomes its text, 12 to "12".
  const Case cases[] = {
      {R"({"errCode":0})", {"p 0 (none)"}},
      {R"({"errCode":"7","errMsg":"x"})", {"p 7 x"}},
      {R"({"errCode":-2.5,"errMsg":12})", {"p -2 12"}},
      {R"({})", {"p 0 (none)"}},
      // The code is 16-bit: one beyond it reaches nothing and the session waits on.
      {R"({"errCode":40000,"errMsg":"x"})", {}},
      {R"({"errCode":"seven"})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Both the recorded calls and the notes start empty for each case, so that the lookup below
    // meets one request and the comparison sees one answer.
    host->ClearCalls();
    heard.clear();
    VelmoAdConsent::PresentPrivacyOptions(Note("p"));
    const auto request = OnlySession("VelmoAd", "trn_presentPrivacyOptions");
    Answer(request, c.answer);
    EXPECT_EQ(heard, c.heard);
    // A delivered answer ends the session, and one that fails to read leaves it pending; an empty
    // expectation therefore also means the session is still there.
    EXPECT_EQ(Pending(request), c.heard.empty());
  }
}

TEST_F(VelmoAdConsentTest, AMissingActionStillRegistersAndReadsTheCode) {
  VelmoAdConsent::LoadAndPresentIfRequired(nullptr);
  const auto request = OnlySession("VelmoAd", "trn_loadAndPresentIfRequired");
  EXPECT_TRUE(Pending(request));
  Answer(request, R"({"errCode":40000})");
  EXPECT_EQ(Errors().size(), 1u);  // the failed read ends the delivery
  EXPECT_TRUE(Pending(request));
  // Without a handler nothing reads the message: a message that would not read is no error.
  log->Clear();
  Answer(request, R"({"errCode":1,"errMsg":{"not":"a text"}})");
  EXPECT_TRUE(Errors().empty());
  EXPECT_FALSE(Pending(request));
}

TEST_F(VelmoAdConsentTest, ConsentStatusIsAMemberNameOrANumber) {
  struct Case {
    const char* answer;
    Status status;
    const char* line;  // the SDK error line, or nullptr
  };
  // Names match by exact case, so "obtained" falls back to Unknown with an error line. Text around
  // a number is trimmed, " 2 " giving NotRequired, and a number without a member, 9, is passed
  // through unchecked. A missing result is reported as an empty name.
  const Case cases[] = {
      {R"({"code":1,"result":"Obtained"})", Status::Obtained, nullptr},
      {R"({"code":1,"result":" 2 "})", Status::NotRequired, nullptr},
      {R"({"code":1,"result":9})", static_cast<Status>(9), nullptr},
      {R"({"code":1,"result":"obtained"})", Status::Unknown, "Invalid Enum Value: obtained"},
      {R"({"code":1})", Status::Unknown, "Invalid Enum Value: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    log->Clear();
    host->ScriptSession("VelmoAd", "trn_consentStatus", c.answer);
    EXPECT_EQ(VelmoAdConsent::ConsentStatus(), c.status);
    const auto errors = Errors();
    EXPECT_EQ(errors, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{});
  }
}

TEST_F(VelmoAdConsentTest, BooleanQueriesReadTheReply) {
  // A text "true" counts as a boolean, and a reply without a result gives false. A text that is
  // neither boolean throws to the caller instead of falling back to false.
  host->ScriptSession("VelmoAd", "trn_canRequestAds", R"({"code":1,"result":"true"})");
  host->ScriptSession("VelmoAd", "trn_isPrivacyOptionsRequired", R"({"code":0})");
  EXPECT_TRUE(VelmoAdConsent::CanRequestAds());
  EXPECT_FALSE(VelmoAdConsent::IsPrivacyOptionsRequired());
  host->ScriptSession("VelmoAd", "trn_canRequestAds", R"({"code":1,"result":"maybe"})");
  EXPECT_THROW(VelmoAdConsent::CanRequestAds(), bridge::ConversionError);
}

TEST_F(VelmoAdConsentTest, StartSendsTheParametersAsJsonText) {
  // Unset values differ in how they travel: the -1 tags and the volume are sent, while the muted
  // flag, geography, mediation map and test device are left out.
  VelmoAdConsent::Start(AdInitParameters(), nullptr);
  EXPECT_EQ(StartedWith(), ValueOf(R"({"configuration":{"applicationVolume":1.0,
      "maxContentRating":-1,"tagForUnderAgeOfConsent":-1,"tagForChildDirectedTreatment":-1},
      "isCMPEnabled":true})"));

  // StartedWith expects a single start request, so the first one has to go before the second is
  // sent.
  host->ClearCalls();
  AdInitParameters parameters;
  parameters.MediationInfo = Map{{"AppLovin", Map{{"SdkKey", "k"}}}, {"unityGameId", "7"}};
  parameters.Configuration.applicationMuted = true;
  parameters.Geography = Geography::RegulatedUSState;
  parameters.TagForUnderAgeOfConsentForCMP = true;
  parameters.TestDeviceIdentifierForCMP = "dev";
  // A false flag is not written at all: isCMPEnabled is missing from the expected text below,
  // though the default true was sent above.
  parameters.IsCMPEnabled = false;
  VelmoAdConsent::Start(parameters, nullptr);
  // Only the mediation map's own keys are camel-cased; what lies inside goes as given.
  EXPECT_EQ(StartedWith(), ValueOf(R"({"mediationInfo":{"appLovin":{"SdkKey":"k"},
      "unityGameId":"7"},"configuration":{"applicationVolume":1.0,"applicationMuted":true,
      "maxContentRating":-1,"tagForUnderAgeOfConsent":-1,"tagForChildDirectedTreatment":-1},
      "geography":3,"tagForUnderAgeOfConsentForCMP":true,"testDeviceIdentifierForCMP":"dev"})"));
  // The raw text is fetched again because parsing has already lost the line breaks that this check
  // is about.
  const std::string text =
      ArgsOf(OnlySession("VelmoAd", "trn_start")).AsMap().Find("parameters")->AsText();
  EXPECT_NE(text.find('\n'), std::string::npos);  // indented
}

// The phone's consent flow: the information gathered, the form presented when required,
// then the status and the permission to request ads.
TEST_F(VelmoAdConsentTest, TheConsentFlowOnTheSimulatedPhone) {
  // All the host handlers below capture this by reference, which lets the form's request change
  // what the two queries answer afterwards.
  std::string status = "Required";
  // Accepts the request at once with code 1 and posts the completion for the next frame, so the
  // handler cannot run inside the facade call itself.
  const auto answerNextFrame = [&](const char* args) {
    return [this, args](const host::Envelope& request) {
      host->ReplyToSession(request, MapOf(args), host::Delivery::kNextFrame);
      return std::optional<std::string>(R"({"code":1})");
    };
  };
  host->OnSession("VelmoAd", "trn_gatherConsentInfo", answerNextFrame(R"({"errCode":0})"));
  host->OnSession("VelmoAd", "trn_loadAndPresentIfRequired", [&](const host::Envelope& request) {
    // The status changes when the request arrives, one frame before the form's completion is
    // heard.
    status = "Obtained";
    host->ReplyToSession(request, MapOf(R"({"errCode":0,"errMsg":"form dismissed"})"),
                         host::Delivery::kNextFrame);
    return std::optional<std::string>(R"({"code":1})");
  });
  host->OnSession("VelmoAd", "trn_consentStatus", [&](const host::Envelope&) {
    return std::optional<std::string>(R"({"code":1,"result":")" + status + R"("})");
  });
  host->OnSession("VelmoAd", "trn_canRequestAds", [&](const host::Envelope&) {
    return std::optional<std::string>(status == "Obtained" ? R"({"code":1,"result":true})"
                                                           : R"({"code":1,"result":false})");
  });

  VelmoAdConsent::GatherConsentInfo(Geography::EEA, false, std::nullopt, Note("gathered"));
  EXPECT_EQ(VelmoAdConsent::ConsentStatus(), Status::Required);
  EXPECT_FALSE(VelmoAdConsent::CanRequestAds());
  // Without this frame the gathered note would not be there yet; running it before the form is
  // requested also fixes the order of the two notes.
  Frames(1);
  VelmoAdConsent::LoadAndPresentIfRequired(Note("form"));
  Frames(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"gathered 0 (none)", "form 0 form dismissed"}));
  EXPECT_EQ(VelmoAdConsent::ConsentStatus(), Status::Obtained);
  EXPECT_TRUE(VelmoAdConsent::CanRequestAds());
  // Queries and completed requests alike must leave no session behind at the end of the flow.
  for (const auto& request : Sessions()) EXPECT_FALSE(Pending(request)) << request.method;
}

}  // namespace

/*
 * Checks the consent calls of VelmoTerms and VelmoCMP against a fake host: first the module,
 * method and JSON that go out, then what reaches a callback when the host posts an answer under a
 * numeric key. The two keys keep callbacks differently: the agreement key holds one listener that
 * outlives deliveries, while the policy key collects records that a delivery uses up. Tests post
 * with host->PostKeyed and read the remaining records from NativeAgentManager. IsInEurope takes no
 * callback; its answer is the converted return value of the call itself.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "bridge/bridge_error.h"
#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/velmo_cmp.h"
#include "sdk/core/velmo_terms.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using bridge::NativeAgentManager;
using host::Delivery;
using namespace sdk::core;
using testing_support::BridgeTest;
using testing_support::MapOf;

constexpr std::int32_t kPolicyKey = NativeCBKey::Terms::actionCallback;
constexpr std::int32_t kAgreementKey = NativeCBKey::Terms::showTermsPrivacyAgreementPageCallback;
// Compared as a whole string with what Errors() returns, so rewording the message in the SDK
// breaks the refusal test.
constexpr const char* kNullCallback = "RegisterTermsPrivacyAgreementCallback callback is null";

class TermsAndConsentTest : public BridgeTest {};

TEST_F(TermsAndConsentTest, Envelopes) {
  auto agreed = [](bool) {};
  // Enum arguments travel as their numbers, GameSetting as 3 and AutoInit as 1. The cast value 42
  // goes out as 42, so a source without a name is neither rejected nor mapped to a default.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"ShowTermsPrivacyAgreementPage default",
           [] { VelmoTerms::ShowTermsPrivacyAgreementPage(); }, "VelmoTerms",
           "trn_showTermsPrivacyAgreementPage", R"({"isForced":false})"},
          {"ShowTermsPrivacyAgreementPage forced",
           [] { VelmoTerms::ShowTermsPrivacyAgreementPage(true); }, "VelmoTerms",
           "trn_showTermsPrivacyAgreementPage", R"({"isForced":true})"},
          {"RegisterTermsPrivacyAgreementCallback",
           [&] { VelmoTerms::RegisterTermsPrivacyAgreementCallback(agreed); }, "VelmoTerms",
           "trn_registerTermsPrivacyAgreementPageCallback", std::nullopt},
          {"showPolicyTerms", [&] { VelmoTerms::showPolicyTerms(agreed); }, "VelmoTerms",
           "trn_showPolicyTerms", std::nullopt},
          {"showPolicyTerms without a callback", [] { VelmoTerms::showPolicyTerms(); },
           "VelmoTerms", "trn_showPolicyTerms", std::nullopt},
          {"hidePolicyTerms", [] { VelmoTerms::hidePolicyTerms(); }, "VelmoTerms",
           "trn_hidePolicyTerms", std::nullopt},
          {"ShowFirstLayer", [] { VelmoCMP::ShowFirstLayer(ModifySource::GameSetting); },
           "VelmoCMP", "trn_showFirstLayer", R"({"source":3})"},
          {"ShowSecondLayer", [] { VelmoCMP::ShowSecondLayer(ModifySource::AutoInit); }, "VelmoCMP",
           "trn_showSecondLayer", R"({"source":1})"},
          {"ShowFirstLayer unnamed source",
           [] { VelmoCMP::ShowFirstLayer(static_cast<ModifySource>(42)); }, "VelmoCMP",
           "trn_showFirstLayer", R"({"source":42})"},
          {"IsInEurope", [] { VelmoCMP::IsInEurope(); }, "VelmoCMP", "trn_isInEU", std::nullopt},
      });
}

TEST_F(TermsAndConsentTest, AgreementListenerIsReplacedAndLasts) {
  std::vector<std::string> seen;
  VelmoTerms::RegisterTermsPrivacyAgreementCallback(
      [&](bool a) { seen.push_back(a ? "first:1" : "first:0"); });
  // Takes the place of the first listener instead of joining it, which is why no "first:" entry
  // shows up below and the count stays 1.
  VelmoTerms::RegisterTermsPrivacyAgreementCallback(
      [&](bool a) { seen.push_back(a ? "second:1" : "second:0"); });
  host->PostKeyed(kAgreementKey, MapOf(R"({"isAgree":true})"), Delivery::kNow);
  host->PostKeyed(kAgreementKey, MapOf(R"({"isAgree":false})"), Delivery::kNow);
  EXPECT_EQ(seen, (std::vector<std::string>{"second:1", "second:0"}));
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(kAgreementKey), 1u);
}

TEST_F(TermsAndConsentTest, MissingAgreementCallbackIsRefusedAndKeepsTheListener) {
  for (bool logOn : {true, false}) {
    SCOPED_TRACE(logOn ? "SDK log on" : "SDK log off");
    bridge::SDKLog::SetLogEnabled(logOn);
    log->Clear();
    int runs = 0;
    // Registering again in each pass matters: the listener refers to this pass's runs, and it
    // replaces the one left by the pass before ahead of the next delivery.
    VelmoTerms::RegisterTermsPrivacyAgreementCallback([&runs](bool) { ++runs; });
    // Drops the envelope of the valid registration, so the check below sees just what the refused
    // one sends.
    host->ClearCalls();

    VelmoTerms::RegisterTermsPrivacyAgreementCallback({});
    EXPECT_TRUE(host->Calls().empty());
    // The refusal is reported through the switchable SDK log. With the log off it is still
    // refused, but without a message.
    EXPECT_EQ(Errors(),
              logOn ? std::vector<std::string>{kNullCallback} : std::vector<std::string>{});

    host->PostKeyed(kAgreementKey, MapOf(R"({"isAgree":true})"), Delivery::kNow);
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(TermsAndConsentTest, AgreementDeliveries) {
  struct Case {
    const char* name;
    std::optional<std::string> args;  // nullopt: the delivery carries no argument map
    std::optional<bool> expected;     // nullopt: the listener is not called
  };
  // Text is trimmed and compared without regard to case, a nonzero number is true, and an absent
  // or null value is false. Text that is no boolean fails the conversion instead of falling back
  // to false.
  const Case cases[] = {
      {"true", R"({"isAgree":true})", true},
      {"text false", R"({"isAgree":"false"})", false},
      {"text any case", R"({"isAgree":" TRUE "})", true},
      {"absent", R"({})", false},
      {"null", R"({"isAgree":null})", false},
      {"number", R"({"isAgree":2})", true},
      {"not a bool text", R"({"isAgree":"maybe"})", std::nullopt},
      {"no map", std::nullopt, std::nullopt},
  };
  std::vector<bool> seen;
  VelmoTerms::RegisterTermsPrivacyAgreementCallback([&seen](bool a) { seen.push_back(a); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seen.clear();
    // An empty map and a missing map differ: {} calls the listener with false, while nullopt does
    // not call it.
    host->PostKeyed(kAgreementKey, c.args ? std::optional(MapOf(*c.args)) : std::nullopt,
                    Delivery::kNow);
    EXPECT_EQ(seen, c.expected ? std::vector<bool>{*c.expected} : std::vector<bool>{});
  }
  // A failed delivery does not cost the launcher its listener.
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(kAgreementKey), 1u);
}

TEST_F(TermsAndConsentTest, PolicyTermsRecordsPileUpAndRunOnce) {
  std::vector<std::string> seen;
  VelmoTerms::showPolicyTerms([&](bool a) { seen.push_back(a ? "a:1" : "a:0"); });
  VelmoTerms::showPolicyTerms();  // asks the native side but waits for nothing
  VelmoTerms::showPolicyTerms([&](bool a) { seen.push_back(a ? "b:1" : "b:0"); });
  EXPECT_EQ(host->Calls().size(), 3u);
  // Three requests went out but just two carried a callback, so the count is 2.
  EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(kPolicyKey), 2u);

  host->PostKeyed(kPolicyKey, MapOf(R"({"isAgree":true})"), Delivery::kNow);
  // The first post ran a and b in order of registration and used up both records; this one finds
  // nothing to run.
  host->PostKeyed(kPolicyKey, MapOf(R"({"isAgree":true})"), Delivery::kNow);
  EXPECT_EQ(seen, (std::vector<std::string>{"a:1", "b:1"}));
}

TEST_F(TermsAndConsentTest, IsInEuropeConvertsTheResult) {
  struct Case {
    const char* answer;
    std::optional<bool> expected;  // nullopt: the call raises
  };
  // The code is not consulted: code 0 with result 1 still gives true. A missing result converts to
  // false, while "yes" raises ConversionError.
  const Case cases[] = {
      {R"({"code":1,"result":"true"})", true}, {R"({"code":1,"result":0})", false},
      {R"({"code":1,"result":true})", true},   {R"({"code":1})", false},
      {R"({"code":0,"result":1})", true},      {R"({"code":1,"result":"yes"})", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    host->ScriptKeyed("VelmoCMP", "trn_isInEU", c.answer);
    if (c.expected) {
      EXPECT_EQ(VelmoCMP::IsInEurope(), *c.expected);
    } else {
      EXPECT_THROW(VelmoCMP::IsInEurope(), bridge::ConversionError);
    }
  }
}

}  // namespace

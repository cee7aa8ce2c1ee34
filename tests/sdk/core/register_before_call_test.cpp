// The native side may answer inside the very call that asks for the answer: every operation
// with a callback registers its record before it calls, so that answer already finds it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/native_agent_manager.h"
#include "sdk/core/velmo_event_report.h"
#include "sdk/core/velmo_support.h"
#include "sdk/core/velmo_terms.h"
#include "sdk/core/velmo_tool.h"
#include "support/bridge_test.h"

namespace {

using host::Delivery;
using namespace sdk::core;
using testing_support::BridgeTest;
using testing_support::MapOf;
using Heard = std::vector<std::string>;

// One listener for every interface the operations below take; each method notes its call.
class Listeners : public VelmoTool::IAppReviewCompletedListener,
                  public VelmoTool::VelmoToolScreenScreenshotListener,
                  public VelmoTool::VLMOpenExternalAppListener,
                  public VelmoTool::VelmoToolOnNotchScreenListener,
                  public FetchAdStrategyCompletionHandler {
 public:
  explicit Listeners(Heard& heard) : heard_(heard) {}
  void OnSuccess() override { heard_.push_back("review ok"); }
  void OnFailure(std::int32_t errCode) override {
    heard_.push_back("review failed " + std::to_string(errCode));
  }
  void OnScreenShoted(const std::string& imagePath) override {
    heard_.push_back("shot " + imagePath);
  }
  void OpenResult(bool isSuccess) override { heard_.push_back(isSuccess ? "opened" : "closed"); }
  void OnNotchCompleted(const std::optional<VelmoTool::VelmoToolNotchProperty>& notch) override {
    heard_.push_back(notch && notch->notchScreen ? "notch" : "no notch");
  }
  void OnNotchError(std::int32_t errCode, const std::string& errMsg) override {
    heard_.push_back("notch error " + std::to_string(errCode) + " " + errMsg);
  }
  void OnCompleted(bool isSuccess, bool isMatch, const OptMap& response) override {
    heard_.push_back(std::string("strategy ") + (isSuccess ? "ok" : "failed") +
                     (isMatch ? " matched" : "") + (response ? " with response" : ""));
  }

 private:
  Heard& heard_;
};

struct Row {
  std::string module;
  std::string method;
  std::int32_t key;
  const char* delivered;  // the callback's argument map, as JSON
  std::function<void(Heard&, const std::shared_ptr<Listeners>&)> call;
  std::string expected;  // what the callback heard
};

class RegisterBeforeCallTest : public BridgeTest {};

TEST_F(RegisterBeforeCallTest, AnAnswerInsideTheCallReachesItsCallback) {
  const auto note = [](Heard& heard, std::string text) {
    return [&heard, text] { heard.push_back(text); };
  };
  const auto unread = [](Heard& heard) {
    return [&heard](bool ok, std::int32_t n) {
      heard.push_back((ok ? "unread " : "x ") + std::to_string(n));
    };
  };
  const std::vector<Row> rows = {
      // Terms: the launcher's agreement listener and the policy page.
      {"VelmoTerms", "trn_registerTermsPrivacyAgreementPageCallback", 801, R"({"isAgree":true})",
       [](Heard& h, auto&) {
         VelmoTerms::RegisterTermsPrivacyAgreementCallback(
             [&h](bool agreed) { h.push_back(agreed ? "agreed" : "refused"); });
       },
       "agreed"},
      {"VelmoTerms", "trn_showPolicyTerms", 800, R"({"isAgree":"false"})",
       [](Heard& h, auto&) {
         VelmoTerms::showPolicyTerms([&h](bool agreed) { h.push_back(agreed ? "ok" : "no"); });
       },
       "no"},
      // Device tools, whose listeners are bound game objects.
      {"VelmoTool", "trn_showAppReview", 1903, "{}",
       [](Heard&, auto& l) { VelmoTool::showAppReview("e", l); }, "review ok"},
      {"VelmoTool", "trn_showAppReview", 1904, R"({"errorCode":3})",
       [](Heard&, auto& l) { VelmoTool::showAppReview("e", l); }, "review failed 3"},
      {"VelmoTool", "trn_getUsedMemoryForApp", 1906, R"({"usedMemory":5})",
       [](Heard& h, auto&) {
         VelmoTool::GetUsedMemoryForApp(
             [&h](std::int32_t used) { h.push_back("used " + std::to_string(used)); });
       },
       "used 5"},
      {"VelmoTool", "trn_enableScreenScreenshotMonitor", 1902, R"({"path":"p.png"})",
       [](Heard&, auto& l) { VelmoTool::enableScreenScreenshotMonitor(l); }, "shot p.png"},
      {"VelmoTool", "trn_openExternalApp", 1905, R"({"isSuccess":true})",
       [](Heard&, auto& l) { VelmoTool::openExternalApp("app://x", l); }, "opened"},
      {"VelmoTool", "trn_getNotchScreen", 1900, R"({"notchScreen":true})",
       [](Heard&, auto& l) { VelmoTool::getNotchScreen(l); }, "notch"},
      {"VelmoTool", "trn_getNotchScreen", 1901, R"({"errCode":"2","errMsg":"m"})",
       [](Heard&, auto& l) { VelmoTool::getNotchScreen(l); }, "notch error 2 m"},
      // Support: every style of registration it makes.
      {"VelmoSupport", "trn_showQuestionNaireView", 706, "{}",
       [note](Heard& h, auto&) { VelmoSupport::showQuestionNaireView("u", note(h, "closed")); },
       "closed"},
      {"VelmoSupport", "trn_registerQuestionnaireDataUpdateListener", 703, R"({"errorCode":4})",
       [](Heard& h, auto&) {
         VelmoSupport::registerQuestionnaireDataUpdateListener(
             [&h](OptMap, std::int32_t code) { h.push_back("data " + std::to_string(code)); });
       },
       "data 4"},
      {"VelmoSupport", "trn_getQuestionnaireData", 704, R"({"data":{}})",
       [](Heard& h, auto&) {
         VelmoSupport::getQuestionnaireData(
             [&h](OptMap data, std::int32_t) { h.push_back(data ? "data map" : "data none"); });
       },
       "data map"},
      {"VelmoSupport", "trn_setEventNoticeUnreadMessageBlock", 700,
       R"({"isSuccess":true,"unreadCount":2})",
       [unread](Heard& h, auto&) {
         VelmoSupport::registerSetEventNoticeUnreadMessageListener(unread(h));
       },
       "unread 2"},
      {"VelmoSupport", "trn_getEventNoticeUnreadMessage", 705,
       R"({"isSuccess":true,"unreadCount":7})",
       [unread](Heard& h, auto&) { VelmoSupport::getEventNoticeUnreadMessage(unread(h)); },
       "unread 7"},
      {"VelmoSupport", "trn_setGameSupportCallback", 701, R"({"action":7})",
       [](Heard& h, auto&) {
         VelmoSupport::registerSetGameSupportListener([&h](VLMGameSupportAction a, OptMap) {
           h.push_back("action " + std::to_string(static_cast<int>(a)));
         });
       },
       "action 7"},
      {"VelmoSupport", "trn_registerReachabilityStatusChangeListener", 702, R"({"status":"2"})",
       [](Heard& h, auto&) {
         VelmoSupport::registerReachabilityStatusChangeListener([&h](VLMReachabilityStatus s) {
           h.push_back("status " + std::to_string(static_cast<int>(s)));
         });
       },
       "status 2"},
      {"VelmoSupport", "trn_commonRequest", 707, R"({"isSuccess":1})",
       [](Heard& h, auto&) {
         VelmoSupport::CommonRequest("u", std::nullopt, "b", [&h](bool ok, OptMap) {
           h.push_back(ok ? "request ok" : "request failed");
         });
       },
       "request ok"},
      {"VelmoSupport", "trn_commonUpload", 708, R"({"isSuccess":true,"data":{"secureUrl":"s"}})",
       [](Heard& h, auto&) {
         VelmoSupport::CommonUpload("f", "text/plain", std::nullopt, [&h](bool, Text url) {
           h.push_back("file " + url.value_or("-"));
         });
       },
       "file s"},
      {"VelmoSupport", "trn_commonUploadImage", 708,
       R"({"isSuccess":true,"data":{"secureUrl":"i"}})",
       [](Heard& h, auto&) {
         VelmoSupport::CommonUploadImage("p.png", std::nullopt, [&h](bool, Text url) {
           h.push_back("image " + url.value_or("-"));
         });
       },
       "image i"},
      // Event reporting's ad strategy, a bound handler.
      {"VelmoEventReport", "trn_getAdvertisingStrategy", 1800,
       R"({"isSuccess":"true","isMatch":true,"response":{}})",
       [](Heard&, auto& l) {
         VelmoEventReport::FetchAdStrategy(Map{{"plan", "a"}, {"match_item", "b"}}, l);
       },
       "strategy ok matched with response"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.method + " on " + std::to_string(row.key));
    bridge::NativeAgentManager::Instance().RemoveAllNativeCallbacks();
    host->ClearScripts();
    Heard heard;
    Heard seenAtCall;  // what had been heard when the host took the call
    host->OnKeyed(row.module, row.method, [&](const host::Envelope&) {
      host->PostKeyed(row.key, MapOf(row.delivered), Delivery::kNow);
      seenAtCall = heard;
      return std::optional<std::string>(R"({"code":1})");
    });
    row.call(heard, std::make_shared<Listeners>(heard));
    EXPECT_EQ(seenAtCall, Heard{row.expected});
    EXPECT_EQ(heard, Heard{row.expected});
  }
}

}  // namespace

// The native side may answer inside the very call that asks for the answer: every operation
// with a callback registers its record before it calls, so that answer already finds it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/core/velmo_event_report.h"
#include "sdk/core/velmo_support.h"
#include "sdk/core/velmo_terms.h"
#include "sdk/core/velmo_tool.h"
#include "support/answer_in_call.h"
#include "support/bridge_test.h"

namespace {

using namespace sdk::core;
using testing_support::BridgeTest;
using testing_support::Heard;

// One listener for every interface the operations below take; each method notes its call.
class Listeners : public VelmoTool::IAppReviewCompletedListener,
                  public VelmoTool::VelmoToolScreenScreenshotListener,
                  public VelmoTool::VLMOpenExternalAppListener,
                  public VelmoTool::VelmoToolOnNotchScreenListener,
                  public FetchAdStrategyCompletionHandler {
 public:
  // The listener keeps a reference to the list, not a copy, so the list must outlive every shared
  // owner of the listener; a late call would otherwise write through a dangling reference.
  explicit Listeners(Heard& heard) : heard_(heard) {}
  void OnSuccess() override { heard_.push_back("review ok"); }
  // The code goes into the text so that a row checks the value carried over as well as which
  // method ran: errorCode 3 must be heard as "review failed 3".
  void OnFailure(std::int32_t errCode) override {
    heard_.push_back("review failed " + std::to_string(errCode));
  }
  void OnScreenShoted(const std::string& imagePath) override {
    heard_.push_back("shot " + imagePath);
  }
  void OpenResult(bool isSuccess) override { heard_.push_back(isSuccess ? "opened" : "closed"); }
  // An empty optional is noted as "no notch". Its presence is tested first because using -> on an
  // empty optional is undefined behaviour.
  void OnNotchCompleted(const std::optional<VelmoTool::VelmoToolNotchProperty>& notch) override {
    heard_.push_back(notch && notch->notchScreen ? "notch" : "no notch");
  }
  void OnNotchError(std::int32_t errCode, const std::string& errMsg) override {
    heard_.push_back("notch error " + std::to_string(errCode) + " " + errMsg);
  }
  // Only the ok or failed part is always written; the other two are added when they apply, so a
  // failure with no match and no response reads "strategy failed". The std::string at the front is
  // needed because two character pointers cannot be joined with +.
  void OnCompleted(bool isSuccess, bool isMatch, const OptMap& response) override {
    heard_.push_back(std::string("strategy ") + (isSuccess ? "ok" : "failed") +
                     (isMatch ? " matched" : "") + (response ? " with response" : ""));
  }

 private:
  Heard& heard_;
};

// A bound listener that writes into heard.
std::shared_ptr<Listeners> Bound(Heard& heard) { return std::make_shared<Listeners>(heard); }

// Adds nothing to BridgeTest and serves to give these tests a suite name of their own.
class RegisterBeforeCallTest : public BridgeTest {};

// Each row pairs a class, a method and a JSON answer with a lambda that starts the operation and
// the text that should be heard. Building the table starts no operation, since the calls sit
// inside lambdas that take the list as an argument.
TEST_F(RegisterBeforeCallTest, AnAnswerInsideTheCallReachesItsCallback) {
  // Makes a callback without arguments. The text is captured by copy because it is a parameter
  // that ends when this factory returns, while the list is captured by reference so that the note
  // reaches the caller.
  const auto note = [](Heard& heard, std::string text) {
    return [&heard, text] { heard.push_back(text); };
  };
  // Shared by both unread-count rows. A flag that arrived as false would give "x 2" instead of
  // "unread 2", so one string checks both arguments.
  const auto unread = [](Heard& heard) {
    return [&heard](bool ok, std::int32_t n) {
      heard.push_back((ok ? "unread " : "x ") + std::to_string(n));
    };
  };
  const std::vector<testing_support::AnswerInCallRow> rows = {
      // Terms: the launcher's agreement listener and the policy page.
      {"VelmoTerms", "trn_registerTermsPrivacyAgreementPageCallback", 801, R"({"isAgree":true})",
       [](Heard& h) {
         VelmoTerms::RegisterTermsPrivacyAgreementCallback(
             [&h](bool agreed) { h.push_back(agreed ? "agreed" : "refused"); });
       },
       "agreed"},
      {"VelmoTerms", "trn_showPolicyTerms", 800, R"({"isAgree":"false"})",
       [](Heard& h) {
         // The flag arrives here as the quoted text "false" and must still reach the callback as
         // false; reading any non-empty string as true would give "ok" and fail the row.
         VelmoTerms::showPolicyTerms([&h](bool agreed) { h.push_back(agreed ? "ok" : "no"); });
       },
       "no"},
      // Device tools, whose listeners are bound game objects.
      {"VelmoTool", "trn_showAppReview", 1903, "{}",
       [](Heard& h) { VelmoTool::showAppReview("e", Bound(h)); }, "review ok"},
      {"VelmoTool", "trn_showAppReview", 1904, R"({"errorCode":3})",
       [](Heard& h) { VelmoTool::showAppReview("e", Bound(h)); }, "review failed 3"},
      {"VelmoTool", "trn_getUsedMemoryForApp", 1906, R"({"usedMemory":5})",
       [](Heard& h) {
         VelmoTool::GetUsedMemoryForApp(
             [&h](std::int32_t used) { h.push_back("used " + std::to_string(used)); });
       },
       "used 5"},
      {"VelmoTool", "trn_enableScreenScreenshotMonitor", 1902, R"({"path":"p.png"})",
       [](Heard& h) { VelmoTool::enableScreenScreenshotMonitor(Bound(h)); }, "shot p.png"},
      {"VelmoTool", "trn_openExternalApp", 1905, R"({"isSuccess":true})",
       [](Heard& h) { VelmoTool::openExternalApp("app://x", Bound(h)); }, "opened"},
      {"VelmoTool", "trn_getNotchScreen", 1900, R"({"notchScreen":true})",
       [](Heard& h) { VelmoTool::getNotchScreen(Bound(h)); }, "notch"},
      {"VelmoTool", "trn_getNotchScreen", 1901, R"({"errCode":"2","errMsg":"m"})",
       [](Heard& h) { VelmoTool::getNotchScreen(Bound(h)); }, "notch error 2 m"},
      // Support: every style of registration it makes.
      {"VelmoSupport", "trn_showQuestionNaireView", 706, "{}",
       [note](Heard& h) { VelmoSupport::showQuestionNaireView("u", note(h, "closed")); }, "closed"},
      {"VelmoSupport", "trn_registerQuestionnaireDataUpdateListener", 703, R"({"errorCode":4})",
       [](Heard& h) {
         // This answer holds no data, so the map is ignored and only the code, 4, is checked.
         VelmoSupport::registerQuestionnaireDataUpdateListener(
             [&h](OptMap, std::int32_t code) { h.push_back("data " + std::to_string(code)); });
       },
       "data 4"},
      {"VelmoSupport", "trn_getQuestionnaireData", 704, R"({"data":{}})",
       [](Heard& h) {
         // An empty data object still counts as present: {"data":{}} must give "data map", not
         // "data none".
         VelmoSupport::getQuestionnaireData(
             [&h](OptMap data, std::int32_t) { h.push_back(data ? "data map" : "data none"); });
       },
       "data map"},
      {"VelmoSupport", "trn_setEventNoticeUnreadMessageBlock", 700,
       R"({"isSuccess":true,"unreadCount":2})",
       [unread](Heard& h) { VelmoSupport::registerSetEventNoticeUnreadMessageListener(unread(h)); },
       "unread 2"},
      {"VelmoSupport", "trn_getEventNoticeUnreadMessage", 705,
       R"({"isSuccess":true,"unreadCount":7})",
       [unread](Heard& h) { VelmoSupport::getEventNoticeUnreadMessage(unread(h)); }, "unread 7"},
      {"VelmoSupport", "trn_setGameSupportCallback", 701, R"({"action":7})",
       [](Heard& h) {
         // The action is noted by its number, so 7 in the answer must come out as "action 7".
         VelmoSupport::registerSetGameSupportListener([&h](VLMGameSupportAction a, OptMap) {
           h.push_back("action " + std::to_string(static_cast<int>(a)));
         });
       },
       "action 7"},
      {"VelmoSupport", "trn_registerReachabilityStatusChangeListener", 702, R"({"status":"2"})",
       [](Heard& h) {
         // The status is sent as quoted text, so "2" has to become a number before it can be heard
         // as "status 2".
         VelmoSupport::registerReachabilityStatusChangeListener([&h](VLMReachabilityStatus s) {
           h.push_back("status " + std::to_string(static_cast<int>(s)));
         });
       },
       "status 2"},
      {"VelmoSupport", "trn_commonRequest", 707, R"({"isSuccess":1})",
       [](Heard& h) {
         // Success is given as the number 1 rather than true, and the callback must still receive
         // true.
         VelmoSupport::CommonRequest("u", std::nullopt, "b", [&h](bool ok, OptMap) {
           h.push_back(ok ? "request ok" : "request failed");
         });
       },
       "request ok"},
      {"VelmoSupport", "trn_commonUpload", 708, R"({"isSuccess":true,"data":{"secureUrl":"s"}})",
       [](Heard& h) {
         // The address sits one level down, under data. If it were missing, value_or would note
         // "file -", a plain mismatch instead of a read from an empty optional.
         VelmoSupport::CommonUpload("f", "text/plain", std::nullopt, [&h](bool, Text url) {
           h.push_back("file " + url.value_or("-"));
         });
       },
       "file s"},
      {"VelmoSupport", "trn_commonUploadImage", 708,
       R"({"isSuccess":true,"data":{"secureUrl":"i"}})",
       [](Heard& h) {
         // The word "image" keeps this result distinct from the "file" of the row above, whose
         // answer has the same shape.
         VelmoSupport::CommonUploadImage("p.png", std::nullopt, [&h](bool, Text url) {
           h.push_back("image " + url.value_or("-"));
         });
       },
       "image i"},
      // Event reporting's ad strategy, a bound handler.
      {"VelmoEventReport", "trn_getAdvertisingStrategy", 1800,
       R"({"isSuccess":"true","isMatch":true,"response":{}})",
       [](Heard& h) {
         // The answer mixes a quoted "true" with a bare true, and both must be read as set. Its
         // response is an empty object, which still has to arrive as present for "with response"
         // to be added.
         VelmoEventReport::FetchAdStrategy(Map{{"plan", "a"}, {"match_item", "b"}}, Bound(h));
       },
       "strategy ok matched with response"},
  };
  // The rows are only data until this call; without it the test would pass with nothing checked.
  testing_support::ExpectAnswersInsideTheCallReachTheirCallbacks(*host, rows);
}

}  // namespace

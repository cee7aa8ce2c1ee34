/*
 * Pins down the event reporting calls of VelmoEventReport: a table of calls with the module,
 * method and JSON each must produce, then the rules for purchases and for the ad strategy request.
 * FetchAdStrategy is the one call here with an answer. It checks its parameters, files the handler
 * under a numeric key, sends the request, and later parses the map the host posts under that key.
 * A handler is used up by a delivery that parses and stays filed after one that does not, so tests
 * that loop over cases clear the shared NativeAgentManager between them.
 */
#include "sdk/core/velmo_event_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bridge/native_agent_manager.h"
#include "bridge/sdk_log.h"
#include "support/bridge_test.h"
#include "support/envelope_table.h"

namespace {

using bridge::NativeAgentManager;
using host::Delivery;
using sdk::core::FetchAdStrategyCompletionHandler;
using sdk::core::Map;
using sdk::core::OptMap;
using sdk::core::VelmoEventReport;
using testing_support::BridgeTest;
using testing_support::MapOf;

// Key under which FetchAdStrategy files its handler. The tests post answers to it and count its
// records, so it has to match the number the SDK uses.
constexpr std::int32_t kStrategyKey = 1800;

// Stores what it is told instead of acting on it, so a test can compare the arguments and also see
// that a handler was called once or not at all.
class RecordingHandler : public FetchAdStrategyCompletionHandler {
 public:
  struct Call {
    bool isSuccess;
    bool isMatch;
    OptMap response;
    // The defaulted comparison covers the three fields, which lets EXPECT_EQ compare whole vectors
    // of calls.
    bool operator==(const Call&) const = default;
  };
  void OnCompleted(bool isSuccess, bool isMatch, const OptMap& response) override {
    calls.push_back({isSuccess, isMatch, response});
  }
  std::vector<Call> calls;
};

class VelmoEventReportTest : public BridgeTest {};

TEST_F(VelmoEventReportTest, EveryOperationSendsItsEnvelope) {
  const char* kModule = "VelmoEventReport";
  // A missing argument is mostly sent as an explicit null: reportPay(nullopt) gives
  // {"purchase":null}. Two calls differ. reportEnterGameStore without a map lists no parameters,
  // while an empty map gives {"parameters":{}}. VLMReportClient turns a missing map into {}.
  // Changing one of these alters what the native side receives, so the missing and empty forms
  // have rows of their own.
  testing_support::ExpectEnvelopes(
      *host,
      {
          {"reportFinishGuide", [] { VelmoEventReport::reportFinishGuide(); }, kModule,
           "trn_reportFinishGuide", std::nullopt},
          {"reportLevel", [] { VelmoEventReport::reportLevel(12); }, kModule, "trn_reportLevel",
           R"({"level":12})"},
          {"reportStartCheckout", [] { VelmoEventReport::reportStartCheckout(); }, kModule,
           "trn_reportStartCheckout", std::nullopt},
          {"reportCancelPay", [] { VelmoEventReport::reportCancelPay(); }, kModule,
           "trn_reportCancelPay", std::nullopt},
          {"reportPay", [] { VelmoEventReport::reportPay("gem_100"); }, kModule, "trn_reportPay",
           R"({"purchase":"gem_100"})"},
          {"reportPay missing", [] { VelmoEventReport::reportPay(std::nullopt); }, kModule,
           "trn_reportPay", R"({"purchase":null})"},
          {"reportJoinGroup", [] { VelmoEventReport::reportJoinGroup(); }, kModule,
           "trn_reportJoinGroup", std::nullopt},
          {"reportAlliance", [] { VelmoEventReport::reportAlliance(); }, kModule,
           "trn_reportAlliance", std::nullopt},
          {"reportPvp", [] { VelmoEventReport::reportPvp(); }, kModule, "trn_reportPvp",
           std::nullopt},
          {"reportEnterGameStore without map", [] { VelmoEventReport::reportEnterGameStore(); },
           kModule, "trn_reportEnterGameStore", std::nullopt},
          {"reportEnterGameStore empty map", [] { VelmoEventReport::reportEnterGameStore(Map{}); },
           kModule, "trn_reportEnterGameStore", R"({"parameters":{}})"},
          {"reportEnterGameStore map",
           [] {
             VelmoEventReport::reportEnterGameStore(Map{{"tab", "gems"}});
           },
           kModule, "trn_reportEnterGameStore", R"({"parameters":{"tab":"gems"}})"},
          {"ReportPurchase",
           [] {
             VelmoEventReport::ReportPurchase("4.99", "USD", Map{{"n", 1}});
           },
           kModule, "trn_reportPurchase",
           R"({"goodsAmount":"4.99","currency":"USD","parameters":{"n":1}})"},
          {"ReportPurchase missing map and currency",
           [] { VelmoEventReport::ReportPurchase("1", std::nullopt, std::nullopt); }, kModule,
           "trn_reportPurchase", R"({"goodsAmount":"1","currency":null,"parameters":null})"},
          {"reportEnterGiftBagStore", [] { VelmoEventReport::reportEnterGiftBagStore(); }, kModule,
           "trn_reportEnterGiftBagStore", std::nullopt},
          {"reportGetGift", [] { VelmoEventReport::reportGetGift(); }, kModule, "trn_reportGetGift",
           std::nullopt},
          {"reportConsumerVirtualCurrency",
           [] { VelmoEventReport::reportConsumerVirtualCurrency(); }, kModule,
           "trn_reportConsumerGold", std::nullopt},
          {"reportShare", [] { VelmoEventReport::reportShare(); }, kModule, "trn_reportShare",
           std::nullopt},
          {"reportCustomEvent",
           [] {
             // The platform names go out as a JSON list in the order given. The later rows show
             // that a missing list becomes null and an empty one [].
             VelmoEventReport::reportCustomEvent("boss", Map{{"id", 3}},
                                                 std::vector<std::string>{"lumen", "quillmetrics"});
           },
           kModule, "trn_reportCustomEvent",
           R"({"eventName":"boss","parameters":{"id":3},"platforms":["lumen","quillmetrics"]})"},
          {"reportCustomEvent missing map and list",
           [] { VelmoEventReport::reportCustomEvent("boss", std::nullopt, std::nullopt); }, kModule,
           "trn_reportCustomEvent", R"({"eventName":"boss","parameters":null,"platforms":null})"},
          {"reportCustomEvent empty list",
           [] { VelmoEventReport::reportCustomEvent("boss", Map{}, std::vector<std::string>{}); },
           kModule, "trn_reportCustomEvent",
           R"({"eventName":"boss","parameters":{},"platforms":[]})"},
          {"VLMReportEvent", [] { VelmoEventReport::VLMReportEvent("1010101", Map{}); }, kModule,
           "trn_VLMReportEvent", R"({"eventName":"1010101","parameters":{}})"},
          {"VLMReportEvent missing map",
           [] { VelmoEventReport::VLMReportEvent("1010101", std::nullopt); }, kModule,
           "trn_VLMReportEvent", R"({"eventName":"1010101","parameters":null})"},
          {"VLMReportError", [] { VelmoEventReport::VLMReportError("load", "超时"); }, kModule,
           "trn_VLMReportError", R"({"eventName":"load","errorMsg":"超时"})"},
          {"VLMReportClient",
           [] {
             VelmoEventReport::VLMReportClient("c", Map{{"k", "v"}});
           },
           kModule, "trn_VLMReportClient", R"({"eventName":"c","eventParameter":{"k":"v"}})"},
          {"VLMReportClient missing map",
           [] { VelmoEventReport::VLMReportClient("c", std::nullopt); }, kModule,
           "trn_VLMReportClient", R"({"eventName":"c","eventParameter":{}})"},
          {"FetchAdStrategy",
           [] {
             // The map keeps its value types on the way out: text, number and boolean arrive as
             // such. The null handler does not hold the request back.
             VelmoEventReport::FetchAdStrategy(Map{{"plan", "p1"}, {"match_item", 2}, {"x", true}},
                                               nullptr);
           },
           kModule, "trn_getAdvertisingStrategy",
           R"({"parameters":{"plan":"p1","match_item":2,"x":true}})"},
      });
}

// Empty and missing amounts are treated alike: no request, no error, no warning. The amount alone
// decides this, since the envelope table shows a purchase without currency or map going out with
// nulls.
TEST_F(VelmoEventReportTest, PurchaseWithoutAmountIsDroppedSilently) {
  VelmoEventReport::ReportPurchase("", "USD", Map{});
  VelmoEventReport::ReportPurchase(std::nullopt, "USD", Map{});
  EXPECT_TRUE(host->Calls().empty());
  EXPECT_TRUE(Errors().empty());
  EXPECT_TRUE(Warnings().empty());
}

// The checks run in a fixed order, map, then plan, then match_item, and stop at the first failure.
// An empty map lacks both keys yet reports plan alone.
TEST_F(VelmoEventReportTest, FetchAdStrategyChecksThePresenceOfItsKeys) {
  struct Case {
    const char* name;
    OptMap parameters;
    bool withHandler;
    std::string error;  // empty: the request goes out
  };
  // Presence of the key is what counts, not its value: {"plan":null,"match_item":1} passes and is
  // sent. The handler is optional as well; without one the request goes out and nothing is filed.
  const Case cases[] = {
      {"no map", std::nullopt, true, "参数为空, 请添加必传参数:plan和match_item"},
      {"no plan", MapOf(R"({"match_item":1})"), true, "plan参数为空"},
      {"no match_item", MapOf(R"({"plan":1})"), true, "match_item参数为空"},
      {"empty map", Map{}, true, "plan参数为空"},
      {"null plan passes", MapOf(R"({"plan":null,"match_item":1})"), true, ""},
      {"no handler still sends", MapOf(R"({"plan":"a","match_item":"b"})"), false, ""},
  };
  // The input errors go to the engine log, whatever the SDK log switch says.
  for (bool sdkLogOn : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (sdkLogOn ? ", SDK log on" : ", SDK log off"));
      bridge::SDKLog::SetLogEnabled(sdkLogOn);
      host->ClearCalls();
      log->Clear();
      // The registry is shared by the passes. The "null plan passes" case leaves its handler
      // filed, and without this line the next count would start at 1.
      NativeAgentManager::Instance().RemoveAllNativeCallbacks();
      VelmoEventReport::FetchAdStrategy(
          c.parameters, c.withHandler ? std::make_shared<RecordingHandler>() : nullptr);
      // An empty expected error doubles as the mark for a request that goes out, and the three
      // checks below derive from it.
      const bool sent = c.error.empty();
      EXPECT_EQ(host->CallsTo("VelmoEventReport", "trn_getAdvertisingStrategy").size(),
                sent ? 1u : 0u);
      EXPECT_EQ(Errors(), sent ? std::vector<std::string>{} : std::vector<std::string>{c.error});
      // A rejected request must not leave its handler behind, or a later answer to another request
      // would reach it.
      EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(kStrategyKey),
                sent && c.withHandler ? 1u : 0u);
    }
  }
}

// These flags are read more strictly than the general boolean rule. A boolean or the text true or
// false in any case is accepted; a number, null, an absent key or other text fails the parse. So
// isMatch 1 is refused here.
TEST_F(VelmoEventReportTest, StrategyAnswerFollowsItsOwnParseRules) {
  struct Case {
    const char* name;
    std::optional<std::string> args;
    std::optional<RecordingHandler::Call> expected;  // nullopt: OnCompleted not called
  };
  // The response is lenient where the flags are strict: if it is absent, a text or a list, the
  // handler still runs and gets nullopt. Just a map is handed on, as in {"ad":"banner"}.
  const Case cases[] = {
      {"booleans, text response", R"({"isSuccess":true,"isMatch":"False","response":"txt"})",
       RecordingHandler::Call{true, false, std::nullopt}},
      {"texts in any case, map response",
       R"({"isSuccess":"TRUE","isMatch":"true","response":{"ad":"banner"}})",
       RecordingHandler::Call{true, true, MapOf(R"({"ad":"banner"})")}},
      {"response absent", R"({"isSuccess":false,"isMatch":false})",
       RecordingHandler::Call{false, false, std::nullopt}},
      {"response a list", R"({"isSuccess":false,"isMatch":true,"response":[1]})",
       RecordingHandler::Call{false, true, std::nullopt}},
      {"isMatch a number", R"({"isSuccess":true,"isMatch":1})", std::nullopt},
      {"isSuccess absent", R"({"isMatch":true})", std::nullopt},
      {"isSuccess null", R"({"isSuccess":null,"isMatch":true})", std::nullopt},
      {"isMatch other text", R"({"isSuccess":true,"isMatch":"yes"})", std::nullopt},
      {"no argument map", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Failing cases leave their one-shot record filed. Without clearing, that old handler would
    // answer to the next post and raise the count checked below.
    NativeAgentManager::Instance().RemoveAllNativeCallbacks();
    auto handler = std::make_shared<RecordingHandler>();
    // Numbers do for plan and match_item, because the request checks that the keys exist and not
    // what they hold.
    VelmoEventReport::FetchAdStrategy(MapOf(R"({"plan":1,"match_item":2})"), handler);
    host->PostKeyed(kStrategyKey, c.args ? std::optional<Map>(MapOf(*c.args)) : std::nullopt,
                    Delivery::kNow);
    if (c.expected) {
      // Comparing the whole vector checks the arguments and also that the handler ran exactly
      // once.
      EXPECT_EQ(handler->calls, std::vector<RecordingHandler::Call>{*c.expected});
      EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(kStrategyKey), 0u);
    } else {
      EXPECT_TRUE(handler->calls.empty());
      // The failed parse ended the delivery; the one-shot record waits for the next one.
      EXPECT_EQ(NativeAgentManager::Instance().CallbackCount(kStrategyKey), 1u);
    }
  }
}

// Two requests under one key are answered by a single delivery, after which neither handler is
// called again.
TEST_F(VelmoEventReportTest, HandlersAreHeldByTheRegistryAndRunOnce) {
  auto first = std::make_shared<RecordingHandler>();
  auto second = std::make_shared<RecordingHandler>();
  // A weak pointer observes the second handler without keeping it alive, so its expiry shows when
  // the last owner let go.
  const std::weak_ptr<RecordingHandler> watch = second;
  VelmoEventReport::FetchAdStrategy(MapOf(R"({"plan":1,"match_item":2})"), first);
  // Moving hands over the test's own reference, which leaves the SDK side as sole owner. The first
  // handler is passed by copy, so that its calls can still be read after the registry has dropped
  // it.
  VelmoEventReport::FetchAdStrategy(MapOf(R"({"plan":1,"match_item":2})"), std::move(second));
  ASSERT_FALSE(watch.expired());  // the registry keeps the game's handler alive

  const Map answer = MapOf(R"({"isSuccess":true,"isMatch":true})");
  // The post is queued for the next frame, so the handlers run inside Frames(1) and not here.
  host->PostKeyed(kStrategyKey, answer, Delivery::kNextFrame);
  Frames(1);
  EXPECT_EQ(first->calls.size(), 1u);
  EXPECT_TRUE(watch.expired());  // ran and dropped, with its record
  // The earlier delivery removed both records, so this answer finds none and the first handler's
  // count stays at 1.
  host->PostKeyed(kStrategyKey, answer, Delivery::kNow);
  EXPECT_EQ(first->calls.size(), 1u);
}

}  // namespace

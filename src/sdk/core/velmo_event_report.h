#pragma once
// VelmoEventReport: the game's analytics events, forwarded to the native SDK.
//
// Fixed events (guide, level, checkout, payment, group, alliance, PvP, stores, gifts,
// virtual currency, share), free-form custom, client and error events, and the request for
// an advertising strategy, whose answer comes back on getAdvertisingStrategyCallabck (1800).
//
//   VelmoEventReport::VLMReportEvent("1010101", Map{});
//   VelmoEventReport::FetchAdStrategy(Map{{"plan", "p"}, {"match_item", "m"}}, handler);
//
// No operation reads the native side's synchronous answer.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdk/core/facade_types.h"

namespace sdk::core {

// A list of texts the caller may leave out (sent as null then).
using OptTextList = std::optional<std::vector<std::string>>;

// Implemented by the game: the answer to FetchAdStrategy. response is the native side's
// strategy map, none when it sent none.
class FetchAdStrategyCompletionHandler {
 public:
  virtual ~FetchAdStrategyCompletionHandler() = default;
  virtual void OnCompleted(bool isSuccess, bool isMatch, const OptMap& response) = 0;
};

class VelmoEventReport {
 public:
  VelmoEventReport() = delete;

  static void reportFinishGuide();
  static void reportLevel(std::int32_t level);
  static void reportStartCheckout();
  static void reportCancelPay();
  static void reportPay(const Text& purchase);
  static void reportJoinGroup();
  static void reportAlliance();
  static void reportPvp();
  // Without a map the call carries no parameters at all.
  static void reportEnterGameStore(const OptMap& parameters = std::nullopt);
  // Dropped silently when goodsAmount is missing or empty.
  static void ReportPurchase(const Text& goodsAmount, const Text& currency,
                             const OptMap& parameters);
  static void reportEnterGiftBagStore();
  static void reportGetGift();
  static void reportConsumerVirtualCurrency();
  static void reportShare();
  static void reportCustomEvent(const Text& eventName, const OptMap& parameters,
                                const OptTextList& platforms);
  static void VLMReportEvent(const Text& eventName, const OptMap& parameters);
  static void VLMReportError(const Text& eventName, const Text& errorMsg);
  // Sent under "eventParameter", an empty map when none is given.
  static void VLMReportClient(const Text& eventName, const OptMap& parameters);
  // parameters must hold the keys "plan" and "match_item" (their values are not checked);
  // otherwise an engine error line and nothing is sent. The handler runs once.
  static void FetchAdStrategy(
      const OptMap& parameters,
      const std::shared_ptr<FetchAdStrategyCompletionHandler>& completionHandler);
};

}  // namespace sdk::core

#include "sdk/core/velmo_event_report.h"

#include <utility>

#include "sdk/core/facade_endpoint.h"
#include "sdk/core/facade_listener.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::EventReport;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys below.
// The ad-strategy answer. Not the general conversions: the two flags are read from their
// text form as "true"/"false" (a JSON boolean passes, a number or an absent flag fails), and
// "response" is taken only when it is a map, anything else giving none without failing.
const auto OnGetAdvertisingStrategyParse =
    Parse(Field{"isSuccess", BoolTextRequired}, Field{"isMatch", BoolTextRequired},
          Field{"response", MapOrNone});

// A list of texts goes out as a JSON array of texts, a missing list as null.
Value TextListValue(const OptTextList& list) {
  return list ? Value(platform::json::TextArray(*list)) : Value();
}

}  // namespace

void VelmoEventReport::reportFinishGuide() { kEndpoint.Fire(Method::reportFinishGuide); }

void VelmoEventReport::reportLevel(std::int32_t level) {
  kEndpoint.Fire(Method::reportLevel, Params::Of("level", level));
}

void VelmoEventReport::reportStartCheckout() { kEndpoint.Fire(Method::reportStartCheckout); }

void VelmoEventReport::reportCancelPay() { kEndpoint.Fire(Method::reportCancelPay); }

void VelmoEventReport::reportPay(const Text& purchase) {
  kEndpoint.Fire(Method::reportPay, Params::Of("purchase", purchase));
}

void VelmoEventReport::reportJoinGroup() { kEndpoint.Fire(Method::reportJoinGroup); }

void VelmoEventReport::reportAlliance() { kEndpoint.Fire(Method::reportAlliance); }

void VelmoEventReport::reportPvp() { kEndpoint.Fire(Method::reportPvp); }

void VelmoEventReport::reportEnterGameStore(const OptMap& parameters) {
  if (!parameters) {
    kEndpoint.Fire(Method::reportEnterGameStore);
    return;
  }
  kEndpoint.Fire(Method::reportEnterGameStore, Params::Of("parameters", *parameters));
}

void VelmoEventReport::ReportPurchase(const Text& goodsAmount, const Text& currency,
                                      const OptMap& parameters) {
  if (!HasText(goodsAmount)) return;
  Params params;
  params.Set("goodsAmount", *goodsAmount)
      .Set("currency", currency)
      .MapOrNull("parameters", parameters);
  kEndpoint.Fire(Method::reportPurchase, params);
}

void VelmoEventReport::reportEnterGiftBagStore() {
  kEndpoint.Fire(Method::reportEnterGiftBagStore);
}

void VelmoEventReport::reportGetGift() { kEndpoint.Fire(Method::reportGetGift); }

void VelmoEventReport::reportConsumerVirtualCurrency() {
  kEndpoint.Fire(Method::reportConsumerGold);
}

void VelmoEventReport::reportShare() { kEndpoint.Fire(Method::reportShare); }

void VelmoEventReport::reportCustomEvent(const Text& eventName, const OptMap& parameters,
                                         const OptTextList& platforms) {
  Params params;
  params.Set("eventName", eventName)
      .MapOrNull("parameters", parameters)
      .Set("platforms", TextListValue(platforms));
  kEndpoint.Fire(Method::reportCustomEvent, params);
}

void VelmoEventReport::VLMReportEvent(const Text& eventName, const OptMap& parameters) {
  Params params;
  params.Set("eventName", eventName).MapOrNull("parameters", parameters);
  kEndpoint.Fire(Method::VLMReportEvent, params);
}

void VelmoEventReport::VLMReportError(const Text& eventName, const Text& errorMsg) {
  Params params;
  params.Set("eventName", eventName).Set("errorMsg", errorMsg);
  kEndpoint.Fire(Method::VLMReportError, params);
}

void VelmoEventReport::VLMReportClient(const Text& eventName, const OptMap& parameters) {
  Params params;
  // The client event's key is singular, unlike the other events' "parameters".
  params.Set("eventName", eventName).MapOrEmpty("eventParameter", parameters);
  kEndpoint.Fire(Method::VLMReportClient, params);
}

void VelmoEventReport::FetchAdStrategy(
    const OptMap& parameters,
    const std::shared_ptr<FetchAdStrategyCompletionHandler>& completionHandler) {
  // Only the keys' presence is checked: the native side decides what their values mean.
  if (!parameters) {
    Report(LogChannel::kEngineError, "参数为空, 请添加必传参数:plan和match_item");
    return;
  }
  if (!parameters->Contains("plan")) {
    Report(LogChannel::kEngineError, "plan参数为空");
    return;
  }
  if (!parameters->Contains("match_item")) {
    Report(LogChannel::kEngineError, "match_item参数为空");
    return;
  }
  RegisterOnce(NativeCBKey::EventReport::getAdvertisingStrategyCallabck,
               OnGetAdvertisingStrategyParse,
               BindListener(completionHandler, &FetchAdStrategyCompletionHandler::OnCompleted));
  kEndpoint.Fire(Method::getAdvertisingStrategy, Params::Of("parameters", *parameters));
}

}  // namespace sdk::core

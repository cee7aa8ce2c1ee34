#include "sdk/core/velmo_event_report.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_log.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::core {

namespace {

using Method = NativeMethod::EventReport;
constexpr std::string_view kModule = Method::kModule;

void Send(std::string_view method) { Fire(kModule, method); }
void Send(std::string_view method, const Params& params) { Fire(kModule, method, params.map()); }

// A list of texts goes out as a JSON array of texts, a missing list as null.
Value TextListValue(const OptTextList& list) {
  return list ? Value(platform::json::TextArray(*list)) : Value();
}

}  // namespace

void VelmoEventReport::reportFinishGuide() { Send(Method::reportFinishGuide); }

void VelmoEventReport::reportLevel(std::int32_t level) {
  Send(Method::reportLevel, Params().Set("level", level));
}

void VelmoEventReport::reportStartCheckout() { Send(Method::reportStartCheckout); }

void VelmoEventReport::reportCancelPay() { Send(Method::reportCancelPay); }

void VelmoEventReport::reportPay(const Text& purchase) {
  Send(Method::reportPay, Params().Set("purchase", TextValue(purchase)));
}

void VelmoEventReport::reportJoinGroup() { Send(Method::reportJoinGroup); }

void VelmoEventReport::reportAlliance() { Send(Method::reportAlliance); }

void VelmoEventReport::reportPvp() { Send(Method::reportPvp); }

void VelmoEventReport::reportEnterGameStore(const OptMap& parameters) {
  if (!parameters) {
    Send(Method::reportEnterGameStore);
    return;
  }
  Send(Method::reportEnterGameStore, Params().Set("parameters", *parameters));
}

void VelmoEventReport::ReportPurchase(const Text& goodsAmount, const Text& currency,
                                      const OptMap& parameters) {
  if (!HasText(goodsAmount)) return;
  Params params;
  params.Set("goodsAmount", *goodsAmount)
      .Set("currency", TextValue(currency))
      .MapOrNull("parameters", parameters);
  Send(Method::reportPurchase, params);
}

void VelmoEventReport::reportEnterGiftBagStore() { Send(Method::reportEnterGiftBagStore); }

void VelmoEventReport::reportGetGift() { Send(Method::reportGetGift); }

void VelmoEventReport::reportConsumerVirtualCurrency() { Send(Method::reportConsumerGold); }

void VelmoEventReport::reportShare() { Send(Method::reportShare); }

void VelmoEventReport::reportCustomEvent(const Text& eventName, const OptMap& parameters,
                                         const OptTextList& platforms) {
  Params params;
  params.Set("eventName", TextValue(eventName))
      .MapOrNull("parameters", parameters)
      .Set("platforms", TextListValue(platforms));
  Send(Method::reportCustomEvent, params);
}

void VelmoEventReport::VLMReportEvent(const Text& eventName, const OptMap& parameters) {
  Params params;
  params.Set("eventName", TextValue(eventName)).MapOrNull("parameters", parameters);
  Send(Method::VLMReportEvent, params);
}

void VelmoEventReport::VLMReportError(const Text& eventName, const Text& errorMsg) {
  Params params;
  params.Set("eventName", TextValue(eventName)).Set("errorMsg", TextValue(errorMsg));
  Send(Method::VLMReportError, params);
}

void VelmoEventReport::VLMReportClient(const Text& eventName, const OptMap& parameters) {
  Params params;
  // The client event's key is singular, unlike the other events' "parameters".
  params.Set("eventName", TextValue(eventName)).MapOrEmpty("eventParameter", parameters);
  Send(Method::VLMReportClient, params);
}

void VelmoEventReport::FetchAdStrategy(
    const OptMap& parameters, std::shared_ptr<FetchAdStrategyCompletionHandler> completionHandler) {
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
  if (completionHandler) {
    RegisterOnce(
        NativeCBKey::EventReport::getAdvertisingStrategyCallabck, OnGetAdvertisingStrategyParse,
        [handler = std::move(completionHandler)](bool isSuccess, bool isMatch, OptMap response) {
          handler->OnCompleted(isSuccess, isMatch, response);
        });
  }
  Send(Method::getAdvertisingStrategy, Params().Set("parameters", *parameters));
}

}  // namespace sdk::core

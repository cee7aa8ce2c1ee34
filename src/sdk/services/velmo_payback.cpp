#include "sdk/services/velmo_payback.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/services/operation_tables.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
constexpr Endpoint kEndpoint{EventMethod::ClassName};

// Argument parsers of the keys and sessions below.
// The answer's argument map as it came.
const auto QueryPaybackStatusCallbackParse = sdk::core::ParseWholeMap(&sdk::core::ArgumentsOrNone);

}  // namespace

void VelmoPayback::QueryPaybackStatus(std::function<void(OptMap)> callback) {
  RegisterOnce(EventCallback::QueryPaybackStatusCallBack, QueryPaybackStatusCallbackParse,
               std::move(callback));
  kEndpoint.Fire(EventMethod::QueryPaybackStatus);
}

void VelmoPayback::ShowPaybackView() { kEndpoint.Fire(EventMethod::ShowPaybackView); }

}  // namespace sdk::services

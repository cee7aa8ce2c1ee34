#include "sdk/services/velmo_payback.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/services/operation_tables.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
constexpr Endpoint kEndpoint{EventMethod::ClassName};

}  // namespace

void VelmoPayback::QueryPaybackStatus(std::function<void(OptMap)> callback) {
  RegisterOnce(EventCallback::QueryPaybackStatusCallBack, QueryPaybackStatusCallbackParse,
               std::move(callback));
  kEndpoint.Fire(EventMethod::QueryPaybackStatus);
}

void VelmoPayback::ShowPaybackView() { kEndpoint.Fire(EventMethod::ShowPaybackView); }

}  // namespace sdk::services

#pragma once
// VelmoPayback: the payback activity's status and view (sent under the event class).
//
//   VelmoPayback::QueryPaybackStatus([](OptMap status) { ... });   // once, key 4002

#include <functional>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::OptMap;

class VelmoPayback {
 public:
  VelmoPayback() = delete;

  static void QueryPaybackStatus(std::function<void(OptMap)> callback);
  static void ShowPaybackView();
};

}  // namespace sdk::services

#pragma once
// VelmoSurvey: the survey status and the survey list.
//
//   VelmoSurvey::QuerySurveyStatus([](OptMap status) { ... });   // once, key 4100

#include <functional>

#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::OptMap;

class VelmoSurvey {
 public:
  VelmoSurvey() = delete;

  static void QuerySurveyStatus(std::function<void(OptMap)> callback);
  static void ShowSurveyListView();
};

}  // namespace sdk::services

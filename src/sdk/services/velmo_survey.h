#pragma once
// VelmoSurvey: the survey status and the survey list.
//
//   VelmoSurvey::QuerySurveyStatus([](OptMap status) { ... });   // once, key 4100

#include <functional>

#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_types.h"

namespace sdk::services {

using sdk::core::OptMap;

class VelmoSurvey {
 public:
  VelmoSurvey() = delete;

  // The answer's argument map as it came.
  static inline const auto QuerySurveyStatusCallbackParse =
      sdk::core::ParseWholeMap(&sdk::core::ArgumentsOrNone);

  static void QuerySurveyStatus(std::function<void(OptMap)> callback);
  static void ShowSurveyListView();
};

}  // namespace sdk::services

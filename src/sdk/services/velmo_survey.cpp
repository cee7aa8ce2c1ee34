#include "sdk/services/velmo_survey.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/services/operation_tables.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
constexpr Endpoint kEndpoint{SurveyMethod::ClassName};

// Argument parsers of the keys and sessions below.
// The answer's argument map as it came.
const auto QuerySurveyStatusCallbackParse = sdk::core::ParseWholeMap(&sdk::core::ArgumentsOrNone);

}  // namespace

void VelmoSurvey::QuerySurveyStatus(std::function<void(OptMap)> callback) {
  RegisterOnce(SurveyMethod::QuerySurveyCallBack, QuerySurveyStatusCallbackParse,
               std::move(callback));
  kEndpoint.Fire(SurveyMethod::QuerySurveyStatus);
}

void VelmoSurvey::ShowSurveyListView() { kEndpoint.Fire(SurveyMethod::ShowSurveyListView); }

}  // namespace sdk::services

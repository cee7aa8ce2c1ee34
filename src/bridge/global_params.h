#pragma once
// Key names shared by the bridge envelopes, answers and the facades' parameter maps.

#include <string_view>

namespace bridge {

struct GlobalParams {
  static constexpr std::string_view ActionKey = "action";
  static constexpr std::string_view DataKey = "data";
  static constexpr std::string_view ErrorCode = "errorCode";
  static constexpr std::string_view ResultKey = "result";
  static constexpr std::string_view IsSuccess = "isSuccess";
  static constexpr std::string_view MethodName = "method_name";
  static constexpr std::string_view MethodParams = "method_params";
  static constexpr std::string_view MethodClass = "method_class";
  static constexpr std::string_view Code = "code";
  static constexpr std::string_view Status = "status";
};

}  // namespace bridge

#pragma once
// VLMTracePlatform: the analytics platforms a custom event can be sent to.
//
// Callers of the event reporter pass these names themselves; nothing in the shell reads
// the table, it only keeps the accepted spellings in one place.

#include <array>
#include <string_view>

#include "sdk/core/module.h"

namespace sdk::core {

#define SDK_CORE_NAMED_TEXT_(constant) \
  ::sdk::core::NamedText { #constant, constant }

struct VLMTracePlatform {
  VLMTracePlatform() = delete;

  static constexpr std::string_view Velmo = "Velmo";
  static constexpr std::string_view Facebook = "Facebook";
  static constexpr std::string_view Firebase = "Firebase";
  static constexpr std::string_view Adjust = "Adjust";
  static constexpr std::string_view TTTracker = "TTTracker";

  static constexpr std::array kAll{SDK_CORE_NAMED_TEXT_(Velmo), SDK_CORE_NAMED_TEXT_(Facebook),
                                   SDK_CORE_NAMED_TEXT_(Firebase), SDK_CORE_NAMED_TEXT_(Adjust),
                                   SDK_CORE_NAMED_TEXT_(TTTracker)};
};

#undef SDK_CORE_NAMED_TEXT_

}  // namespace sdk::core

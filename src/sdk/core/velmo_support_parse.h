#pragma once
// The argument parsers of the support facade's keys, kept out of the game-facing header.

#include "bridge/conversions.h"
#include "sdk/core/facade_parse.h"
#include "sdk/core/facade_types.h"
#include "sdk/core/velmo_support.h"

namespace sdk::core {

// The url of an upload answer: none when "data" is absent (or null), otherwise "secureUrl"
// inside the "data" map converted to text ("" when absent). A "data" that is no map fails.
// Unlike the other fields it reads into its parent, so it is a rule of its own.
Text SecureUrlOfData(const platform::json::Value* data);

// Argument parsers of the support keys.
inline const auto QuestionnaireDataCallbackParse =
    Parse(Field{"data", MapOrFail}, Field{"errorCode", bridge::conv::ToInt32});
inline const auto EventNoticeUnreadMessageCallbackParse =
    Parse(Field{"isSuccess", bridge::conv::ToBool}, Field{"unreadCount", bridge::conv::ToInt32});
inline const auto GameSupportActionCallbackParse =
    Parse(Field{"action", EnumFrom<VLMGameSupportAction, bridge::conv::ToInt32>},
          Field{"data", MapOrFail});
inline const auto ReachabilityStatusChangeCallbackParse =
    Parse(Field{"status", EnumFrom<VLMReachabilityStatus, bridge::conv::ToInt16>});
inline const auto CommonRequestCallbackParse =
    Parse(Field{"isSuccess", bridge::conv::ToBool}, Field{"data", MapOrFail});
// The url follows SecureUrlOfData rather than a general conversion.
inline const auto CommonUploadCallbackParse =
    Parse(Field{"isSuccess", bridge::conv::ToBool}, Field{"data", SecureUrlOfData});

}  // namespace sdk::core

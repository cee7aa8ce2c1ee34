#pragma once
// The unread-count answer that the community and customer-service modules share: the
// (isSuccess, unreadCount) pair, missing fields giving (false, 0). Private to the two facades.

#include "bridge/conversions.h"
#include "sdk/core/facade_parse.h"

namespace sdk::services {

inline const auto UnreadCountParse =
    sdk::core::Parse(sdk::core::Field{"isSuccess", bridge::conv::ToBool},
                     sdk::core::Field{"unreadCount", bridge::conv::ToInt32});

}  // namespace sdk::services

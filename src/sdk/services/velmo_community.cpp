/*
 * Opens the native community and delivers its unread count through two records under separate
 * keys, one lasting and one for a single answer. Both use the same parser and are registered
 * before the native call, so that a quick answer finds them.
 */
#include "sdk/services/velmo_community.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"
#include "sdk/services/unread_count_parse.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Community;
using Key = NativeCBKey::Community;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
const auto& CommunityUnreadMsgParse = UnreadCountParse;

}  // namespace

void VelmoCommunity::showCommunity() { kEndpoint.Fire(Method::showCommunity); }

void VelmoCommunity::registerUnreadMsgListener(UnreadCountCallback callback) {
  // Replaces only the record under this key; queries still waiting under the other are untouched.
  RegisterReplacing(Key::RegisterUnreadMessageCallback, CommunityUnreadMsgParse,
                    std::move(callback), OnMissing::NoRecord());
  kEndpoint.Fire(Method::registerCommunityUnreadMsgListener);
}

void VelmoCommunity::getCommunityUnreadMessage(UnreadCountCallback callback) {
  RegisterOnce(Key::GetUnreadMessageCallback, CommunityUnreadMsgParse, std::move(callback));
  kEndpoint.Fire(Method::getCommunityUnreadMessage);
}

}  // namespace sdk::services

#include "sdk/services/velmo_community.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Community;
using Key = NativeCBKey::Community;
constexpr std::string_view kModule = Module::VelmoCommunity;

}  // namespace

void VelmoCommunity::showCommunity() { Fire(kModule, Method::showCommunity); }

void VelmoCommunity::registerUnreadMsgListener(UnreadCountCallback callback) {
  RegisterReplacing(Key::RegisterUnreadMessageCallback, CommunityUnreadMsgParse,
                    std::move(callback), OnMissing::NoRecord());
  Fire(kModule, Method::registerCommunityUnreadMsgListener);
}

void VelmoCommunity::getCommunityUnreadMessage(UnreadCountCallback callback) {
  RegisterOnce(Key::GetUnreadMessageCallback, CommunityUnreadMsgParse, std::move(callback));
  Fire(kModule, Method::getCommunityUnreadMessage);
}

}  // namespace sdk::services

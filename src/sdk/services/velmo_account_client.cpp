#include "sdk/services/velmo_account_client.h"

#include <utility>

#include "sdk/core/facade_call.h"
#include "sdk/core/facade_params.h"
#include "sdk/core/facade_register.h"
#include "sdk/core/module.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Account;
using Key = NativeCBKey::Account;
constexpr std::string_view kModule = Module::VelmoAccount;

void Request(std::int32_t key, std::string_view method, const Map* params,
             VelmoAccountClient::ClientCallback callback) {
  RegisterOnce(key, VelmoAccountClient::AccountClientCallbackParse, std::move(callback));
  Call(kModule, method, params);
}

Map PlatformParams(VelmoAccountPlatform platform) {
  return Params().Set("platform", platform).map();
}

}  // namespace

void VelmoAccountClient::LoginWithPlatform(VelmoAccountPlatform platform, ClientCallback callback) {
  const Map params = PlatformParams(platform);
  Request(Key::client_loginWithPlatform, Method::loginWithPlatform, &params, std::move(callback));
}

void VelmoAccountClient::bindWithPlatform(VelmoAccountPlatform platform, ClientCallback callback) {
  const Map params = PlatformParams(platform);
  Request(Key::client_bindWithPlatform, Method::bindWithPlatform, &params, std::move(callback));
}

void VelmoAccountClient::loginForClient() { Fire(kModule, Method::loginForClient); }

void VelmoAccountClient::visitorRegister(ClientCallback callback) {
  Request(Key::client_vistorRegister, Method::visitorRegister, nullptr, std::move(callback));
}

void VelmoAccountClient::vistorLogin(ClientCallback callback) {
  Request(Key::client_vistorLogin, Method::vistorLogin, nullptr, std::move(callback));
}

}  // namespace sdk::services

/*
 * Sends the game's own log-in, bind and visitor requests to the native account module and returns
 * each result through a one-time callback. The methods that take a callback register it on their
 * own key with one shared parser, which yields the code and data map, and then fire the request.
 * That order lets an answer given during the call find its callback.
 */
#include "sdk/services/velmo_account_client.h"

#include <utility>

#include "sdk/core/facade.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/core/native_method.h"

namespace sdk::services {

namespace {

using namespace sdk::core;
using Method = NativeMethod::Account;
using Key = NativeCBKey::Account;
constexpr Endpoint kEndpoint{Method::kModule};

// Argument parsers of the keys and sessions below.
const auto AccountClientCallbackParse =
    sdk::core::Parse(sdk::core::Field{"action", bridge::conv::ToInt32},
                     sdk::core::Field{"data", sdk::core::MapOrFail});

// A constant reference to an object built at run time is allowed because the object has static
// storage.
constexpr auto& kParse = AccountClientCallbackParse;

}  // namespace

void VelmoAccountClient::LoginWithPlatform(VelmoAccountPlatform platform, ClientCallback callback) {
  RegisterOnce(Key::client_loginWithPlatform, kParse, std::move(callback));
  kEndpoint.Fire(Method::loginWithPlatform, Params::Of("platform", platform));
}

void VelmoAccountClient::bindWithPlatform(VelmoAccountPlatform platform, ClientCallback callback) {
  RegisterOnce(Key::client_bindWithPlatform, kParse, std::move(callback));
  kEndpoint.Fire(Method::bindWithPlatform, Params::Of("platform", platform));
}

// Takes no callback and registers no key, so no result comes back through this class.
void VelmoAccountClient::loginForClient() { kEndpoint.Fire(Method::loginForClient); }

void VelmoAccountClient::visitorRegister(ClientCallback callback) {
  RegisterOnce(Key::client_vistorRegister, kParse, std::move(callback));
  kEndpoint.Fire(Method::visitorRegister);
}

void VelmoAccountClient::vistorLogin(ClientCallback callback) {
  RegisterOnce(Key::client_vistorLogin, kParse, std::move(callback));
  kEndpoint.Fire(Method::vistorLogin);
}

}  // namespace sdk::services

#pragma once
// VelmoAccountClient: log-in and binding driven by the game's own screens, over the native
// account module.
//
//   VelmoAccountClient::LoginWithPlatform(VelmoAccountPlatform::Google,
//       [](std::int32_t code, OptMap data) { ... });   // once, on key 205
//
// Each result comes back once as an integer code (see VelmoAccountClientResult) and a data
// map the game reads with VelmoAccountClientDataKey. Requests made before an answer pile up
// on their key and all hear the next answer. Without a callback nothing is registered and
// the call is still made.

#include <cstdint>
#include <functional>
#include <string_view>

#include "sdk/core/facade_types.h"
#include "sdk/services/velmo_user.h"

namespace sdk::services {

// Names for the code of a client callback; the callbacks pass it on as a plain int.
enum class VelmoAccountClientResult : std::int32_t { Success = 0, Fail = 1, Cancel = 2 };

// The keys of a client callback's data map.
struct VelmoAccountClientDataKey {
  VelmoAccountClientDataKey() = delete;
  static constexpr std::string_view userId = "userId";
  static constexpr std::string_view userType = "userType";
  static constexpr std::string_view userName = "userName";
  static constexpr std::string_view deviceId = "deviceId";
  static constexpr std::string_view originalId = "originalId";
  static constexpr std::string_view authId = "authId";
  static constexpr std::string_view platform = "platform";
  static constexpr std::string_view errorMap = "error";
  static constexpr std::string_view errorCode = "errorCode";
  static constexpr std::string_view errorMsg = "errorMsg";
};

class VelmoAccountClient {
 public:
  VelmoAccountClient() = delete;

  using ClientCallback = std::function<void(std::int32_t code, OptMap data)>;

  static void LoginWithPlatform(VelmoAccountPlatform platform, ClientCallback callback);
  static void bindWithPlatform(VelmoAccountPlatform platform, ClientCallback callback);
  static void loginForClient();
  static void visitorRegister(ClientCallback callback);
  static void vistorLogin(ClientCallback callback);
};

}  // namespace sdk::services

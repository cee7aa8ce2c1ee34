#pragma once
// NativeCallbackManager: the engine component on the scene object "NativeCallbackManager"
// that receives the native side's keyed callbacks (engine message "NativeCallback") and
// hands each one, as (callback key, argument map), to the keyed registry.

#include <cstdint>
#include <functional>
#include <string>

#include "bridge/receiver_object.h"
#include "platform/json/value.h"

namespace bridge {

class NativeCallbackManager : public ReceiverComponent {
 public:
  using Bridge = std::function<void(std::int32_t, const platform::json::Map*)>;

  NativeCallbackManager();

  // The message entry. Raises BridgeError for a text that is not a map, a "method_params"
  // that is neither a map nor absent, or a "method_name" that is not a callback key.
  void NativeCallback(const std::string& args);
  void SetNativeCallback(Bridge varCb);

  Bridge mNativeCbBridge;
};

}  // namespace bridge

/*
 * Passes keyed callback messages from the engine to the function installed in mNativeCbBridge. A
 * text is logged, decoded, split into an integer key and an argument map, and handed over within
 * the same call.
 */
#include "bridge/native_callback_manager.h"

#include <utility>

#include "bridge/bridge_error.h"
#include "bridge/conversions.h"
#include "bridge/global_params.h"
#include "bridge/json_codec.h"
#include "bridge/sdk_log.h"
#include "bridge/secret_mask.h"

namespace bridge {

NativeCallbackManager::NativeCallbackManager() {
  OnMessage("NativeCallback", [this](const std::string& text) { NativeCallback(text); });
}

void NativeCallbackManager::SetNativeCallback(Bridge varCb) { mNativeCbBridge = std::move(varCb); }

void NativeCallbackManager::NativeCallback(const std::string& args) {
  SDKLog::PrintNativeCallbackParam(args);
  // With no bridge installed, the message is dropped undecoded; it is not kept for a later
  // SetNativeCallback.
  if (!mNativeCbBridge || args.empty()) return;

  platform::json::Value message = DecodeJson(args);
  const platform::json::Map* map = message.IfMap();
  if (map == nullptr)
    throw BridgeError("native callback is not a JSON object: " + MaskSecretsInText(args));

  const std::int32_t key = conv::ToInt32(map->Find(GlobalParams::MethodName));
  const platform::json::Map* params = conv::AsMap(map->Find(GlobalParams::MethodParams));
  // Copy: the registry may replace this component's bridge while it dispatches.
  Bridge bridge = mNativeCbBridge;
  bridge(key, params);
}

}  // namespace bridge

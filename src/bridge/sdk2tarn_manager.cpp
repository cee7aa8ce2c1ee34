/*
 * Receives session callbacks as engine messages, decodes each text to a map and passes it to the
 * TarnAgent singleton, which finds the action.
 */
#include "bridge/sdk2tarn_manager.h"

#include "bridge/bridge_error.h"
#include "bridge/json_codec.h"
#include "bridge/sdk_log.h"
#include "bridge/secret_mask.h"
#include "bridge/tarn_agent.h"

namespace bridge {

SDK2TarnManager::SDK2TarnManager() {
  OnMessage("SDK2Tarn", [this](const std::string& text) { SDK2Tarn(text); });
}

void SDK2TarnManager::Init() { SDKLog::Log("Demo SDK2Tarn init"); }

void SDK2TarnManager::SDK2Tarn(const std::string& args) {
  SDKLog::PrintNativeCallbackParam(args);
  if (args.empty()) return;
  platform::json::Value message = DecodeJson(args);
  const platform::json::Map* map = message.IfMap();
  if (map == nullptr)
    throw BridgeError("session callback is not a JSON object: " + MaskSecretsInText(args));
  // The agent is looked up for each message, so this component stores no pointer to it.
  TarnAgent::Instance().Android2Tarn(*map);
}

}  // namespace bridge

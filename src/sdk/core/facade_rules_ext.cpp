/*
 * Reads members, argument maps and session answers for the facades, and passes clean-ups and log
 * lines on to the bridge registry and the engine's player. Lenient reads turn a mismatch into
 * nullopt, while strict ones raise bridge::ConversionError. The functions don't call each other
 * and can be used in any order.
 */
#include "sdk/core/facade_rules_ext.h"

#include <string>
#include <utility>

#include "bridge/bridge_error.h"
#include "bridge/conversions.h"
#include "bridge/global_params.h"
#include "bridge/json_codec.h"
#include "bridge/native_agent_manager.h"
#include "platform/engine/player.h"

namespace sdk::core {

Text TextIfText(const platform::json::Value* v) {
  if (v != nullptr) {
    if (const std::string* text = v->IfText()) return *text;
  }
  return std::nullopt;
}

std::optional<std::int32_t> TryInt32FromTextForm(const platform::json::Value* v) {
  std::string text;
  try {
    text = bridge::conv::TextForm(v);
  } catch (const bridge::ConversionError&) {
    return std::nullopt;
  }
  // A text such as "2.5" gets past TextForm and becomes nullopt only here, so the caller can't
  // tell it from an absent member.
  return bridge::conv::ParseIntegerText<std::int32_t>(text);
}

void RemoveKeys(std::initializer_list<std::int32_t> keys) {
  auto& registry = bridge::NativeAgentManager::Instance();
  for (std::int32_t key : keys) registry.RemoveNativeCallback(key);
}

OptMap ResultTextAsMapOrAnswer(const Map& answer) {
  const platform::json::Value* result = answer.Find(bridge::GlobalParams::ResultKey);
  // An absent key and a non-text value both become nullptr, so one check covers them. A text
  // holding {"a":1} gives that map, while a text holding [1] gives none.
  const std::string* text = result == nullptr ? nullptr : result->IfText();
  if (text == nullptr) return answer;
  platform::json::Value decoded = bridge::DecodeJson(*text);
  if (auto* map = decoded.IfMap()) return std::move(*map);
  return std::nullopt;
}

void ReportEngineInfo(std::string_view message) {
  // Without a current player the message is dropped.
  if (auto* player = platform::engine::Player::CurrentOrNull()) player->Log().Info(message);
}

const Map& RequireArguments(const Map* arguments) {
  if (arguments == nullptr) throw bridge::ConversionError("the callback carries no argument map");
  return *arguments;
}

OptMap ArgumentsAsMap(const Map* arguments) {
  if (arguments == nullptr) return std::nullopt;
  return *arguments;
}

std::optional<platform::json::List> ListOrFail(const platform::json::Value* v) {
  if (v == nullptr || v->IsNull()) return std::nullopt;
  if (const platform::json::List* list = v->IfList()) return *list;
  throw bridge::ConversionError("the value is not a list");
}

}  // namespace sdk::core

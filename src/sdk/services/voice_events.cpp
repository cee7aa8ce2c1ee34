/*
 * Turns the lists in voice events into texts, keeping null elements as unset ones. The denied-name
 * parser hands a JSON list to the strict list parser, so a number in it throws, while a value of
 * another kind gives no names.
 */
#include "sdk/services/voice_events.h"

#include "bridge/bridge_error.h"

namespace sdk::services {

std::vector<Text> TextsOf(const platform::json::List& list) {
  std::vector<Text> texts;
  texts.reserve(list.size());
  for (const platform::json::Value& element : list) {
    if (element.IsNull()) {
      texts.emplace_back(std::nullopt);
    } else if (const std::string* text = element.IfText()) {
      texts.emplace_back(*text);
    } else {
      throw bridge::ConversionError("a list element is not a text");
    }
  }
  return texts;
}

std::vector<Text> DeniedNamesOf(const platform::json::Value* v) {
  if (v == nullptr) return {};
  if (const platform::json::List* list = v->IfList()) return TextsOf(*list);
  if (v->IsTextArray()) return {v->AsTextArray().begin(), v->AsTextArray().end()};
  return {};
}

}  // namespace sdk::services

/*
 * Turns the host's reply text into a decoded map plus its integer code, throwing before a caller
 * can use a reply that is missing or not an object.
 */
#include "bridge/native_answer.h"

#include "bridge/conversions.h"
#include "bridge/global_params.h"
#include "bridge/json_codec.h"

namespace bridge {

NativeAnswer ReadNativeAnswer(const std::optional<std::string>& answerText) {
  if (!answerText) throw BridgeError("the native bridge gave no answer");
  NativeAnswer answer{DecodeJson(*answerText)};
  const platform::json::Map* map = answer.value.IfMap();
  if (map == nullptr) throw BridgeError("the native bridge's answer is not a JSON object");
  answer.code = conv::ToInt32(map->Find(GlobalParams::Code));
  return answer;
}

}  // namespace bridge

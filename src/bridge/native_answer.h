#pragma once
// The synchronous answer of a native call, checked the same way on the keyed and the session
// path.
//
//   NativeAnswer answer = ReadNativeAnswer(RaiseJavaAsBridgeError([&] {
//     return AndroidHelper::MainActivity().CallText("TarnNativeMethod", {json});
//   }));
//   if (answer.code != 1) { ...log... }
//   return std::move(answer.Map());
//
// What the game sees of a failed call is always a BridgeError (or its ConversionError):
// a Java exception from the host (a class that is not registered, a method that throws) keeps
// the Java text in its message.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "bridge/bridge_error.h"
#include "bridge/secret_mask.h"
#include "platform/java/java_object.h"
#include "platform/json/value.h"

namespace bridge {

struct NativeAnswer {
  // The decoded answer: always a map.
  platform::json::Value value;
  // The answer's "code" as a 32-bit integer (absent or null: 0); 1 is success.
  std::int32_t code = 0;

  platform::json::Map& Map() { return value.AsMap(); }
};

// Runs f, turning a Java exception into a BridgeError whose message is "Java exception: "
// followed by the Java text, masked: the native side may quote what it was sent.
template <typename F>
decltype(auto) RaiseJavaAsBridgeError(F&& f) {
  try {
    return std::forward<F>(f)();
  } catch (const platform::java::JavaException& e) {
    throw BridgeError("Java exception: " + MaskSecretsInText(e.what()));
  }
}

// Decodes the host's answer text. No text, or one that does not decode to a JSON object,
// raises BridgeError; a "code" that is not a 32-bit integer raises ConversionError.
NativeAnswer ReadNativeAnswer(const std::optional<std::string>& answerText);

}  // namespace bridge

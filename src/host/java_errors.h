#pragma once
// The Java exception a simulated native class raises for a method it does not have, or for
// arguments that match none of its signatures, worded as the Java side words it.
//
//   throw host::NoSuchMethod(method);                        // "NoSuchMethodError: <method>"
//   throw host::NoSuchMethod(method, "takes one string");    // "... <method> takes one string"

#include <string>
#include <string_view>

#include "platform/java/java_object.h"

namespace host {

inline platform::java::JavaException NoSuchMethod(std::string_view method,
                                                  std::string_view detail = {}) {
  std::string text = "NoSuchMethodError: " + std::string(method);
  if (!detail.empty()) text += " " + std::string(detail);
  return platform::java::JavaException(text);
}

}  // namespace host

#pragma once
// The engine log as the launcher writes it: info, warning and error lines of the current
// player. Without a player (a tool or test that runs launcher logic alone) a line goes
// nowhere; the launcher never fails because it could not log.
//
//   launcher::LogInfo("bigVersion " + std::to_string(big));
//   launcher::LoggingNativeFailure("VelmoSDK Init", [&] { sdk::core::VelmoSDK::Init(cb); });

#include <string>
#include <string_view>

#include "bridge/bridge_error.h"

namespace launcher {

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// Runs a call to the native side. A BridgeError it raises (a null answer, a Java exception)
// becomes one error line "<what> <reason>" and goes no further: the launcher then behaves as
// if the native side had not answered. False when the call failed so.
template <class Call>
bool LoggingNativeFailure(std::string_view what, Call&& call) {
  try {
    call();
    return true;
  } catch (const bridge::BridgeError& error) {
    LogError(std::string(what) + " " + error.what());
    return false;
  }
}

}  // namespace launcher

#pragma once
// The engine log as the launcher writes it: info, warning and error lines of the current
// player. Without a player (a tool or test that runs launcher logic alone) a line goes
// nowhere; the launcher never fails because it could not log.
//
//   launcher::LogInfo("bigVersion " + std::to_string(big));
//   launcher::LoggingNativeFailure("VelmoSDK Init", [&] { sdk::core::VelmoSDK::Init(cb); });
//   launcher::LogInfo(" MainUpdate LoadRemoteVersion Version  " + launcher::LogPrefix(answer));
//
// Text that came from outside (an answer's body, a record) goes into a line through LogPrefix:
// a body runs to megabytes, a log line should not.

#include <cstddef>
#include <string>
#include <string_view>

#include "bridge/bridge_error.h"

namespace launcher {

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

// The most bytes of an outside text that one log line carries.
inline constexpr std::size_t kLogPrefixBytes = 1024;
// text when it is at most kLogPrefixBytes long; otherwise its first kLogPrefixBytes bytes (cut
// before a UTF-8 sequence the cut would split) followed by "... (<size> bytes)".
std::string LogPrefix(std::string_view text);

// Runs a call to the native side. A BridgeError it raises (a null answer, a Java exception)
// becomes one error line "<what> <reason>" (the reason, native text, through LogPrefix) and goes no
// further: the launcher then behaves as if the native side had not answered. False when the call
// failed so.
template <class Call>
bool LoggingNativeFailure(std::string_view what, Call&& call) {
  try {
    call();
    return true;
  } catch (const bridge::BridgeError& error) {
    LogError(std::string(what) + " " + LogPrefix(error.what()));
    return false;
  }
}

}  // namespace launcher

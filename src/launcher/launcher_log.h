#pragma once
// The engine log as the launcher writes it: info, warning and error lines of the current
// player. Without a player (a tool or test that runs launcher logic alone) a line goes
// nowhere; the launcher never fails because it could not log.
//
//   launcher::LogInfo("bigVersion " + std::to_string(big));

#include <string_view>

namespace launcher {

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);

}  // namespace launcher

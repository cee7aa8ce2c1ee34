#include "launcher/launcher_log.h"

#include "platform/engine/player.h"

namespace launcher {

namespace {

void Write(platform::engine::LogLevel level, std::string_view text) {
  if (auto* player = platform::engine::Player::CurrentOrNull()) player->Log().Write(level, text);
}

}  // namespace

void LogInfo(std::string_view text) { Write(platform::engine::LogLevel::kInfo, text); }
void LogWarning(std::string_view text) { Write(platform::engine::LogLevel::kWarning, text); }
void LogError(std::string_view text) { Write(platform::engine::LogLevel::kError, text); }

}  // namespace launcher

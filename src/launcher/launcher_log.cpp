#include "launcher/launcher_log.h"

#include <fmt/core.h>

#include "platform/engine/engine_log.h"

namespace launcher {

using platform::engine::LogLevel;
using platform::engine::WriteLog;

void LogInfo(std::string_view text) { WriteLog(LogLevel::kInfo, text); }
void LogWarning(std::string_view text) { WriteLog(LogLevel::kWarning, text); }
void LogError(std::string_view text) { WriteLog(LogLevel::kError, text); }

std::string LogPrefix(std::string_view text) {
  if (text.size() <= kLogPrefixBytes) return std::string(text);
  std::size_t cut = kLogPrefixBytes;
  // Back to the first byte of the sequence the cut falls in (at most three continuation bytes).
  for (int i = 0; i < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++i) {
    --cut;
  }
  return fmt::format("{}... ({} bytes)", text.substr(0, cut), text.size());
}

}  // namespace launcher

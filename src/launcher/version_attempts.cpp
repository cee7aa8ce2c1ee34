/*
 * Numbers the attempts and sorts each answer into taken, failed or ignored.
 */
#include "launcher/version_attempts.h"

#include <string>

#include "launcher/launcher_log.h"

namespace launcher {

std::optional<std::int64_t> VersionAttempts::Begin(std::size_t count) {
  // Raised even when count is 0, so answers of the previous attempt go stale.
  ++attempt_;
  taken_ = false;
  addresses_ = count;
  if (count == 0) {
    // No address can answer: the same as every address failing.
    LogError("MainApp   CompareHttpRomateVersion   no version address");
    return std::nullopt;
  }
  return attempt_;
}

VersionAttempts::Answer VersionAttempts::OnAnswer(bool result, std::int32_t& failures) {
  if (taken_) return Answer::Ignore;
  LogInfo("MainApp   CompareHttpRomateVersion   ------" + std::to_string(failures));
  if (result) {
    taken_ = true;
    return Answer::Take;
  }
  ++failures;
  // Begin does not reset failures; its owner must start it at 0. With 3 addresses, the third
  // failure gives AllFailed.
  return static_cast<std::size_t>(failures) == addresses_ ? Answer::AllFailed : Answer::Failed;
}

}  // namespace launcher

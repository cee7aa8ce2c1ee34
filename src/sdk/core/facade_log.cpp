#include "sdk/core/facade_log.h"

#include "bridge/sdk_log.h"
#include "platform/engine/player.h"

namespace sdk::core {

void Report(LogChannel channel, std::string_view message) {
  switch (channel) {
    case LogChannel::kSdkError:
      bridge::SDKLog::LogError(message);
      return;
    case LogChannel::kEngineError:
      if (auto* player = platform::engine::Player::CurrentOrNull()) player->Log().Error(message);
      return;
  }
}

void ReportEngineInfo(std::string_view message) {
  if (auto* player = platform::engine::Player::CurrentOrNull()) player->Log().Info(message);
}

}  // namespace sdk::core

/*
 * Routes facade messages either to the SDK's own log or to the engine log.
 */
#include "sdk/core/facade_log.h"

#include "bridge/sdk_log.h"
#include "platform/engine/engine_log.h"

namespace sdk::core {

void Report(LogChannel channel, std::string_view message) {
  // Without a default label, compilers that check enum switches can flag an unhandled channel.
  switch (channel) {
    case LogChannel::kSdkError:
      bridge::SDKLog::LogError(message);
      return;
    case LogChannel::kEngineError:
      platform::engine::WriteLog(platform::engine::LogLevel::kError, message);
      return;
  }
}

void ReportEngineInfo(std::string_view message) {
  platform::engine::WriteLog(platform::engine::LogLevel::kInfo, message);
}

}  // namespace sdk::core

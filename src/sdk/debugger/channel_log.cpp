#include "sdk/debugger/channel_log.h"

#include <atomic>

#include "bridge/secret_mask.h"
#include "platform/engine/engine_log.h"

namespace sdk::debugger {

void ChannelLog::Info(std::string_view line) {
  platform::engine::WriteLog(platform::engine::LogLevel::kInfo, line);
}

void ChannelLog::Error(std::string_view line) {
  platform::engine::WriteLog(platform::engine::LogLevel::kError, line);
}

std::string ChannelLog::Masked(std::string_view body) {
  // One masking for every logged text: a body that is not whole JSON is masked as well.
  return bridge::MaskSecretsInText(body);
}

std::int64_t ChannelLog::ThreadNumber() {
  static std::atomic<std::int64_t> next{1};
  thread_local const std::int64_t number = next.fetch_add(1);
  return number;
}

}  // namespace sdk::debugger

#include "sdk/debugger/channel_log.h"

#include <atomic>

#include "bridge/json_codec.h"
#include "bridge/secret_mask.h"
#include "platform/engine/player.h"

namespace sdk::debugger {

void ChannelLog::Info(std::string_view line) {
  if (auto* player = platform::engine::Player::CurrentOrNull()) player->Log().Info(line);
}

void ChannelLog::Error(std::string_view line) {
  if (auto* player = platform::engine::Player::CurrentOrNull()) player->Log().Error(line);
}

std::string ChannelLog::Masked(std::string_view body) {
  // Most bodies hold no secret member at all; only those are decoded and written back.
  if (!bridge::MayHoldSecret(body)) return std::string(body);
  platform::json::Value value = bridge::DecodeJson(body);
  if (!bridge::MaskSecrets(value)) return std::string(body);
  return bridge::EncodeJson(value);
}

std::int64_t ChannelLog::ThreadNumber() {
  static std::atomic<std::int64_t> next{1};
  thread_local const std::int64_t number = next.fetch_add(1);
  return number;
}

}  // namespace sdk::debugger

/*
 * Encodes a packet into one buffer allocated at its final size. The body is checked before a
 * session is assigned, so a refused packet stays unchanged, and sizes are taken only once the
 * session is settled.
 */
#include "sdk/debugger/sdk_packet.h"

#include <fmt/format.h>

#include <cstring>
#include <limits>

#include "sdk/debugger/binary_util.h"
#include "sdk/debugger/channel_log.h"
#include "sdk/debugger/debug_channel_error.h"
#include "sdk/debugger/session_manager.h"

namespace sdk::debugger {

std::vector<std::uint8_t> SdkPacket::Encode() {
  if (!body) throw DebugChannelError("a debug packet needs a body");
  if (!session || session->empty()) {
    session = SessionManager::GetInstance().GetSessionId();
    ChannelLog::Info("session:" + *session);
  }
  const std::size_t s = session->size();
  const std::size_t b = body->size();
  constexpr auto kMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  // The total must fit a signed 32-bit field: with a 36-byte session the body may have at most
  // 2147483599 bytes.
  if (s > kMax || b > kMax || 12 + s + b > kMax) {
    ChannelLog::Info(fmt::format("a debug frame of {} bytes is too long to write", 12 + s + b));
    return std::vector<std::uint8_t>(4, 0);
  }
  std::vector<std::uint8_t> frame(12 + s + b);
  std::uint8_t* p = frame.data();
  // For session "s1" and body "{}" the frame has 16 bytes: session at 8, body length at 10, body
  // at 14.
  BinaryUtil::StoreLE(p, static_cast<std::int32_t>(frame.size()));
  BinaryUtil::StoreLE(p + 4, static_cast<std::int32_t>(s));
  if (s != 0) std::memcpy(p + 8, session->data(), s);
  BinaryUtil::StoreLE(p + 8 + s, static_cast<std::int32_t>(b));
  if (b != 0) std::memcpy(p + 12 + s, body->data(), b);
  return frame;
}

}  // namespace sdk::debugger

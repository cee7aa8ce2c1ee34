// Feeds arbitrary byte streams, cut at arbitrary points, to the debugging channel's
// reassembler, as a peer's reads would bring them. Every stream must end in packets, a
// logged refusal or bytes kept for later: never a crash, a read out of bounds or a hang.
// Each packet that comes out must also be one its frame could hold.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/engine/player.h"
#include "sdk/debugger/packet_handler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A player, so that the log lines are formatted and written as on a device.
  static platform::engine::Player* player = new platform::engine::Player();
  (void)player;
  if (size < 1) return 0;
  // The first byte picks the cut lengths: 1 + (next cut byte % span).
  const std::size_t span = static_cast<std::size_t>(data[0]) + 1;
  sdk::debugger::PacketHandler handler(sdk::debugger::PacketRole::SERVER);
  std::vector<sdk::debugger::SdkPacket> out;
  std::size_t pos = 1;
  std::size_t cutSeed = 1;
  while (pos < size) {
    const std::size_t cut =
        1 + (static_cast<std::size_t>(data[cutSeed % size]) * 7 + cutSeed) % span;
    ++cutSeed;
    const std::size_t n = cut < size - pos ? cut : size - pos;
    handler.HandlePackets(data + pos, n, out);
    pos += n;
  }
  for (const auto& p : out) {
    if (p.totalLen < 12 || p.sessionLen < 0 || p.bodyLen < 0 ||
        12 + static_cast<std::int64_t>(p.sessionLen) + p.bodyLen > p.totalLen ||
        p.session->size() != static_cast<std::size_t>(p.sessionLen) ||
        p.body->size() != static_cast<std::size_t>(p.bodyLen)) {
      std::abort();
    }
  }
  if (handler.Remaining().size() > sdk::debugger::PacketHandler::kMaxFrameLength) std::abort();
  return 0;
}

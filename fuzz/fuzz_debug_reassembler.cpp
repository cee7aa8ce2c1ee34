// Feeds arbitrary byte streams, cut at arbitrary points, to the debugging channel's
// reassembler, as a peer's reads would bring them. Every stream must end in packets, a
// logged refusal or bytes kept for later: never a crash, a read out of bounds or a hang.
// Each packet that comes out must also be one its frame could hold.
//
// Each stream is read twice, without a player and with one: the unlogged reads take a
// shorter way through a pending body, and both must give the same packets from the same
// reads and keep the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/engine/player.h"
#include "sdk/debugger/packet_handler.h"

namespace {

struct Outcome {
  std::vector<sdk::debugger::SdkPacket> packets;
  std::vector<std::size_t> after;  // packets so far, after each read
  std::vector<std::uint8_t> remaining;
  std::size_t pending = 0;
};

Outcome Reassemble(const std::uint8_t* data, std::size_t size) {
  // The first byte picks the cut lengths: 1 + (next cut byte % span).
  const std::size_t span = static_cast<std::size_t>(data[0]) + 1;
  sdk::debugger::PacketHandler handler(sdk::debugger::PacketRole::SERVER);
  Outcome outcome;
  std::size_t pos = 1;
  std::size_t cutSeed = 1;
  while (pos < size) {
    const std::size_t cut =
        1 + (static_cast<std::size_t>(data[cutSeed % size]) * 7 + cutSeed) % span;
    ++cutSeed;
    const std::size_t n = cut < size - pos ? cut : size - pos;
    handler.HandlePackets(data + pos, n, outcome.packets);
    outcome.after.push_back(outcome.packets.size());
    pos += n;
  }
  outcome.remaining = handler.Remaining();
  outcome.pending = handler.PendingBytes();
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  if (platform::engine::Player::CurrentOrNull() != nullptr) std::abort();
  const Outcome quiet = Reassemble(data, size);
  Outcome logged;
  {
    // A player, so that the log lines are formatted and written as on a device.
    platform::engine::Player player;
    logged = Reassemble(data, size);
  }
  if (logged.packets != quiet.packets || logged.after != quiet.after ||
      logged.remaining != quiet.remaining || logged.pending != quiet.pending) {
    std::abort();
  }
  for (const auto& p : quiet.packets) {
    if (p.totalLen < 12 || p.sessionLen < 0 || p.bodyLen < 0 ||
        12 + static_cast<std::int64_t>(p.sessionLen) + p.bodyLen > p.totalLen ||
        p.session->size() != static_cast<std::size_t>(p.sessionLen) ||
        p.body->size() != static_cast<std::size_t>(p.bodyLen)) {
      std::abort();
    }
  }
  if (quiet.remaining.size() > sdk::debugger::PacketHandler::kMaxFrameLength) std::abort();
  return 0;
}

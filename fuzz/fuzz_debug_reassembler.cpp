// Feeds arbitrary byte streams, cut at arbitrary points, to the debugging channel's
// reassembler, as a peer's reads would bring them. Every stream must end in packets, a
// logged refusal or bytes kept for later: never a crash, a read out of bounds or a hang.
// Each packet that comes out must also be one its frame could hold.
//
// Each stream is read twice, without a player and with one: the unlogged reads take a
// shorter way through a pending body, and both must give the same packets from the same
// reads and keep the same bytes. Both must also agree with a plain reader that sees the whole
// stream at once (fuzz_debug_reference_reader.h): the same packets, each out after the read
// that brought its last byte, and the stream broken after the read that showed the fault.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz_debug_reference_reader.h"
#include "platform/engine/player.h"
#include "sdk/debugger/packet_handler.h"

namespace {

struct Outcome {
  std::vector<sdk::debugger::SdkPacket> packets;
  std::vector<std::size_t> after;  // packets so far, after each read
  std::vector<std::size_t> ends;   // bytes of the stream read so far, after each read
  std::vector<bool> broken;        // Broken() after each read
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
    outcome.ends.push_back(pos - 1);
    outcome.broken.push_back(handler.Broken());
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
      logged.remaining != quiet.remaining || logged.pending != quiet.pending ||
      logged.broken != quiet.broken) {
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

  const reference::Reading ref =
      reference::Read(data + 1, size - 1, sdk::debugger::PacketHandler::kMaxFrameLength);
  if (ref.frames.size() != quiet.packets.size()) std::abort();
  for (std::size_t i = 0; i < ref.frames.size(); ++i) {
    const auto& p = quiet.packets[i];
    const auto& f = ref.frames[i];
    if (p.totalLen != f.total || *p.session != f.session || *p.body != f.body) std::abort();
  }
  for (std::size_t r = 0; r < quiet.ends.size(); ++r) {
    std::size_t complete = 0;
    while (complete < ref.frames.size() && ref.frames[complete].end <= quiet.ends[r]) ++complete;
    if (quiet.after[r] != complete) std::abort();
    if (quiet.broken[r] != (ref.brokenAt && *ref.brokenAt <= quiet.ends[r])) std::abort();
  }
  return 0;
}

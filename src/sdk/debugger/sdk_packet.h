#pragma once
// SdkPacket: one message of the debugging channel, and its frame on the wire.
//
// A packet is a session text that pairs an answer with its request and a body text (a JSON
// bridge message). On the stream it is one frame of little-endian 32-bit lengths, frames
// back to back:
//
//   [T = 12 + S + B][S][session: S bytes][B][body: B bytes]
//
// T counts its own four bytes; texts are UTF-8 without terminator. The length fields of a
// packet describe a frame that was received; Encode neither reads nor sets them.
//
//   SdkPacket packet;
//   packet.session = "s1";
//   packet.body = "{}";
//   std::vector<std::uint8_t> frame = packet.Encode();   // 10 00 00 00 02 00 00 00 73 31 ...

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sdk/debugger/session_text.h"

namespace sdk::debugger {

struct SdkPacket {
  std::int32_t totalLen = 0;
  std::int32_t sessionLen = 0;
  std::optional<SessionText> session;
  std::int32_t bodyLen = 0;
  std::optional<std::string> body;

  // The frame of this packet. A packet without a session first gets a new one (kept, and
  // logged as "session:" + id), so a second Encode gives the same frame. A packet without a
  // body is refused with DebugChannelError. A frame too long for its length fields is not
  // written: the failure is logged and the result is four zero bytes.
  std::vector<std::uint8_t> Encode();

  bool operator==(const SdkPacket&) const = default;
};

}  // namespace sdk::debugger

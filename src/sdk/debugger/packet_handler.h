#pragma once
// PacketHandler: the reassembler that turns the byte chunks read from a debugging-channel
// stream back into packets.
//
// Each read hands its bytes to HandlePackets, which returns the packets they complete, in
// stream order. The bytes of a frame that is not complete yet wait in Remaining for the
// next read. Complete frames are read straight from the caller's buffer; only the bytes of
// a frame split across reads are copied into Remaining, once, so a large frame arriving in
// many small reads costs no more than one arriving whole.
//
// A frame whose length is below 12 or above kMaxFrameLength, or whose session or body length
// is negative or runs past the frame, cannot be trusted: the call writes an error line,
// returns the packets completed before it and drops everything else it holds. The stream
// then goes on with the next read.
//
//   PacketHandler handler(PacketRole::SERVER);
//   for (SdkPacket& packet : handler.HandlePackets(buffer, bytesRead)) queue.push(packet);
//   handler.Clear();   // when the connection is closed
//
// One reader at a time: the owner keeps HandlePackets and Clear apart.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdk/debugger/sdk_packet.h"

namespace sdk::debugger {

// Which end of the channel a reassembler serves; the algorithm is the same for both.
enum class PacketRole : std::int32_t {
  CLIENT = 1,  // the desktop side
  SERVER = 2,  // the device side
};

class PacketHandler {
 public:
  // The size of a frame's leading length field.
  static constexpr std::int32_t ConstLenght = 4;
  // Frame lengths outside these bounds are refused; the upper one keeps a peer from making
  // the reassembler hold more than one 16 MiB frame.
  static constexpr std::int32_t kMinFrameLength = 12;
  static constexpr std::int32_t kMaxFrameLength = 16 * 1024 * 1024;

  explicit PacketHandler(PacketRole role);

  // The packets that the first count bytes of buffer complete (possibly none).
  std::vector<SdkPacket> HandlePackets(const std::uint8_t* buffer, std::size_t count);
  // The same, appending to out (lets a hot reader reuse one vector).
  void HandlePackets(const std::uint8_t* buffer, std::size_t count, std::vector<SdkPacket>& out);
  // Forgets the bytes of an unfinished frame.
  void Clear();

  // The bytes carried over to the next call: 1 to 3 bytes of a length field, or the start
  // of an unfinished frame (its length field included).
  const std::vector<std::uint8_t>& Remaining() const { return remaining_; }
  PacketRole Role() const { return role_; }

 private:
  // Reads the session and body of a complete frame (its bytes after the length field) into
  // packet; false, with the error logged, when the inner lengths do not fit the frame.
  static bool ReadFrame(const std::uint8_t* frame, std::int32_t totalLen, bool logFields, bool log,
                        SdkPacket& packet);

  PacketRole role_;
  std::vector<std::uint8_t> remaining_;
};

}  // namespace sdk::debugger

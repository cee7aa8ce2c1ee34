#pragma once
// PacketHandler: the reassembler that turns the byte chunks read from a debugging-channel
// stream back into packets.
//
// Each read hands its bytes to HandlePackets, which returns the packets they complete, in
// stream order; a frame that is not complete yet is kept for the next read. Complete frames
// are read straight from the caller's buffer, and the body of a frame split across reads
// goes straight into the packet being built: every byte is copied once, so a large frame
// arriving in many small reads costs little more than one arriving whole.
//
// A frame whose length is above kMaxFrameLength is only too large: one error line, and its
// declared bytes are passed over, however many reads they take, so nothing inside them is
// read as a frame. A frame whose length is below 12, or whose session or body length is
// negative or runs past the frame, leaves no known next frame: the call writes an error
// line, returns the packets completed before it, drops everything else, and Broken() holds
// until Clear; the owner closes the connection.
//
//   PacketHandler handler(PacketRole::SERVER);
//   for (SdkPacket& packet : handler.HandlePackets(buffer, bytesRead)) queue.push(packet);
//   handler.Clear();   // when the connection is closed
//
// One reader at a time: the owner keeps HandlePackets and Clear apart.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sdk/debugger/channel_log.h"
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
  void HandlePackets(const std::uint8_t* buffer, std::size_t count, std::vector<SdkPacket>& out) {
    if (buffer == nullptr || count == 0) return;
    // Small reads of a large frame mostly land in the middle of its body: with nothing to log,
    // they only add their bytes to it. Inline, because every read passes here.
    if (count < bodyRoom_ && !ChannelLog::Active()) {
      building_->body->append(reinterpret_cast<const char*>(buffer), count);
      held_ += count;
      bodyRoom_ -= count;
      return;
    }
    HandleRead(buffer, count, out);
  }
  // Forgets the bytes of an unfinished frame.
  void Clear();

  // The bytes carried over to the next call: 1 to 3 bytes of a length field, or the header
  // of an unfinished frame (from its length field on) until its body begins; the body's
  // bytes go straight into the packet being built.
  const std::vector<std::uint8_t>& Remaining() const { return remaining_; }
  // Bytes of an unfinished frame taken so far (0 when none is pending).
  std::size_t PendingBytes() const { return held_; }
  PacketRole Role() const { return role_; }
  // True once a frame could not be read; later reads are ignored until Clear.
  bool Broken() const { return broken_; }

 private:
  // Reads the session and body of a complete frame (its bytes after the length field) into
  // packet; false, with the error logged, when the inner lengths do not fit the frame.
  static bool ReadFrame(const std::uint8_t* frame, std::int32_t totalLen, bool logFields, bool log,
                        SdkPacket& packet);
  static void RefuseSession(std::int32_t s, std::int32_t totalLen);
  static void RefuseBody(std::int32_t b, std::int32_t totalLen);
  static void LogFields(const SdkPacket& packet);
  // Adds n bytes (no more than the pending frame still lacks) to the pending frame; when
  // nothing of it is held yet, p starts at its length field. False, with the error logged and
  // everything dropped, when its header does not fit it.
  bool Feed(const std::uint8_t* p, std::size_t n);
  // Every read that does more than add to a pending body, or that is logged.
  void HandleRead(const std::uint8_t* buffer, std::size_t count, std::vector<SdkPacket>& out);

  // The state of one pending frame. Between reads exactly one of these holds: nothing is
  // pending (all zero and empty); 1 to 3 bytes of a length field wait in remaining_ (held_ 0);
  // a frame's header is being gathered (pendingTotal_ set, held_ = remaining_.size(), no
  // building_); or its body is being filled (building_ set, remaining_ empty). While a frame
  // is pending, held_ never exceeds pendingTotal_; bodyRoom_ is non-zero only while a body is
  // filled, and then at most the body's missing bytes plus one, so a read shorter than it
  // neither finishes the frame nor reaches the bytes after it. While skip_ is non-zero or
  // broken_ is set, nothing is pending.
  PacketRole role_;
  std::vector<std::uint8_t> remaining_;  // bytes of a length field or header across reads
  std::optional<SdkPacket> building_;    // the pending frame's packet, once its header is in
  std::size_t held_ = 0;                 // bytes of the pending frame taken so far
  std::int32_t pendingTotal_ = 0;        // its length
  // A read of fewer bytes than this only adds to the pending body: it neither finishes the
  // frame nor reaches past the body. 0 when no body is pending.
  std::size_t bodyRoom_ = 0;
  std::size_t skip_ = 0;  // bytes of a too-large frame still to pass over
  bool broken_ = false;   // a frame could not be read: nothing more is, until Clear
};

}  // namespace sdk::debugger

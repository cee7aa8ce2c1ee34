#pragma once
// BinaryUtil: the byte helpers of the debugging channel's frames.
//
// Frame integers are little-endian signed 32-bit values. The two print helpers are for
// looking at frames while debugging the channel.
//
//   std::uint8_t b[4];
//   BinaryUtil::writeInt32(b, 0, 16);              // 10 00 00 00
//   std::int32_t n = BinaryUtil::readInt32(b, 0);  // 16
//   BinaryUtil::PrintByteArrayInHex(b);            // "10000000 "

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace sdk::debugger {

class BinaryUtil {
 public:
  // Stores value little-endian in bytes[start..start+3]. Throws std::out_of_range when the
  // four bytes do not fit.
  static void writeInt32(std::span<std::uint8_t> bytes, std::size_t start, std::int32_t value);
  // The little-endian value at start; 0 when the bytes are absent or too few, or start + 4
  // runs past their end.
  static std::int32_t readInt32(std::span<const std::uint8_t> bytes, std::size_t start);

  // Two upper-case hex digits per byte, a blank after every fourth: "10000000 0200".
  static std::string PrintByteArrayInHex(std::span<const std::uint8_t> bytes);
  // "{", each byte in decimal followed by ",", a blank after every fourth, "}":
  // "{16,0,0,0, 2,0,}".
  static std::string PrintByteArray(std::span<const std::uint8_t> bytes);

  // The unchecked little-endian read and write behind the two above, for callers that have
  // checked the bounds themselves.
  static std::int32_t LoadLE(const std::uint8_t* p) {
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
        static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
  }
  static void StoreLE(std::uint8_t* p, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    p[0] = static_cast<std::uint8_t>(u);
    p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16);
    p[3] = static_cast<std::uint8_t>(u >> 24);
  }
};

}  // namespace sdk::debugger

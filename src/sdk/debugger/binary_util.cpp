/*
 * Reads and writes the debugging channel's frame integers and prints frames as text. A write that
 * does not fit throws, whereas such a read gives 0, which looks the same as a stored 0.
 */
#include "sdk/debugger/binary_util.h"

#include <fmt/format.h>

#include <stdexcept>

namespace sdk::debugger {

void BinaryUtil::writeInt32(std::span<std::uint8_t> bytes, std::size_t start, std::int32_t value) {
  // Testing start first keeps the unsigned subtraction from wrapping. With 8 bytes, start 4 leaves
  // 4 and fits; start 5 leaves 3 and throws.
  if (start > bytes.size() || bytes.size() - start < 4) {
    throw std::out_of_range(
        fmt::format("writeInt32 at {} does not fit {} bytes", start, bytes.size()));
  }
  StoreLE(bytes.data() + start, value);
}

std::int32_t BinaryUtil::readInt32(std::span<const std::uint8_t> bytes, std::size_t start) {
  if (bytes.data() == nullptr || bytes.size() < 4 || start >= bytes.size() ||
      bytes.size() - start < 4) {
    return 0;
  }
  return LoadLE(bytes.data() + start);
}

std::string BinaryUtil::PrintByteArrayInHex(std::span<const std::uint8_t> bytes) {
  std::string out;
  // Exact size: 6 bytes need 12 digits and 1 blank, 13 characters.
  out.reserve(bytes.size() * 2 + bytes.size() / 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "{:02X}", bytes[i]);
    if (i % 4 == 3) out += ' ';
  }
  return out;
}

std::string BinaryUtil::PrintByteArray(std::span<const std::uint8_t> bytes) {
  std::string out = "{";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    fmt::format_to(std::back_inserter(out), "{},", bytes[i]);
    if (i % 4 == 3) out += ' ';
  }
  out += '}';
  return out;
}

}  // namespace sdk::debugger

#pragma once
// TextAsset: an asset holding raw bytes (a text, or binary data stored as one).

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform::gpu {

struct TextAsset {
  std::string name;
  std::vector<std::uint8_t> data;

  std::span<const std::uint8_t> bytes() const { return data; }
};

}  // namespace platform::gpu

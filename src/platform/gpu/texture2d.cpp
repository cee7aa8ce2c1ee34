/*
 * Keeps half-float pixels in processor memory and passes them to a second buffer that stands for
 * the upload. LoadRawTextureData and SetPixel fill the first buffer, Apply copies or moves it
 * across, and GetPixel reads it without allocating. Once Apply has given the first buffer away,
 * these four calls throw through CheckReadable.
 */
#include "platform/gpu/texture2d.h"

#include <bit>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "platform/gpu/half.h"

namespace platform::gpu {

namespace {

int MipCount(int width, int height) {
  const unsigned largest = static_cast<unsigned>(width > height ? width : height);
  // The bit width of the longer side counts the levels down to a side of 1: 4x2 has longer sides
  // 4, 2 and 1, so 3 levels.
  return static_cast<int>(std::bit_width(largest));
}

}  // namespace

std::size_t Texture2D::BytesPerPixel(TextureFormat) { return 8; }

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear)
    : width_(width), height_(height), format_(format), linear_(linear) {
  constexpr int kMaxSide = 16384;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    throw std::invalid_argument("texture size " + std::to_string(width) + "x" +
                                std::to_string(height) + " is outside 1.." +
                                std::to_string(kMaxSide));
  }
  mipmapCount_ = mipChain ? MipCount(width, height) : 1;
  // Counts the base level only, even with a mip chain. The side limit bounds it at 16384 * 16384 *
  // 8 = 2^31 bytes, and the casts keep the product out of int, where that would overflow.
  byteSize_ =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * BytesPerPixel(format);
}

// The pixels start black; they are only made when something touches them, so that a texture
// filled from raw bytes copies its bytes once.
std::vector<std::uint8_t>& Texture2D::Pixels() {
  // byteSize_ is at least 8, so an empty buffer does not match and gets its zeros here; a buffer
  // that was already filled keeps its pixels.
  if (pixels_.size() != byteSize_) pixels_.assign(byteSize_, 0);
  return pixels_;
}

void Texture2D::CheckReadable() const {
  if (!readable_) throw std::logic_error("texture '" + name + "' is not readable");
}

void Texture2D::LoadRawTextureData(std::span<const std::uint8_t> bytes) {
  CheckReadable();
  if (bytes.size() != byteSize_) {
    throw std::invalid_argument("texture '" + name + "' needs " + std::to_string(byteSize_) +
                                " bytes, got " + std::to_string(bytes.size()));
  }
  pixels_.assign(bytes.begin(), bytes.end());
}

void Texture2D::Apply(bool, bool makeNoLongerReadable) {
  CheckReadable();
  ++applyCount_;
  Pixels();
  if (makeNoLongerReadable) {
    // Moving hands the buffer over without a second copy of the pixels. The other branch must
    // copy, because the pixels stay editable after the upload.
    uploaded_ = std::move(pixels_);
    pixels_ = {};
    readable_ = false;
  } else {
    uploaded_ = pixels_;
  }
}

std::size_t Texture2D::Offset(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) {
    throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                            ") is outside the texture");
  }
  // Rows follow each other without padding: in a texture 4 wide, pixel (1, 1) starts at byte (1 *
  // 4 + 1) * 8 = 40.
  return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
          static_cast<std::size_t>(x)) *
         BytesPerPixel(format_);
}

Vector4 Texture2D::GetPixel(int x, int y) const {
  CheckReadable();
  const std::size_t at = Offset(x, y);
  float channels[4];
  for (std::size_t c = 0; c < 4; ++c) {
    std::uint16_t half = 0;
    // An empty buffer means that nothing was written yet, so half stays 0 and all four channels,
    // alpha included, read as zero.
    if (!pixels_.empty()) std::memcpy(&half, pixels_.data() + at + 2 * c, sizeof half);
    channels[c] = HalfToFloat(half);
  }
  return {channels[0], channels[1], channels[2], channels[3]};
}

void Texture2D::SetPixel(int x, int y, const Vector4& color) {
  CheckReadable();
  const std::size_t at = Offset(x, y);
  const float channels[4] = {color.x, color.y, color.z, color.w};
  for (std::size_t c = 0; c < 4; ++c) {
    const std::uint16_t half = FloatToHalf(channels[c]);
    std::memcpy(Pixels().data() + at + 2 * c, &half, sizeof half);
  }
}

}  // namespace platform::gpu

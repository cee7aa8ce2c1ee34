#pragma once
// Texture2D: a 2D texture whose pixels the processor fills from raw bytes and then uploads.
// Only the RGBA half format (four 16-bit floats per pixel, 8 bytes) is offered: it is the one
// the system draws with. After Apply(..., makeNoLongerReadable = true) the processor-side copy
// is gone; the uploaded bytes stay inspectable (what the GPU was given).
//
//   Texture2D t(4, 2, TextureFormat::kRGBAHalf, /*mipChain=*/false, /*linear=*/true);
//   t.LoadRawTextureData(bytes);   // exactly 4 * 2 * 8 bytes
//   t.Apply(false, true);

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gpu/hide_flags.h"
#include "platform/gpu/math.h"

namespace platform::gpu {

enum class TextureFormat { kRGBAHalf };
enum class FilterMode { kPoint, kBilinear, kTrilinear };

class Texture2D {
 public:
  // std::invalid_argument for a size that is not positive or whose byte count would overflow.
  Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear);

  static std::size_t BytesPerPixel(TextureFormat format);

  int width() const { return width_; }
  int height() const { return height_; }
  TextureFormat format() const { return format_; }
  int mipmapCount() const { return mipmapCount_; }
  bool linear() const { return linear_; }
  std::size_t byteSize() const { return byteSize_; }

  std::string name;
  FilterMode filterMode = FilterMode::kBilinear;
  HideFlags hideFlags = HideFlags::kNone;

  // std::invalid_argument unless bytes.size() == byteSize(); std::logic_error when no longer
  // readable.
  void LoadRawTextureData(std::span<const std::uint8_t> bytes);
  // Uploads the processor-side pixels. std::logic_error when no longer readable.
  void Apply(bool updateMipmaps, bool makeNoLongerReadable);
  bool isReadable() const { return readable_; }
  int applyCount() const { return applyCount_; }

  // The bytes of the last upload (empty before the first).
  std::span<const std::uint8_t> uploadedData() const { return uploaded_; }
  // Processor-side pixel access, decoding or encoding the halves; std::logic_error when no
  // longer readable, std::out_of_range outside the texture.
  Vector4 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Vector4& color);

 private:
  std::size_t Offset(int x, int y) const;
  void CheckReadable() const;
  std::vector<std::uint8_t>& Pixels();

  int width_;
  int height_;
  TextureFormat format_;
  int mipmapCount_;
  bool linear_;
  std::size_t byteSize_;
  bool readable_ = true;
  int applyCount_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::vector<std::uint8_t> uploaded_;
};

}  // namespace platform::gpu

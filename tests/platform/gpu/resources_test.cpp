/*
 * Exercises shader names, half-float textures, materials and property blocks through their public
 * calls. Names turn into integer ids through static Shader calls, and those ids then address
 * values in materials and blocks. Texture bytes enter by LoadRawTextureData or SetPixel and appear
 * in uploadedData after Apply, so the tests look on both sides of that call. Material tests check
 * what a copy shares with its source and what it holds by itself.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/material.h"
#include "platform/gpu/material_property_block.h"
#include "platform/gpu/shader.h"
#include "platform/gpu/texture2d.h"

namespace {

using namespace platform::gpu;

std::shared_ptr<Shader> Unlit() {
  return std::make_shared<Shader>("Unlit", 2000,
                                  std::vector<ShaderPass>{{"Main", ShaderTagId("Forward")}});
}

TEST(ResourcesTest, PropertyAndTagNamesInternToStableIds) {
  // Ids are compared with one another, not with fixed numbers, so the test does not depend on how
  // many names were interned before it.
  const int a = Shader::PropertyToID("_ResourcesTestA");
  EXPECT_EQ(Shader::PropertyToID("_ResourcesTestA"), a);
  EXPECT_NE(Shader::PropertyToID("_ResourcesTestB"), a);
  EXPECT_EQ(Shader::PropertyName(a), "_ResourcesTestA");
  // An id that stands for no name gives an empty name instead of an error.
  EXPECT_EQ(Shader::PropertyName(-4), "");
  EXPECT_EQ(ShaderTagId("Outline2"), ShaderTagId("Outline2"));
  EXPECT_FALSE(ShaderTagId("Outline2") == ShaderTagId("Outline3"));
  EXPECT_EQ(ShaderTagId("Outline3").name(), "Outline3");
}

TEST(ResourcesTest, HalfTexturesTakeExactlyTheirBytesAndBecomeUnreadable) {
  Texture2D texture(4, 2, TextureFormat::kRGBAHalf, false, true);
  // 4 x 2 pixels, 4 channels of 2 bytes each: 8 * 8 = 64 bytes.
  EXPECT_EQ(texture.byteSize(), 64u);
  EXPECT_EQ(texture.mipmapCount(), 1);
  EXPECT_TRUE(texture.linear());
  std::vector<std::uint8_t> bytes(64);
  // The largest value is 63 * 3 = 189, which fits a byte, so all 64 bytes differ and a shifted or
  // swapped one would show.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 3);
  EXPECT_THROW(texture.LoadRawTextureData(std::vector<std::uint8_t>(63)), std::invalid_argument);
  EXPECT_THROW(texture.LoadRawTextureData(std::vector<std::uint8_t>(65)), std::invalid_argument);
  texture.LoadRawTextureData(bytes);
  // Loading fills the readable copy; nothing counts as uploaded until Apply.
  EXPECT_TRUE(texture.uploadedData().empty());
  // The second argument gives up the readable copy. From here reads and loads throw logic_error,
  // while the uploaded bytes stay available.
  texture.Apply(false, true);
  EXPECT_FALSE(texture.isReadable());
  EXPECT_EQ(texture.applyCount(), 1);
  EXPECT_EQ(std::vector<std::uint8_t>(texture.uploadedData().begin(), texture.uploadedData().end()),
            bytes);
  EXPECT_THROW(texture.GetPixel(0, 0), std::logic_error);
  EXPECT_THROW(texture.LoadRawTextureData(bytes), std::logic_error);

  // With mipmaps the sides halve down to one pixel: 8, 4, 2, 1 makes 4 levels.
  EXPECT_EQ(Texture2D(8, 8, TextureFormat::kRGBAHalf, true, false).mipmapCount(), 4);
  EXPECT_THROW(Texture2D(0, 2, TextureFormat::kRGBAHalf, false, true), std::invalid_argument);
  EXPECT_THROW(Texture2D(4, -1, TextureFormat::kRGBAHalf, false, true), std::invalid_argument);
  // 2^20 * 2^20 pixels of 8 bytes would be 2^43 bytes, and the pixel count alone overflows 32
  // bits. The constructor must refuse the size as a bad argument.
  EXPECT_THROW(Texture2D(1 << 20, 1 << 20, TextureFormat::kRGBAHalf, false, true),
               std::invalid_argument);
}

TEST(ResourcesTest, PixelsAreStoredAsLittleEndianHalves) {
  Texture2D texture(2, 1, TextureFormat::kRGBAHalf, false, true);
  EXPECT_EQ(texture.GetPixel(1, 0), (Vector4{0, 0, 0, 0}));
  // All four numbers are exact in half precision, 65504 being its largest finite value, so the
  // read-back can be compared for equality.
  texture.SetPixel(1, 0, {1.0f, -2.0f, 0.5f, 65504.0f});
  EXPECT_EQ(texture.GetPixel(1, 0), (Vector4{1.0f, -2.0f, 0.5f, 65504.0f}));
  texture.Apply(false, false);
  // The halves are 0x3C00, 0xC000, 0x3800 and 0x7BFF, each stored low byte first.
  const std::vector<std::uint8_t> expected = {
      0,    0,    0,    0,    0,    0,    0,    0,  // pixel 0 stays black
      0x00, 0x3C, 0x00, 0xC0, 0x00, 0x38, 0xFF, 0x7B};
  EXPECT_EQ(std::vector<std::uint8_t>(texture.uploadedData().begin(), texture.uploadedData().end()),
            expected);
  EXPECT_TRUE(texture.isReadable());
  EXPECT_THROW(texture.GetPixel(2, 0), std::out_of_range);
}

TEST(ResourcesTest, MaterialsCopyIndependentlyAndDoNotKeepTexturesAlive) {
  auto source = std::make_shared<Material>(Unlit());
  source->EnableKeyword("A");
  const int tint = Shader::PropertyToID("_Tint");
  const int tex = Shader::PropertyToID("_Tex");
  source->SetVector(tint, {1, 2, 3, 4});
  auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::kRGBAHalf, false, true);
  source->SetTexture(tex, texture);

  Material copy(*source);
  copy.EnableKeyword("B");
  copy.DisableKeyword("A");
  copy.SetVector(tint, {0, 0, 0, 0});
  EXPECT_TRUE(source->IsKeywordEnabled("A"));
  EXPECT_FALSE(source->IsKeywordEnabled("B"));
  EXPECT_EQ(source->GetVector(tint), (Vector4{1, 2, 3, 4}));
  EXPECT_EQ(copy.GetTexture(tex), texture);
  EXPECT_EQ(source->renderQueue(), 2000);
  copy.renderQueueOverride = 3000;
  EXPECT_EQ(copy.renderQueue(), 3000);

  // This was the one owning pointer, so both materials now see an expired reference.
  texture.reset();
  EXPECT_EQ(source->GetTexture(tex), nullptr) << "the material's reference does not own it";
  // SetVector and SetTexture make the two writes; enabling a keyword and changing the copy add
  // nothing to the source's count.
  EXPECT_EQ(source->writes(), 2);
  EXPECT_THROW(Material(nullptr), std::invalid_argument);
}

TEST(ResourcesTest, PropertyBlockKeepsFirstWriteOrderAndReplacesInPlace) {
  MaterialPropertyBlock block;
  block.SetVector(3, {1, 0, 0, 0});
  block.SetMatrix(1, Matrix4x4::identity());
  // Id 3 is written again after id 1, yet keeps its first position and takes the new value, so two
  // entries remain.
  block.SetVector(3, {2, 0, 0, 0});
  ASSERT_EQ(block.entries().size(), 2u);
  EXPECT_EQ(block.entries()[0].id, 3);
  EXPECT_EQ(block.GetVector(3), (Vector4{2, 0, 0, 0}));
  EXPECT_EQ(block.GetMatrix(1), Matrix4x4::identity());
  // Id 1 holds a matrix, and asking for it as a vector gives no value rather than a converted one.
  EXPECT_EQ(block.GetVector(1), std::nullopt);
  block.Clear();
  EXPECT_TRUE(block.isEmpty());
}

}  // namespace

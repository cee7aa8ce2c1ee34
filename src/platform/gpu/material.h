#pragma once
// Material: a shader with its keyword set and property values. Materials are shared by
// reference (std::shared_ptr); copying one (the engine's "new material from this one") makes
// an independent material with the same shader, keywords and values.
//
// A material refers to its textures without owning them (std::weak_ptr): a texture whose last
// owner let it go reads as missing, as an engine object that was destroyed.
//
//   auto copy = std::make_shared<Material>(*source);
//   copy->EnableKeyword("ROOTOFF_BLENDOFF");
//   copy->SetVector(Shader::PropertyToID("_Tint"), {1, 0, 0, 1});

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/gpu/hide_flags.h"
#include "platform/gpu/math.h"
#include "platform/gpu/shader.h"

namespace platform::gpu {

class Texture2D;

class Material {
 public:
  explicit Material(std::shared_ptr<const Shader> shader);
  Material(const Material& source);
  Material& operator=(const Material&) = delete;

  const std::shared_ptr<const Shader>& shader() const { return shader_; }

  std::string name;
  HideFlags hideFlags = HideFlags::kNone;
  bool enableInstancing = false;
  // -1: the shader's queue.
  int renderQueueOverride = -1;
  int renderQueue() const;

  void EnableKeyword(std::string_view keyword);
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const;
  const std::set<std::string, std::less<>>& shaderKeywords() const { return keywords_; }

  void SetTexture(int id, const std::shared_ptr<Texture2D>& texture);
  // nullptr when never set or when the texture is gone.
  std::shared_ptr<Texture2D> GetTexture(int id) const;
  void SetVector(int id, const Vector4& value);
  std::optional<Vector4> GetVector(int id) const;
  void SetMatrix(int id, const Matrix4x4& value);
  std::optional<Matrix4x4> GetMatrix(int id) const;

  // Counts every Set call (how often a value was written, not how many there are).
  long writes() const { return writes_; }

  // The engine's destroy: the material stays an object, but reads as destroyed.
  void Destroy() { destroyed_ = true; }
  bool destroyed() const { return destroyed_; }

 private:
  std::shared_ptr<const Shader> shader_;
  std::set<std::string, std::less<>> keywords_;
  std::map<int, std::weak_ptr<Texture2D>> textures_;
  std::map<int, Vector4> vectors_;
  std::map<int, Matrix4x4> matrices_;
  long writes_ = 0;
  bool destroyed_ = false;
};

}  // namespace platform::gpu

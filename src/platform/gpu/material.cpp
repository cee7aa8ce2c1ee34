/*
 * Keeps textures, vectors and matrices in separate maps keyed by property id, so one id can hold a
 * value of each kind at once. The Set methods overwrite that value and advance one shared write
 * counter, which keyword changes leave alone. Looking up an id that was never set returns null or
 * nullopt and adds no entry.
 */
#include "platform/gpu/material.h"

#include <stdexcept>
#include <utility>

namespace platform::gpu {

Material::Material(std::shared_ptr<const Shader> shader) : shader_(std::move(shader)) {
  if (shader_ == nullptr) throw std::invalid_argument("a material needs a shader");
}

// writes_ and destroyed_ are absent from this list, so a copy of a destroyed material with 5
// writes starts undestroyed with 0. A member added later must be listed here too, or copies
// silently lose it.
Material::Material(const Material& source)
    : name(source.name),
      hideFlags(source.hideFlags),
      enableInstancing(source.enableInstancing),
      renderQueueOverride(source.renderQueueOverride),
      shader_(source.shader_),
      keywords_(source.keywords_),
      textures_(source.textures_),
      vectors_(source.vectors_),
      matrices_(source.matrices_) {}

// Any negative override falls back to the shader's queue; 0 counts as a real override.
int Material::renderQueue() const {
  return renderQueueOverride >= 0 ? renderQueueOverride : shader_->renderQueue();
}

void Material::EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }

void Material::DisableKeyword(std::string_view keyword) {
  if (auto it = keywords_.find(keyword); it != keywords_.end()) keywords_.erase(it);
}

bool Material::IsKeywordEnabled(std::string_view keyword) const {
  return keywords_.find(keyword) != keywords_.end();
}

void Material::SetTexture(int id, const std::shared_ptr<Texture2D>& texture) {
  ++writes_;
  textures_[id] = texture;
}

std::shared_ptr<Texture2D> Material::GetTexture(int id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : it->second.lock();
}

void Material::SetVector(int id, const Vector4& value) {
  ++writes_;
  vectors_[id] = value;
}

std::optional<Vector4> Material::GetVector(int id) const {
  auto it = vectors_.find(id);
  if (it == vectors_.end()) return std::nullopt;
  return it->second;
}

void Material::SetMatrix(int id, const Matrix4x4& value) {
  ++writes_;
  matrices_[id] = value;
}

std::optional<Matrix4x4> Material::GetMatrix(int id) const {
  auto it = matrices_.find(id);
  if (it == matrices_.end()) return std::nullopt;
  return it->second;
}

}  // namespace platform::gpu

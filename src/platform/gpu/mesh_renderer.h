#pragma once
// MeshFilter holds the mesh of a scene object; MeshRenderer draws it with a material and the
// renderer's own property block. The renderer's layer, rendering-layer bits and motion-vector
// switch are what a pipeline filters renderers by.

#include <cstdint>
#include <memory>

#include "platform/engine/component.h"
#include "platform/gpu/material.h"
#include "platform/gpu/material_property_block.h"
#include "platform/gpu/mesh.h"

namespace platform::gpu {

class MeshFilter : public engine::Component {
 public:
  std::shared_ptr<Mesh> sharedMesh;
};

class MeshRenderer : public engine::Component {
 public:
  std::shared_ptr<Material> sharedMaterial;

  // Copies the block into the renderer.
  void SetPropertyBlock(const MaterialPropertyBlock& block);
  const MaterialPropertyBlock& GetPropertyBlock() const { return block_; }
  long propertyBlockWrites() const { return blockWrites_; }

  int layer = 0;  // 0..31
  std::uint32_t renderingLayerMask = 1;
  bool motionVectors = false;

 private:
  MaterialPropertyBlock block_;
  long blockWrites_ = 0;
};

}  // namespace platform::gpu

#pragma once
// GPUSkinningMaterial: the material one material state of a unit draws with. In the game the
// wrapper holds the source material itself, shared by every unit of that material, so
// destroying the wrapper leaves the material alone. GPUSkinningExecuteOncePerFrame is an empty
// marker that wrappers and resources own.

#include <memory>

#include "platform/gpu/material.h"

namespace presentation::skinning {

class GPUSkinningExecuteOncePerFrame {};

class GPUSkinningMaterial {
 public:
  std::shared_ptr<platform::gpu::Material> material;
  GPUSkinningExecuteOncePerFrame executeOncePerFrame;

  // Drops the reference; the shared source material stays intact.
  void Destroy() { material.reset(); }
};

}  // namespace presentation::skinning

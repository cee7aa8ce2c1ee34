/*
 * Counts every property block assignment, even one that repeats the current values.
 */
#include "platform/gpu/mesh_renderer.h"

namespace platform::gpu {

void MeshRenderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
  block_ = block;
  ++blockWrites_;
}

}  // namespace platform::gpu

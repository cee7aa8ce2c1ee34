#pragma once
// Mesh: the geometry a renderer draws. The headless player draws nothing, so a mesh is its
// name, its vertex count and its bounds.

#include <string>

#include "platform/gpu/math.h"

namespace platform::gpu {

struct Mesh {
  std::string name;
  int vertexCount = 0;
  Bounds bounds;
};

}  // namespace platform::gpu

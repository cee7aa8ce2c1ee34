#pragma once
// Camera: a view the pipeline renders every frame. It sees the renderers on layers in its
// culling mask; cameras render in order of depth (then creation).

#include <cstdint>

#include "platform/engine/component.h"

namespace platform::gpu {

class Camera : public engine::Component {
 public:
  std::int32_t cullingMask = -1;
  float depth = 0;
};

}  // namespace platform::gpu

#pragma once
// GPUSkinningPlayerMonoManager: the registry of every unit's resources. Each registered
// component gets its own resources object; units of the same animation (same guid) share one
// matrix texture, which goes when the last of them is unregistered.

#include <memory>
#include <vector>

#include "platform/gpu/material.h"
#include "platform/gpu/mesh.h"
#include "platform/gpu/text_asset.h"
#include "presentation/skinning/gpu_skinning_animation.h"
#include "presentation/skinning/gpu_skinning_player_resources.h"

namespace presentation::skinning {

class GPUSkinningPlayerMono;

class GPUSkinningPlayerMonoManager {
 public:
  // resources stays nullptr when the animation, the source material, the raw data or the
  // component is missing, and (with an engine error line) when the animation's records hold an
  // index outside their arrays. A missing mesh does not stop it.
  void Register(const std::shared_ptr<GPUSkinningAnimation>& anim,
                const std::shared_ptr<platform::gpu::Mesh>& mesh,
                const std::shared_ptr<platform::gpu::Material>& originalMtrl,
                const std::shared_ptr<const platform::gpu::TextAsset>& textureRawData,
                GPUSkinningPlayerMono* player, GPUSkinningPlayerResources*& resources);
  void Unregister(GPUSkinningPlayerMono* player);

  std::vector<std::unique_ptr<GPUSkinningPlayerResources>> items;
};

}  // namespace presentation::skinning

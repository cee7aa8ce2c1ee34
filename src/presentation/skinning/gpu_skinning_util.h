#pragma once
// GPUSkinningUtil: the matrix texture, bone hierarchy texts, MD5 texts and the conversions
// between normalized clip time and frame index.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gpu/text_asset.h"
#include "platform/gpu/texture2d.h"
#include "presentation/skinning/gpu_skinning_animation.h"

namespace presentation::skinning {

class GPUSkinningUtil {
 public:
  static constexpr const char* kTextureName = "GPUSkinningTextureMatrix";

  // The animation's matrix texture (RGBA half, no mip maps, linear, point filtered), filled
  // with the asset's bytes unchanged and uploaded unreadable. nullptr for a missing asset or
  // animation; nullptr and an engine error line for a size the texture cannot have or bytes
  // that are not exactly width x height x 8.
  static std::shared_ptr<platform::gpu::Texture2D> CreateTexture2D(
      const platform::gpu::TextAsset* textureRawData, const GPUSkinningAnimation* anim);

  // One line per bone from the root, children indented by four blanks. nullopt without an
  // animation or bones. A bone reached twice (a cycle) is not walked again.
  static std::optional<std::string> BonesHierarchyTree(const GPUSkinningAnimation* anim);
  static void BonesHierarchy_Internal(const GPUSkinningAnimation& anim, int bone,
                                      const std::string& tabs, std::string& str);
  // "root/hip/thigh" for thigh; nullopt for an index outside the bones. A cyclic or broken
  // parent chain stops at the bone where it goes wrong.
  static std::optional<std::string> BoneHierarchyPath(const std::vector<GPUSkinningBone>* bones,
                                                      int boneIndex);
  static std::optional<std::string> BoneHierarchyPath(const GPUSkinningAnimation* anim,
                                                      int boneIndex);

  // 32 lower-case hexadecimal digits of the MD5 of the text's bytes.
  static std::string MD5(const std::string& input);

  static int NormalizeTimeToFrameIndex(const GPUSkinningClip* clip, float normalizedTime);
  static float FrameIndexToNormalizedTime(const GPUSkinningClip* clip, int frameIndex);

  static void MarkAllScenesDirty() {}
};

}  // namespace presentation::skinning

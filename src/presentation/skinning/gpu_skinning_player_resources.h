#pragma once
// GPUSkinningPlayerResources: the render resources of one GPU-skinned unit: its animation,
// mesh and material, its colour, light direction and running time, and the matrix texture it
// shares (reference counted) with every other unit of the same animation. It writes the
// texture and its size on the material, and the unit's per-frame values into the unit's
// property block, under the property names the game's shader reads.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gpu/culling_group.h"
#include "platform/gpu/hide_flags.h"
#include "platform/gpu/material.h"
#include "platform/gpu/material_property_block.h"
#include "platform/gpu/math.h"
#include "platform/gpu/mesh.h"
#include "platform/gpu/texture2d.h"
#include "presentation/skinning/gpu_skinning_animation.h"
#include "presentation/skinning/gpu_skinning_better_list.h"
#include "presentation/skinning/gpu_skinning_material.h"

namespace presentation::skinning {

class GPUSkinningPlayer;
class GPUSkinningPlayerMono;

class GPUSkinningPlayerResources {
 public:
  // Count is 1: a resources object holds one material, the one of RootOff_BlendOff.
  enum class MaterialState : std::int32_t {
    RootOff_BlendOff = 0,
    RootOn_BlendOff = 1,
    RootOn_BlendOn_CrossFadeRootOn = 2,
    RootOn_BlendOn_CrossFadeRootOff = 3,
    RootOff_BlendOn_CrossFadeRootOn = 4,
    RootOff_BlendOn_CrossFadeRootOff = 5,
    Count = 1,
  };

  // Shader keywords in material-state order.
  static constexpr std::array<std::string_view, 6> keywords = {
      "ROOTOFF_BLENDOFF",
      "ROOTON_BLENDOFF",
      "ROOTON_BLENDON_CROSSFADEROOTON",
      "ROOTON_BLENDON_CROSSFADEROOTOFF",
      "ROOTOFF_BLENDON_CROSSFADEROOTON",
      "ROOTOFF_BLENDON_CROSSFADEROOTOFF",
  };

  static constexpr std::string_view kTextureMatrix = "_GPUSkinning_TextureMatrix";
  static constexpr std::string_view kTextureSizeNumPixelsPerFrame =
      "_GPUSkinning_TextureSize_NumPixelsPerFrame";
  static constexpr std::string_view kFrameIndexPixelSegmentation =
      "_GPUSkinning_FrameIndex_PixelSegmentation";
  static constexpr std::string_view kFrameIndexPixelFuryColor =
      "_GPUSkinning_FrameIndex_PixelFuryColor";
  static constexpr std::string_view kFrameIndexPixelLightDir =
      "_GPUSkinning_FrameIndex_PixelLightDir";
  static constexpr std::string_view kRootMotion = "_GPUSkinning_RootMotion";
  static constexpr std::string_view kFrameIndexPixelSegmentationBlendCrossFade =
      "_GPUSkinning_FrameIndex_PixelSegmentation_Blend_CrossFade";
  static constexpr std::string_view kRootMotionCrossFade = "_GPUSkinning_RootMotion_CrossFade";

  // Identifiers of the eight names, looked up again by every construction.
  static inline int shaderPropID_GPUSkinning_TextureMatrix = 0;
  static inline int shaderPropID_GPUSkinning_TextureSize_NumPixelsPerFrame = 0;
  static inline int shaderPropID_GPUSkinning_FrameIndex_PixelSegmentation = 0;
  static inline int shaderPropID_GPUSkinning_FrameIndex_PixelFuryColor = 0;
  static inline int shaderPropID_GPUSkinning_FrameIndex_PixelLightDir = 0;
  static inline int shaderPropID_GPUSkinning_RootMotion = 0;
  static inline int shaderPropID_GPUSkinning_FrameIndex_PixelSegmentation_Blend_CrossFade = 0;
  static inline int shaderPropID_GPUSkinning_RootMotion_CrossFade = 0;

  GPUSkinningPlayerResources();
  GPUSkinningPlayerResources(const GPUSkinningPlayerResources&) = delete;
  GPUSkinningPlayerResources& operator=(const GPUSkinningPlayerResources&) = delete;

  // Builds the material array once: the source material itself for every state it holds, with
  // that state's keyword enabled. hideFlags would mark editor-preview copies; the game uses the
  // source material, so it is not used.
  void InitMaterial(const std::shared_ptr<platform::gpu::Material>& originalMaterial,
                    platform::gpu::HideFlags hideFlags);
  void EnableKeywords(int ki, GPUSkinningMaterial& mtrl);
  // The material of a state. A state that has none of its own (every state but
  // RootOff_BlendOff) gets the one material; nullptr before InitMaterial or for a value that is
  // no state.
  GPUSkinningMaterial* GetMaterial(MaterialState state);

  void Update(float deltaTime, GPUSkinningMaterial* mtrl);
  void UpdatePlayingData(platform::gpu::MaterialPropertyBlock& mpb, GPUSkinningClip* playingClip,
                         int frameIndex, GPUSkinningFrame* frame, bool rootMotionEnabled,
                         GPUSkinningClip* lastPlayedClip, int crossFadeFrameIndex,
                         float crossFadeTime, float crossFadeProgress);

  static bool IsCrossFadeBlending(const GPUSkinningClip* lastPlayedClip, float crossFadeTime,
                                  float crossFadeProgress);
  // progress / time clamped to [0, 1]; 1 when time is not positive.
  static float CrossFadeBlendFactor(float crossFadeProgress, float crossFadeTime);

  void SetColor(float r, float g, float b, float a) { MColor = {r, g, b, a}; }
  void SetLightDir(float x, float y, float z) { LightDir = {x, y, z, 0}; }
  float Time() const { return time; }
  void SetTime(float value) { time = value; }

  // Level of detail by distance band; dormant, as no culling group is ever made.
  void LODSettingChanged(GPUSkinningPlayer* player);
  void SetLODMeshByDistanceIndex(int index, GPUSkinningPlayer* player);
  void OnLodCullingGroupOnStateChangedHandler(const platform::gpu::CullingGroupEvent& evt);
  void DestroyCullingGroup();
  void AddCullingBounds() {}
  void RemoveCullingBounds(int index) { static_cast<void>(index); }
  void UpdateCullingBounds() {}

  void Destroy();

  std::shared_ptr<GPUSkinningAnimation> anim;
  std::shared_ptr<platform::gpu::Mesh> mesh;
  std::shared_ptr<platform::gpu::Texture2D> texture;
  platform::gpu::Vector4 MColor;
  platform::gpu::Vector4 LightDir;
  std::vector<GPUSkinningPlayerMono*> players;
  std::unique_ptr<platform::gpu::CullingGroup> cullingGroup;
  GPUSkinningBetterList<platform::gpu::BoundingSphere> cullingBounds{100};
  std::optional<std::vector<GPUSkinningMaterial>> mtrls;
  GPUSkinningExecuteOncePerFrame executeOncePerFrame;
  float time = 0;
};

}  // namespace presentation::skinning

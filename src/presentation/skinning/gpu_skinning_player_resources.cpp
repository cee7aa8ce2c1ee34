/*
 * Feeds the skinning shader with one unit's data. Update writes what depends only on the animation
 * (matrix texture and its sizes) to the material, while UpdatePlayingData writes the unit's own
 * frame, colour, light, root motion and cross-fade to a property block, so units on the same
 * material can show different frames. InitMaterial has to run before GetMaterial can return
 * anything. The level-of-detail methods turn a distance band into a mesh and pass it to the
 * player, and Destroy releases everything held.
 */
#include "presentation/skinning/gpu_skinning_player_resources.h"

#include <algorithm>
#include <cmath>

#include "platform/gpu/shader.h"
#include "presentation/skinning/gpu_skinning_player.h"
#include "presentation/skinning/gpu_skinning_player_mono.h"

namespace presentation::skinning {

using platform::gpu::Shader;
using platform::gpu::Vector4;

GPUSkinningPlayerResources::GPUSkinningPlayerResources() {
  shaderPropID_GPUSkinning_TextureMatrix = Shader::PropertyToID(kTextureMatrix);
  shaderPropID_GPUSkinning_TextureSize_NumPixelsPerFrame =
      Shader::PropertyToID(kTextureSizeNumPixelsPerFrame);
  shaderPropID_GPUSkinning_FrameIndex_PixelSegmentation =
      Shader::PropertyToID(kFrameIndexPixelSegmentation);
  shaderPropID_GPUSkinning_FrameIndex_PixelFuryColor =
      Shader::PropertyToID(kFrameIndexPixelFuryColor);
  shaderPropID_GPUSkinning_FrameIndex_PixelLightDir =
      Shader::PropertyToID(kFrameIndexPixelLightDir);
  shaderPropID_GPUSkinning_RootMotion = Shader::PropertyToID(kRootMotion);
  shaderPropID_GPUSkinning_FrameIndex_PixelSegmentation_Blend_CrossFade =
      Shader::PropertyToID(kFrameIndexPixelSegmentationBlendCrossFade);
  shaderPropID_GPUSkinning_RootMotion_CrossFade = Shader::PropertyToID(kRootMotionCrossFade);
}

void GPUSkinningPlayerResources::InitMaterial(
    const std::shared_ptr<platform::gpu::Material>& originalMaterial, platform::gpu::HideFlags) {
  // The array stays until Destroy, so a later call changes nothing, even with a different source
  // material.
  if (mtrls) return;
  mtrls.emplace(static_cast<std::size_t>(MaterialState::Count));
  for (std::size_t i = 0; i < mtrls->size(); ++i) {
    (*mtrls)[i].material = originalMaterial;
    // The keyword is switched on the source material itself, not on a copy, so the change shows
    // for everyone who uses that material.
    EnableKeywords(static_cast<int>(i), (*mtrls)[i]);
  }
}

void GPUSkinningPlayerResources::EnableKeywords(int ki, GPUSkinningMaterial& mtrl) {
  if (mtrl.material == nullptr || !mtrls) return;
  // Over the material array only: with one material this touches "ROOTOFF_BLENDOFF" alone.
  for (std::size_t j = 0; j < mtrls->size() && j < keywords.size(); ++j) {
    if (static_cast<int>(j) == ki) {
      mtrl.material->EnableKeyword(keywords[j]);
    } else {
      mtrl.material->DisableKeyword(keywords[j]);
    }
  }
}

GPUSkinningMaterial* GPUSkinningPlayerResources::GetMaterial(MaterialState state) {
  const auto index = static_cast<std::int32_t>(state);
  // The range test uses the six keywords, not Count: state 3 passes and falls back to slot 0
  // below, while 6 gives nullptr. Testing for a negative index first matters, since the cast would
  // turn it into a huge number.
  if (!mtrls || mtrls->empty() || index < 0 || static_cast<std::size_t>(index) >= keywords.size()) {
    return nullptr;
  }
  const std::size_t slot = static_cast<std::size_t>(index) < mtrls->size()
                               ? static_cast<std::size_t>(index)
                               : static_cast<std::size_t>(MaterialState::RootOff_BlendOff);
  // Points into the vector, so it must not be kept past Destroy.
  return &(*mtrls)[slot];
}

void GPUSkinningPlayerResources::Update(float deltaTime, GPUSkinningMaterial* mtrl) {
  // Time advances before the checks, so it runs on even when there is no material to write to.
  time += deltaTime;
  if (mtrl == nullptr || mtrl->material == nullptr || anim == nullptr) return;
  mtrl->material->SetTexture(shaderPropID_GPUSkinning_TextureMatrix, texture);
  // The third component is three pixels per bone: an animation with 40 bones sends 120.
  mtrl->material->SetVector(
      shaderPropID_GPUSkinning_TextureSize_NumPixelsPerFrame,
      Vector4{static_cast<float>(anim->textureWidth), static_cast<float>(anim->textureHeight),
              static_cast<float>(anim->bones.size() * 3), 0});
}

void GPUSkinningPlayerResources::UpdatePlayingData(platform::gpu::MaterialPropertyBlock& mpb,
                                                   GPUSkinningClip* playingClip, int frameIndex,
                                                   GPUSkinningFrame* frame, bool rootMotionEnabled,
                                                   GPUSkinningClip* lastPlayedClip,
                                                   int crossFadeFrameIndex, float crossFadeTime,
                                                   float crossFadeProgress) {
  if (playingClip == nullptr || anim == nullptr) return;
  mpb.SetVector(shaderPropID_GPUSkinning_FrameIndex_PixelFuryColor, MColor);
  mpb.SetVector(shaderPropID_GPUSkinning_FrameIndex_PixelLightDir, LightDir);
  // Both integers travel as floats, which hold whole numbers exactly up to 16,777,216.
  mpb.SetVector(shaderPropID_GPUSkinning_FrameIndex_PixelSegmentation,
                Vector4{static_cast<float>(frameIndex),
                        static_cast<float>(playingClip->pixelSegmentation), 0, 0});
  if (rootMotionEnabled && frame != nullptr) {
    mpb.SetMatrix(shaderPropID_GPUSkinning_RootMotion, frame->RootMotionInv(anim->rootBoneIndex));
  }
  // A true result also guarantees that lastPlayedClip is not null, which the block below relies
  // on.
  if (IsCrossFadeBlending(lastPlayedClip, crossFadeTime, crossFadeProgress)) {
    // Guards the read of the frames array only; the blend vector further down is written whether
    // or not the index is inside.
    const bool inside = crossFadeFrameIndex >= 0 && static_cast<std::size_t>(crossFadeFrameIndex) <
                                                        lastPlayedClip->frames.size();
    if (lastPlayedClip->rootMotionEnabled && inside) {
      mpb.SetMatrix(
          shaderPropID_GPUSkinning_RootMotion_CrossFade,
          lastPlayedClip->frames[static_cast<std::size_t>(crossFadeFrameIndex)].RootMotionInv(
              anim->rootBoneIndex));
    }
    // The third component is the blend weight: 0.1 s into a 0.4 s fade it is 0.25.
    mpb.SetVector(shaderPropID_GPUSkinning_FrameIndex_PixelSegmentation_Blend_CrossFade,
                  Vector4{static_cast<float>(crossFadeFrameIndex),
                          static_cast<float>(lastPlayedClip->pixelSegmentation),
                          CrossFadeBlendFactor(crossFadeProgress, crossFadeTime), 0});
  }
}

bool GPUSkinningPlayerResources::IsCrossFadeBlending(const GPUSkinningClip* lastPlayedClip,
                                                     float crossFadeTime, float crossFadeProgress) {
  // A fade time of zero or below means no fade. Progress equal to the fade time still counts, so a
  // fade of 0.3 at progress 0.3 is written once more with a factor of 1.
  return lastPlayedClip != nullptr && crossFadeTime > 0 && crossFadeProgress <= crossFadeTime;
}

float GPUSkinningPlayerResources::CrossFadeBlendFactor(float crossFadeProgress,
                                                       float crossFadeTime) {
  // Written as a negation so that a fade time that is not a number also gives 1; a plain "<= 0"
  // test would let it through.
  if (!(crossFadeTime > 0)) return 1;
  const float factor = crossFadeProgress / crossFadeTime;
  // Progress that is not a number, or infinity divided by infinity, ends up here. std::clamp would
  // not remove it, because its comparisons with such a value are false.
  if (std::isnan(factor)) return 1;
  return std::clamp(factor, 0.0f, 1.0f);
}

void GPUSkinningPlayerResources::LODSettingChanged(GPUSkinningPlayer* player) {
  if (player == nullptr) return;
  if (!player->LODEnabled()) {
    player->SetLODMesh(nullptr);
    return;
  }
  // The distance band would come from the culling group, which is never made: nothing to ask.
  if (cullingGroup == nullptr) return;
  for (std::size_t i = 0; i < players.size(); ++i) {
    // The position in players doubles as the culling group's index, here and in the state handler,
    // so the two must keep the same order.
    if (players[i] != nullptr && players[i]->Player() == player) {
      SetLODMeshByDistanceIndex(cullingGroup->GetDistance(static_cast<int>(i)), player);
      return;
    }
  }
}

void GPUSkinningPlayerResources::SetLODMeshByDistanceIndex(int index, GPUSkinningPlayer* player) {
  if (player == nullptr) return;
  std::shared_ptr<platform::gpu::Mesh> chosen = mesh;
  // Band 0 and negative bands keep the unit's own mesh, as does an animation without detail
  // meshes.
  if (index > 0 && anim != nullptr && !anim->lodMeshes.empty()) {
    // Band 1 is slot 0, and bands past the end use the last slot: with two detail meshes, band 2
    // gives slot 1 and so does band 5. The subtraction cannot wrap, because index is at least 1
    // here.
    const std::size_t slot =
        std::min(static_cast<std::size_t>(index) - 1, anim->lodMeshes.size() - 1);
    // An empty slot falls back to the unit's own mesh.
    if (anim->lodMeshes[slot] != nullptr) chosen = anim->lodMeshes[slot];
  }
  player->SetLODMesh(chosen);
}

void GPUSkinningPlayerResources::OnLodCullingGroupOnStateChangedHandler(
    const platform::gpu::CullingGroupEvent& evt) {
  // The index comes with the event, so it is checked against players before use.
  if (evt.index < 0 || static_cast<std::size_t>(evt.index) >= players.size()) return;
  GPUSkinningPlayerMono* mono = players[static_cast<std::size_t>(evt.index)];
  if (mono == nullptr || mono->Player() == nullptr) return;
  if (evt.isVisible) {
    // The mesh is chosen before the player is marked visible.
    SetLODMeshByDistanceIndex(evt.currentDistance, mono->Player());
    mono->Player()->SetVisible(true);
  } else {
    mono->Player()->SetVisible(false);
  }
}

void GPUSkinningPlayerResources::DestroyCullingGroup() {
  if (cullingGroup != nullptr) {
    // Disposed explicitly before the pointer is released; the null test makes repeated calls
    // harmless.
    cullingGroup->Dispose();
    cullingGroup.reset();
  }
}

void GPUSkinningPlayerResources::Destroy() {
  anim.reset();
  mesh.reset();
  cullingBounds.Release();
  DestroyCullingGroup();
  if (mtrls) {
    for (GPUSkinningMaterial& m : *mtrls) m.Destroy();
    // Resetting the optional, not just emptying the vector, is what lets InitMaterial build again;
    // its early return tests whether the optional is set.
    mtrls.reset();
  }
  texture.reset();  // the last holder of a shared texture releases it
  // The pointers are not owned, so the components themselves live on.
  players.clear();
}

}  // namespace presentation::skinning

#pragma once
// GPUSkinningPlayerMono: the component a GPU-skinned unit's scene object carries. When the
// engine starts it (or the game calls Init with the four assets) it registers the unit's
// resources and builds its player; the game then ticks it with OnDUpdate or OnDUpdate2 (it
// has no per-frame engine callback), plays clips and sets speed, colour and light direction.
// Calls that need the player do nothing before there is one.

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/component.h"
#include "platform/gpu/material.h"
#include "platform/gpu/mesh.h"
#include "platform/gpu/text_asset.h"
#include "presentation/skinning/gpu_skinning_animation.h"
#include "presentation/skinning/gpu_skinning_player.h"
#include "presentation/skinning/gpu_skinning_player_mono_manager.h"

namespace presentation::skinning {

class GPUSkinningPlayerMono : public platform::engine::Component {
 public:
  static constexpr std::string_view Death = "death";

  // The one registry of every unit's resources.
  static GPUSkinningPlayerMonoManager& m_PlayerMonoManager();

  void Start() override { Init(); }
  void OnDestroy() override;

  void Init(std::shared_ptr<GPUSkinningAnimation> animation,
            std::shared_ptr<platform::gpu::Mesh> unitMesh,
            std::shared_ptr<platform::gpu::Material> material,
            std::shared_ptr<const platform::gpu::TextAsset> rawData);
  void Init();
  void Born() { IgnoreTimeScale = false; }

  void OnDUpdate(float dt);
  // With IgnoreTimeScale the engine's unscaled frame time replaces dt; nothing happens unless
  // the time step is positive.
  void OnDUpdate2(float dt);
  float GetDtTime(float dt) const;
  void SetIngoreTimeScale(bool tag) { IgnoreTimeScale = tag; }

  void PlayAnim(const std::string& animName, float normalize);
  void SetSpeed(float speed);
  void SetOnceAnimSpeedSymble(float symble);
  void SetColor(float r, float g, float b, float a);
  void SetLightDic(float x, float y, float z);
  void ShadowViewStateChanged(bool inShadowView);
  float GetDeadTime() const;

  GPUSkinningPlayer* Player() const { return player.get(); }

  std::shared_ptr<GPUSkinningAnimation> anim;
  std::shared_ptr<platform::gpu::Mesh> mesh;
  std::shared_ptr<platform::gpu::Material> mtrl;
  std::shared_ptr<const platform::gpu::TextAsset> textureRawData;
  int defaultPlayingClipIndex = 0;
  // Editor settings that initialisation does not apply (it switches both off).
  bool rootMotionEnabled = false;
  bool lodEnabled = true;
  GPUSKinningCullingMode cullingMode = GPUSKinningCullingMode::CullUpdateTransforms;
  bool IgnoreTimeScale = false;

 private:
  float EngineFrameTime() const;

  std::unique_ptr<GPUSkinningPlayer> player;
};

}  // namespace presentation::skinning

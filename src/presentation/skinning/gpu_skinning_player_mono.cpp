/*
 * Connects a scene component to its skinning player. Init hands the four assets to the
 * process-wide registry, receives a resources object back and builds the player on it. Time then
 * reaches the player through OnDUpdate, which passes the step as given, or OnDUpdate2, which may
 * replace or drop it. OnDestroy ends the player and gives the registration back.
 */
#include "presentation/skinning/gpu_skinning_player_mono.h"

#include <algorithm>
#include <utility>

#include "platform/engine/player.h"
#include "platform/process/process_state.h"

namespace presentation::skinning {

// The function-local static is built on the first call, so registration does not depend on the
// order in which other statics are initialised.
GPUSkinningPlayerMonoManager& GPUSkinningPlayerMono::m_PlayerMonoManager() {
  static platform::ProcessWide<GPUSkinningPlayerMonoManager> manager;
  return manager.Get();
}

void GPUSkinningPlayerMono::Init(std::shared_ptr<GPUSkinningAnimation> animation,
                                 std::shared_ptr<platform::gpu::Mesh> unitMesh,
                                 std::shared_ptr<platform::gpu::Material> material,
                                 std::shared_ptr<const platform::gpu::TextAsset> rawData) {
  // Once a player exists the new assets are dropped, so its registered resources and the public
  // fields stay in step.
  if (player != nullptr) return;
  anim = std::move(animation);
  mesh = std::move(unitMesh);
  mtrl = std::move(material);
  textureRawData = std::move(rawData);
  Init();
}

void GPUSkinningPlayerMono::Init() {
  // Start also arrives here, so a component already set up through the other overload keeps its
  // player.
  if (player != nullptr) return;
  IgnoreTimeScale = false;
  if (anim == nullptr || mesh == nullptr || mtrl == nullptr || textureRawData == nullptr) return;
  GPUSkinningPlayerResources* res = nullptr;
  m_PlayerMonoManager().Register(anim, mesh, mtrl, textureRawData, this, res);
  // The registry refused the assets; without a player a later Init may try again.
  if (res == nullptr) return;
  player = std::make_unique<GPUSkinningPlayer>(gameObject(), res);
  player->SetRootMotionEnabled(false);
  player->SetLODEnabled(false);
  player->SetCullingMode(cullingMode);
  if (!anim->clips.empty()) {
    const int last = static_cast<int>(anim->clips.size()) - 1;
    // With three clips, 7 becomes 2 and -1 becomes 0. The emptiness test above keeps the upper
    // bound from falling below the lower one.
    const int index = std::clamp(defaultPlayingClipIndex, 0, last);
    player->Play(anim->clips[static_cast<std::size_t>(index)].name, 0);
  }
}

void GPUSkinningPlayerMono::OnDestroy() {
  // The player goes first because it holds a raw pointer to resources that Unregister may destroy.
  player.reset();
  anim.reset();
  mesh.reset();
  mtrl.reset();
  textureRawData.reset();
  m_PlayerMonoManager().Unregister(this);
}

float GPUSkinningPlayerMono::EngineFrameTime() const {
  const auto* engine = platform::engine::Player::CurrentOrNull();
  return engine == nullptr ? 0.0f : static_cast<float>(engine->UnscaledDeltaTime());
}

void GPUSkinningPlayerMono::OnDUpdate(float dt) {
  if (player != nullptr) player->Update(dt);
}

void GPUSkinningPlayerMono::OnDUpdate2(float dt) {
  if (player == nullptr) return;
  if (IgnoreTimeScale) dt = EngineFrameTime();
  // The test applies to the chosen step: with IgnoreTimeScale set, dt 0 and an unscaled 0.02, the
  // player still advances by 0.02.
  if (dt > 0) player->Update(dt);
}

float GPUSkinningPlayerMono::GetDtTime(float dt) const {
  return IgnoreTimeScale ? EngineFrameTime() : dt;
}

void GPUSkinningPlayerMono::PlayAnim(const std::string& animName, float normalize) {
  if (player != nullptr) player->Play(animName, normalize);
}

void GPUSkinningPlayerMono::SetSpeed(float speed) {
  if (player != nullptr) player->SetAnimSpeed(speed);
}

void GPUSkinningPlayerMono::SetOnceAnimSpeedSymble(float symble) {
  if (player != nullptr) player->SetOnceAnimSpeedSymble(symble);
}

void GPUSkinningPlayerMono::SetColor(float r, float g, float b, float a) {
  if (player != nullptr) player->SetColor(r, g, b, a);
}

void GPUSkinningPlayerMono::SetLightDic(float x, float y, float z) {
  if (player != nullptr) player->SetLightDir(x, y, z);
}

void GPUSkinningPlayerMono::ShadowViewStateChanged(bool inShadowView) {
  if (player != nullptr) player->SetVisible(inShadowView);
}

float GPUSkinningPlayerMono::GetDeadTime() const {
  return player == nullptr ? 0.1f : player->GetAnimTime(std::string(Death));
}

}  // namespace presentation::skinning

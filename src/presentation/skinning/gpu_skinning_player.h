#pragma once
// GPUSkinningPlayer: plays the baked clips of one unit. It keeps the playing clip and its
// time, turns time into a frame index, hands the frame (and, while cross-fading, the previous
// clip's frame) to the unit's renderer through the unit's resources, moves the unit by root
// motion, moves the joint objects of exposed bones and raises clip events.
//
// Time flows only through Update. Every index it computes is kept inside its array: a clip
// shorter than one frame stays on frame 0, a Loop clip's negative times wrap like positive
// ones, a Once clip holds its last frame from there to its length, and a time that is not a
// number counts as 0.
//
//   GPUSkinningPlayer player(unitObject, resources);
//   int id = player.AddAnimEventListener([](GPUSkinningPlayer*, int eventId) { ... });
//   player.Play("walk", 0);
//   player.Update(1.0f / 30);

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/gpu/material_property_block.h"
#include "platform/gpu/mesh.h"
#include "platform/gpu/mesh_renderer.h"
#include "platform/gpu/transform.h"
#include "presentation/skinning/gpu_skinning_animation.h"
#include "presentation/skinning/gpu_skinning_better_list.h"
#include "presentation/skinning/gpu_skinning_player_joint.h"
#include "presentation/skinning/gpu_skinning_player_resources.h"

namespace presentation::skinning {

class GPUSkinningPlayer {
 public:
  using OnAnimEvent = std::function<void(GPUSkinningPlayer* player, int eventId)>;

  GPUSkinningPlayer(platform::engine::GameObject& attachToThisGo, GPUSkinningPlayerResources* res);
  GPUSkinningPlayer(const GPUSkinningPlayer&) = delete;
  GPUSkinningPlayer& operator=(const GPUSkinningPlayer&) = delete;

  // The onAnimEvent listeners, called in the order they were added. A listener added while an
  // event is raised hears from the next event on; one removed then hears no more, not even the
  // rest of that event. A listener may end the unit (load a scene, say): the update that raised
  // the event then stops there, and the listeners after it are not called.
  int AddAnimEventListener(OnAnimEvent listener);
  void RemoveAnimEventListener(int id);

  void Play(const std::string& clipName, float normalize);
  void CrossFade(const std::string& clipName, float fadeLength);
  void Stop() { isPlaying = false; }
  void Resume();
  void Update(float timeDelta);

  void SetAnimSpeed(float speed) { m_AnimSpeed = speed; }
  void SetOnceAnimSpeedSymble(float symble) { m_OnceAnimSpeedSymbol = symble; }
  float GetAnimTime(const std::string& clipName) const;
  void FillEvents(const GPUSkinningClip* clip, GPUSkinningBetterList<GPUSkinningAnimEvent>& events);
  void SetColor(float r, float g, float b, float a);
  void SetLightDir(float x, float y, float z);
  void SetLODMesh(std::shared_ptr<platform::gpu::Mesh> mesh);
  platform::gpu::MeshRenderer* GetMeshRender() const { return mr; }

  bool RootMotionEnabled() const { return rootMotionEnabled; }
  void SetRootMotionEnabled(bool value);
  GPUSKinningCullingMode CullingMode() const { return cullingMode; }
  void SetCullingMode(GPUSKinningCullingMode mode) { cullingMode = mode; }
  bool Visible() const { return visible; }
  void SetVisible(bool value) { visible = value; }
  bool LODEnabled() const { return lodEnabled; }
  void SetLODEnabled(bool value);
  bool IsPlaying() const { return isPlaying; }
  std::optional<std::string> PlayingClipName() const;
  platform::gpu::Vector3 Position() const;
  platform::gpu::Vector3 LocalPosition() const;
  std::vector<GPUSkinningPlayerJoint*> Joints() const;
  GPUSkinningWrapMode WrapMode() const;
  bool IsTimeAtTheEndOfLoop() const;
  float NormalizedTime() const;
  void SetNormalizedTime(float value);

  // The frame index the playing clip is at now (0 without a clip).
  int GetFrameIndex() const;
  const platform::gpu::MaterialPropertyBlock& PropertyBlock() const { return mpb; }

 private:
  float GetCurrentTime() const;
  int GetCrossFadeFrameIndex() const;
  GPUSkinningClip* FindClip(const std::string& clipName) const;
  void SetNewPlayingClip(GPUSkinningClip* clip, float normalize);
  GPUSkinningMaterial* GetCurrentMaterial();
  // These two return false when a clip-event listener destroyed this player (nothing of it may
  // be touched then), true otherwise.
  bool UpdateMaterial(float deltaTime, GPUSkinningMaterial* currMtrl);
  void DoRootMotion(const GPUSkinningFrame* frame, float blend, bool doRotate);
  bool UpdateEvents(const GPUSkinningClip* clip, int frameIndex);
  bool RaiseAnimEvent(int eventId);
  void ConstructJoints();
  void UpdateJoints(GPUSkinningFrame* frame);

  platform::engine::GameObject* go;
  platform::gpu::Transform* transform;
  platform::gpu::MeshRenderer* mr;
  platform::gpu::MeshFilter* mf;
  float m_AnimTime = 0;
  float timeDiff = 0;
  float crossFadeTime = -1;
  float crossFadeProgress = 0;
  float lastPlayedTime = 0;
  GPUSkinningClip* lastPlayedClip = nullptr;
  int lastPlayingFrameIndex = -1;
  GPUSkinningClip* lastPlayingClip = nullptr;
  GPUSkinningClip* playingClip = nullptr;
  GPUSkinningPlayerResources* res;
  platform::gpu::MaterialPropertyBlock mpb;
  int rootMotionFrameIndex = -1;
  float m_AnimSpeed = 1;
  float m_OnceAnimSpeedSymbol = 1;
  std::map<int, OnAnimEvent> onAnimEvent;
  int nextListenerId = 1;
  // Expires with this player; raising an event watches it to know whether a listener ended us.
  std::shared_ptr<const bool> aliveToken = std::make_shared<const bool>(true);
  bool rootMotionEnabled = false;
  GPUSKinningCullingMode cullingMode = GPUSKinningCullingMode::CullUpdateTransforms;
  bool visible = false;
  bool lodEnabled = true;
  bool isPlaying = false;
  std::optional<std::vector<GPUSkinningPlayerJoint::Handle>> joints;
};

}  // namespace presentation::skinning

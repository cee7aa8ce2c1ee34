/*
 * Plays baked clips on one game object: it turns time into a frame index, hands that frame to the
 * renderer, moves the object by root motion, places joint objects and raises clip events. Play and
 * CrossFade go through SetNewPlayingClip, which remembers the outgoing clip for blending; Update
 * then does the per-step work through UpdateMaterial. Once clips advance m_AnimTime, while Loop
 * clips read the resources' clock plus timeDiff. An event listener may destroy the player, so a
 * false result from the event methods means returning without touching any member.
 */
#include "presentation/skinning/gpu_skinning_player.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/engine/player.h"
#include "presentation/skinning/frame_math.h"

namespace presentation::skinning {

namespace {

using platform::gpu::Matrix4x4;
using platform::gpu::Quaternion;
using platform::gpu::Vector3;
using State = GPUSkinningPlayerResources::MaterialState;

// Reached for a wrap mode other than Once or Loop. Being noreturn, it lets callers end a branch
// without producing a value.
[[noreturn]] void WrapModeNotImplemented() {
  throw std::logic_error("GPUSkinning: wrap mode not implemented");
}

// A clip shorter than one frame still has its frame 0.
int EffectiveFrameCount(const GPUSkinningClip& clip) {
  // Length 0.02 at 30 fps truncates to 0 and becomes 1. This also keeps HeldFrame's upper bound
  // from dropping below its lower bound, which std::clamp does not allow.
  return std::max(frame_math::FrameCount(clip), 1);
}

// 1.25 s at 30 fps is 37.5, so frame 37. The result may lie outside the clip; callers wrap or
// clamp it.
int TimeToFrame(const GPUSkinningClip& clip, float time) {
  return frame_math::TruncToInt(time * static_cast<float>(clip.fps));
}

// Loop clips: time x fps truncated, wrapped into the clip's frames.
int WrappedFrame(const GPUSkinningClip& clip, float time) {
  // In a clip of 60 frames at 30 fps, 2.5 s is frame 75, which wraps to 15, and -0.5 s is frame
  // -15, which wraps to 45.
  return frame_math::PositiveModulo(TimeToFrame(clip, time), EffectiveFrameCount(clip));
}

// Once clips: time x fps truncated, held on the last frame. When length x fps is not whole the
// clip has times past its last frame and short of its length; wrapping those would flash
// frame 0 (and raise its event again) just before the end.
int HeldFrame(const GPUSkinningClip& clip, float time) {
  // Length 1.05 at 10 fps has 10 frames; at 1.02 s the raw index is 10 and is held at 9.
  return std::clamp(TimeToFrame(clip, time), 0, EffectiveFrameCount(clip) - 1);
}

// Returns null for an index outside the stored frames; DoRootMotion and UpdateJoints accept null
// and do nothing.
GPUSkinningFrame* FrameAt(GPUSkinningClip& clip, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= clip.frames.size()) return nullptr;
  return &clip.frames[static_cast<std::size_t>(index)];
}

// Walks the tree depth first, listing a parent's joint before those below it. A destroyed child is
// skipped together with its subtree.
void CollectJoints(platform::engine::GameObject& object,
                   std::vector<GPUSkinningPlayerJoint*>& found) {
  for (platform::engine::GameObject* child : object.Children()) {
    if (child->Destroyed()) continue;
    if (auto* joint = child->GetComponent<GPUSkinningPlayerJoint>()) found.push_back(joint);
    CollectJoints(*child, found);
  }
}

}  // namespace

GPUSkinningPlayer::GPUSkinningPlayer(platform::engine::GameObject& attachToThisGo,
                                     GPUSkinningPlayerResources* resources)
    : go(&attachToThisGo),
      transform(&platform::gpu::Transform::Of(attachToThisGo)),
      res(resources) {
  // Components already on the object are reused, and missing ones are added. Without resources the
  // material and mesh are set to null.
  mr = go->GetComponent<platform::gpu::MeshRenderer>();
  if (mr == nullptr) mr = &go->AddComponent<platform::gpu::MeshRenderer>();
  mf = go->GetComponent<platform::gpu::MeshFilter>();
  if (mf == nullptr) mf = &go->AddComponent<platform::gpu::MeshFilter>();
  GPUSkinningMaterial* mtrl = GetCurrentMaterial();
  mr->sharedMaterial = mtrl == nullptr ? nullptr : mtrl->material;
  mf->sharedMesh = res == nullptr ? nullptr : res->mesh;
  ConstructJoints();
}

// An empty listener is not stored but still uses up an id, so the caller can pass the result to
// RemoveAnimEventListener either way.
int GPUSkinningPlayer::AddAnimEventListener(OnAnimEvent listener) {
  const int id = nextListenerId++;
  if (listener) onAnimEvent.emplace(id, std::move(listener));
  return id;
}

void GPUSkinningPlayer::RemoveAnimEventListener(int id) { onAnimEvent.erase(id); }

// The first clip wins when names repeat. The pointer leads into the resources' clip array, so that
// array must not be resized while a clip is playing or fading out.
GPUSkinningClip* GPUSkinningPlayer::FindClip(const std::string& clipName) const {
  if (res == nullptr || res->anim == nullptr) return nullptr;
  for (GPUSkinningClip& clip : res->anim->clips) {
    if (clip.name == clipName) return &clip;
  }
  return nullptr;
}

// An unknown name leaves the current clip running.
void GPUSkinningPlayer::Play(const std::string& clipName, float normalize) {
  if (GPUSkinningClip* clip = FindClip(clipName)) SetNewPlayingClip(clip, normalize);
}

// With nothing playing this is a plain Play without a fade. A different clip starts a fade from
// its beginning. The clip already playing is left alone unless it is a Once clip on its last frame
// or playback is stopped; then it restarts.
void GPUSkinningPlayer::CrossFade(const std::string& clipName, float fadeLength) {
  if (playingClip == nullptr) {
    Play(clipName, 0);
    return;
  }
  GPUSkinningClip* clip = FindClip(clipName);
  if (clip == nullptr) return;
  if (clip != playingClip) {
    crossFadeProgress = 0;
    crossFadeTime = fadeLength;
    SetNewPlayingClip(clip, 0);
  } else if ((playingClip->wrapMode == GPUSkinningWrapMode::Once && IsTimeAtTheEndOfLoop()) ||
             !isPlaying) {
    SetNewPlayingClip(clip, 0);
  }
}

void GPUSkinningPlayer::SetNewPlayingClip(GPUSkinningClip* clip, float normalize) {
  lastPlayedClip = playingClip;
  // Must be read before playingClip, m_AnimTime and timeDiff change, since GetCurrentTime depends
  // on all three.
  lastPlayedTime = GetCurrentTime();
  isPlaying = true;
  playingClip = clip;
  // The new clip may start on the same index the old one stopped at; -1 makes its first root
  // movement count.
  rootMotionFrameIndex = -1;
  // Length 2 with normalize 0.25 starts at 0.5 s. The value is not clamped, and one that is not
  // finite starts the clip at 0.
  const float start = clip->length * (std::isfinite(normalize) ? normalize : 0.0f);
  m_AnimTime = start;
  timeDiff = start;
}

void GPUSkinningPlayer::Resume() {
  if (playingClip != nullptr) isPlaying = true;
}

float GPUSkinningPlayer::GetAnimTime(const std::string& clipName) const {
  const GPUSkinningClip* clip = FindClip(clipName);
  // An unknown clip reports 0.1, so callers cannot detect a missing name from the result.
  return clip == nullptr ? 0.1f : clip->length;
}

// The caller's list is emptied first, so a null clip or one without events leaves it with size 0.
void GPUSkinningPlayer::FillEvents(const GPUSkinningClip* clip,
                                   GPUSkinningBetterList<GPUSkinningAnimEvent>& events) {
  events.Clear();
  if (clip != nullptr && !clip->events.empty()) events.AddRange(clip->events);
}

void GPUSkinningPlayer::SetColor(float r, float g, float b, float a) {
  if (res != nullptr) res->SetColor(r, g, b, a);
}

void GPUSkinningPlayer::SetLightDir(float x, float y, float z) {
  if (res != nullptr) res->SetLightDir(x, y, z);
}

void GPUSkinningPlayer::SetLODMesh(std::shared_ptr<platform::gpu::Mesh> mesh) {
  // With LOD off the argument is ignored and the resources' own mesh is restored.
  if (!lodEnabled) mesh = res == nullptr ? nullptr : res->mesh;
  if (mf->sharedMesh != mesh) mf->sharedMesh = std::move(mesh);
}

void GPUSkinningPlayer::SetRootMotionEnabled(bool value) {
  rootMotionFrameIndex = -1;
  rootMotionEnabled = value;
}

void GPUSkinningPlayer::SetLODEnabled(bool value) {
  // Set before the resources are notified, because SetLODMesh decides by this flag.
  lodEnabled = value;
  if (res != nullptr) res->LODSettingChanged(this);
}

std::optional<std::string> GPUSkinningPlayer::PlayingClipName() const {
  if (playingClip == nullptr) return std::nullopt;
  return playingClip->name;
}

Vector3 GPUSkinningPlayer::Position() const {
  return transform == nullptr ? Vector3::zero() : transform->position();
}

Vector3 GPUSkinningPlayer::LocalPosition() const {
  return transform == nullptr ? Vector3::zero() : transform->localPosition;
}

// Handles whose joint pointer has become null are left out, so the result can be shorter than the
// stored list.
std::vector<GPUSkinningPlayerJoint*> GPUSkinningPlayer::Joints() const {
  std::vector<GPUSkinningPlayerJoint*> out;
  if (joints) {
    for (const auto& handle : *joints) {
      if (*handle != nullptr) out.push_back(*handle);
    }
  }
  return out;
}

GPUSkinningWrapMode GPUSkinningPlayer::WrapMode() const {
  return playingClip == nullptr ? GPUSkinningWrapMode::Once : playingClip->wrapMode;
}

// Having no clip counts as Once. The time of a Loop clip is not wrapped here and may exceed the
// clip's length; GetFrameIndex does the wrapping.
float GPUSkinningPlayer::GetCurrentTime() const {
  float time;
  if (playingClip == nullptr || playingClip->wrapMode == GPUSkinningWrapMode::Once) {
    time = std::max(m_AnimTime, 0.0f);
  } else if (playingClip->wrapMode == GPUSkinningWrapMode::Loop) {
    time = (res == nullptr ? 0.0f : res->Time()) + timeDiff;
  } else {
    WrapModeNotImplemented();
  }
  return std::isfinite(time) ? time : 0.0f;
}

int GPUSkinningPlayer::GetFrameIndex() const {
  if (playingClip == nullptr) return 0;
  const float time = GetCurrentTime();
  if (playingClip->wrapMode == GPUSkinningWrapMode::Once) return HeldFrame(*playingClip, time);
  // Exactly at the end a Loop clip shows its last frame: with 60 frames at 30 fps, time 2 gives
  // 59, where wrapping would give 0.
  if (time == playingClip->length) return EffectiveFrameCount(*playingClip) - 1;
  return WrappedFrame(*playingClip, time);
}

// Uses the time saved at the switch, which Update keeps advancing, so the outgoing clip goes on
// moving during the fade.
int GPUSkinningPlayer::GetCrossFadeFrameIndex() const {
  if (lastPlayedClip == nullptr) return 0;
  if (lastPlayedClip->wrapMode == GPUSkinningWrapMode::Loop) {
    return WrappedFrame(*lastPlayedClip, lastPlayedTime);
  }
  if (lastPlayedClip->wrapMode == GPUSkinningWrapMode::Once) {
    return HeldFrame(*lastPlayedClip, lastPlayedTime);
  }
  WrapModeNotImplemented();
}

// True during the whole last frame, not just at the final instant, and always true for a clip of
// one frame.
bool GPUSkinningPlayer::IsTimeAtTheEndOfLoop() const {
  return playingClip != nullptr && GetFrameIndex() == EffectiveFrameCount(*playingClip) - 1;
}

float GPUSkinningPlayer::NormalizedTime() const {
  if (playingClip == nullptr) return 0;
  const int last = EffectiveFrameCount(*playingClip) - 1;
  // A clip of one frame would divide by zero below. With 60 frames, index 30 gives 30 / 59, about
  // 0.51.
  if (last == 0) return 0;
  return static_cast<float>(GetFrameIndex()) / static_cast<float>(last);
}

void GPUSkinningPlayer::SetNormalizedTime(float value) {
  if (playingClip == nullptr) return;
  // NaN is tested separately because clamp would let it through.
  const float v = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
  if (playingClip->wrapMode == GPUSkinningWrapMode::Once) {
    m_AnimTime = v * playingClip->length;
  } else if (playingClip->wrapMode == GPUSkinningWrapMode::Loop) {
    if (res == nullptr) return;
    if (playingClip->individualDifferenceEnabled) {
      // Subtracting timeDiff cancels the offset GetCurrentTime adds. With length 2, v 0.5 and
      // timeDiff 0.4 the clock is set to 2.6, so the clip time is 3.0: one full length ahead,
      // which wraps to the middle frame.
      res->SetTime(playingClip->length + v * playingClip->length - timeDiff);
    } else {
      res->SetTime(v * playingClip->length);
    }
  } else {
    WrapModeNotImplemented();
  }
}

// Chooses among six material states by root motion and blending. Root motion of the current clip
// needs both the clip's flag and the player's; for the outgoing clip its own flag decides. Without
// a clip the plain state is used.
GPUSkinningMaterial* GPUSkinningPlayer::GetCurrentMaterial() {
  if (res == nullptr) return nullptr;
  if (playingClip == nullptr) return res->GetMaterial(State::RootOff_BlendOff);
  const bool blending =
      lastPlayedClip != nullptr && GPUSkinningPlayerResources::IsCrossFadeBlending(
                                       lastPlayedClip, crossFadeTime, crossFadeProgress);
  if (playingClip->rootMotionEnabled && rootMotionEnabled) {
    if (!blending) return res->GetMaterial(State::RootOn_BlendOff);
    return res->GetMaterial(lastPlayedClip->rootMotionEnabled
                                ? State::RootOn_BlendOn_CrossFadeRootOn
                                : State::RootOn_BlendOn_CrossFadeRootOff);
  }
  if (!blending) return res->GetMaterial(State::RootOff_BlendOff);
  return res->GetMaterial(lastPlayedClip->rootMotionEnabled
                              ? State::RootOff_BlendOn_CrossFadeRootOn
                              : State::RootOff_BlendOn_CrossFadeRootOff);
}

void GPUSkinningPlayer::Update(float timeDelta) {
  // A step that is not a number (or infinite) would poison the clip's time for good.
  const float dt = std::isfinite(timeDelta) ? timeDelta : 0.0f;
  // Only the Once branch applies m_OnceAnimSpeedSymbol.
  float step;
  if (playingClip == nullptr || playingClip->wrapMode == GPUSkinningWrapMode::Once) {
    step = dt * m_AnimSpeed * m_OnceAnimSpeedSymbol;
  } else if (playingClip->wrapMode == GPUSkinningWrapMode::Loop) {
    step = dt * m_AnimSpeed;
  } else {
    return;
  }
  // Finite factors can still overflow to infinity when multiplied.
  if (!std::isfinite(step)) step = 0;
  if (!isPlaying || playingClip == nullptr) return;

  GPUSkinningMaterial* currMtrl = GetCurrentMaterial();
  if (currMtrl == nullptr) return;
  if (mr->sharedMaterial != currMtrl->material) mr->sharedMaterial = currMtrl->material;

  if (playingClip->wrapMode == GPUSkinningWrapMode::Once) {
    // A finished Once clip is still updated each step with its time pinned to the length, so the
    // last frame stays shown and a running fade can complete.
    if (m_AnimTime >= playingClip->length) {
      m_AnimTime = playingClip->length;
      if (!UpdateMaterial(step, currMtrl)) return;
    } else {
      // Drawing comes before advancing, so the start frame is shown first. At 0.95 with step 0.1
      // and length 1, the time then stops at 1.
      if (!UpdateMaterial(step, currMtrl)) return;
      m_AnimTime = std::min(m_AnimTime + step, playingClip->length);
    }
  } else {
    if (!UpdateMaterial(step, currMtrl)) return;
  }
  // Fade progress uses the scaled step: a Loop clip at speed 2 moves its fade 0.2 s in a 0.1 s
  // update.
  crossFadeProgress += step;
  lastPlayedTime += step;
}

bool GPUSkinningPlayer::UpdateMaterial(float deltaTime, GPUSkinningMaterial* currMtrl) {
  const int frameIndex = GetFrameIndex();
  // On an unchanged clip and frame only the resources are updated. Property block, joints, root
  // motion and events thus follow frame changes, which keeps an event from being raised on every
  // update its frame lasts.
  if (lastPlayingClip == playingClip && lastPlayingFrameIndex == frameIndex) {
    res->Update(deltaTime, currMtrl);
    return true;
  }
  lastPlayingClip = playingClip;
  lastPlayingFrameIndex = frameIndex;

  // Without a fade the current frame has full weight, and the null outgoing frame adds no
  // movement.
  float blend = 1;
  GPUSkinningFrame* crossFadeFrame = nullptr;
  int crossFadeFrameIndex = -1;
  const bool crossFading = GPUSkinningPlayerResources::IsCrossFadeBlending(
      lastPlayedClip, crossFadeTime, crossFadeProgress);
  if (crossFading) {
    crossFadeFrameIndex = GetCrossFadeFrameIndex();
    crossFadeFrame = FrameAt(*lastPlayedClip, crossFadeFrameIndex);
    blend = GPUSkinningPlayerResources::CrossFadeBlendFactor(crossFadeProgress, crossFadeTime);
  }
  GPUSkinningFrame* frame = FrameAt(*playingClip, frameIndex);
  const bool rootMotion = playingClip->rootMotionEnabled && rootMotionEnabled;

  // The game reports visibility; hidden units keep their time, root motion and events.
  if (visible || cullingMode == GPUSKinningCullingMode::AlwaysAnimate) {
    res->Update(deltaTime, currMtrl);
    res->UpdatePlayingData(mpb, playingClip, frameIndex, frame, rootMotion, lastPlayedClip,
                           crossFadeFrameIndex, crossFadeTime, crossFadeProgress);
    mr->SetPropertyBlock(mpb);
    UpdateJoints(frame);
  }

  // The index check stops a frame's movement from being applied twice.
  if (rootMotion && frameIndex != rootMotionFrameIndex &&
      cullingMode != GPUSKinningCullingMode::CullCompletely) {
    rootMotionFrameIndex = frameIndex;
    // At blend 0.25 the outgoing frame moves the object with weight 0.75 and the current one with
    // 0.25. The outgoing frame goes first because the second call rotates the object, which would
    // change the forward axis it starts from. Rotation comes from the current frame alone and is
    // not weighted.
    DoRootMotion(crossFadeFrame, 1 - blend, false);
    DoRootMotion(frame, blend, true);
  }

  if (!UpdateEvents(playingClip, frameIndex)) return false;
  return !crossFading || UpdateEvents(lastPlayedClip, crossFadeFrameIndex);
}

void GPUSkinningPlayer::DoRootMotion(const GPUSkinningFrame* frame, float blend, bool doRotate) {
  if (frame == nullptr) return;
  const Vector3 direction = frame->rootMotionDeltaPositionQ * transform->forward();
  // A length of 0.2 at blend 0.25 moves the object 0.05 along the rotated forward axis.
  transform->Translate(direction * frame->rootMotionDeltaPositionL * blend);
  if (doRotate) transform->SetRotation(transform->rotation() * frame->rootMotionDeltaRotation);
}

bool GPUSkinningPlayer::UpdateEvents(const GPUSkinningClip* clip, int frameIndex) {
  if (clip == nullptr) return true;
  for (const GPUSkinningAnimEvent& event : clip->events) {
    // The search ends at the first event on this frame, so one call raises at most one event.
    if (event.frameIndex == frameIndex) return RaiseAnimEvent(event.eventId);
  }
  return true;
}

// Calls the listeners in the order of their ids. Returns false once this player has been destroyed
// by one of them, and callers must then stop at once.
bool GPUSkinningPlayer::RaiseAnimEvent(int eventId) {
  // A listener may add listeners, remove any (itself included) or end the unit (a scene load
  // destroys it, and this player with it). Ids only grow, so those added now (from `added` on)
  // wait for the next event; after each call the walk looks up the next id afresh, so a removed
  // one is not called; each runs from a local copy, so removing its own entry does not destroy
  // it mid-call; and once this player is gone nothing of it is touched.
  const int added = nextListenerId;
  const std::weak_ptr<const bool> alive = aliveToken;
  auto it = onAnimEvent.begin();
  while (it != onAnimEvent.end() && it->first < added) {
    const int id = it->first;
    const OnAnimEvent listener = it->second;
    listener(this, eventId);
    if (alive.expired()) return false;
    it = onAnimEvent.upper_bound(id);
  }
  return true;
}

void GPUSkinningPlayer::ConstructJoints() {
  // Once a joint list exists, later calls do nothing.
  if (joints || res == nullptr || res->anim == nullptr) return;
  std::vector<GPUSkinningPlayerJoint*> existing;
  CollectJoints(*go, existing);
  auto& bones = res->anim->bones;
  for (std::size_t i = 0; i < bones.size(); ++i) {
    const GPUSkinningBone& bone = bones[i];
    if (!bone.isExposed) continue;
    if (!joints) joints.emplace();
    const int index = static_cast<int>(i);
    // Matching by guid and not by index lets a joint survive a reordering of the bones; its stored
    // index is then refreshed through Init.
    auto found = std::find_if(existing.begin(), existing.end(), [&](GPUSkinningPlayerJoint* j) {
      return j->BoneGUID() == bone.guid;
    });
    if (found != existing.end()) {
      GPUSkinningPlayerJoint* joint = *found;
      if (joint->BoneIndex() != index) joint->Init(index, bone.guid);
      joints->push_back(joint->GetHandle());
      // Removing each match stops one joint from serving two bones, and leaves only stale joints
      // for the loop at the end.
      existing.erase(found);
      continue;
    }
    platform::engine::GameObject& child = go->GetPlayer().CreateObject(bone.name);
    child.SetParent(go);
    platform::gpu::Transform& t = platform::gpu::Transform::Of(child);
    t.localPosition = Vector3::zero();
    t.localScale = Vector3::one();
    auto& joint = child.AddComponent<GPUSkinningPlayerJoint>();
    joints->push_back(joint.GetHandle());
    joint.Init(index, bone.guid);
  }
  // Joints of bones no longer exposed go; what hangs under them moves to the unit.
  for (GPUSkinningPlayerJoint* stale : existing) {
    platform::engine::GameObject& object = stale->gameObject();
    // A copy is needed, since reparenting a child changes the object's own list during the walk.
    const std::vector<platform::engine::GameObject*> children = object.Children();
    for (platform::engine::GameObject* child : children) {
      child->SetParent(go);
      platform::gpu::Transform::Of(*child).localPosition = Vector3::zero();
    }
    object.SetActive(false);
    go->GetPlayer().Destroy(object);
  }
}

void GPUSkinningPlayer::UpdateJoints(GPUSkinningFrame* frame) {
  if (!joints || frame == nullptr || res == nullptr || res->anim == nullptr) return;
  auto& bones = res->anim->bones;
  const bool rootMotion =
      playingClip != nullptr && playingClip->rootMotionEnabled && rootMotionEnabled;
  for (auto it = joints->begin(); it != joints->end();) {
    GPUSkinningPlayerJoint* joint = **it;
    // Entries whose joint or transform is gone are dropped here, during the walk.
    if (joint == nullptr || joint->Transform() == nullptr) {
      it = joints->erase(it);
      continue;
    }
    ++it;
    const int b = joint->BoneIndex();
    if (b < 0 || static_cast<std::size_t>(b) >= bones.size() ||
        static_cast<std::size_t>(b) >= frame->matrices.size()) {
      continue;
    }
    // If a frame matrix is pose times bindpose, as is usual in skinning, the inverse bindpose
    // cancels the second factor and leaves the bone's pose.
    Matrix4x4 m = frame->matrices[static_cast<std::size_t>(b)] *
                  bones[static_cast<std::size_t>(b)].BindposeInv();
    // The object itself is moved by DoRootMotion, so the root bone's own matrix is taken out to
    // keep that movement from counting twice in the joints.
    if (rootMotion) m = frame->RootMotionInv(res->anim->rootBoneIndex) * m;
    platform::gpu::Transform& t = *joint->Transform();
    // Transforming the origin gives the matrix's translation: an offset of (1, 2, 0) becomes the
    // local position (1, 2, 0).
    t.localPosition = m.MultiplyPoint3x4(Vector3::zero());
    // The joint's right axis is turned to where the matrix sends it; twist about that axis is not
    // carried over.
    t.localRotation =
        Quaternion::FromToRotation(Vector3::right(), m.MultiplyVector(Vector3::right()));
  }
}

}  // namespace presentation::skinning

#pragma once
// GPUSkinningPlayerJoint: a child object of a unit that follows one exposed bone, so that the
// game can attach things (weapons, effects) to it.

#include <memory>
#include <string>

#include "platform/engine/component.h"
#include "platform/gpu/transform.h"

namespace presentation::skinning {

class GPUSkinningPlayerJoint : public platform::engine::Component {
 public:
  // Reads as nullptr once the joint's object is destroyed: a player keeps these instead of raw
  // pointers, because the game may destroy a joint object at any time.
  using Handle = std::shared_ptr<GPUSkinningPlayerJoint*>;

  GPUSkinningPlayerJoint() = default;
  ~GPUSkinningPlayerJoint() override { *self_ = nullptr; }

  void Awake() override { bone = &platform::gpu::Transform::Of(gameObject()); }
  void OnDestroy() override { *self_ = nullptr; }

  void Init(int index, std::string guid) {
    boneIndex = index;
    boneGUID = std::move(guid);
  }

  int BoneIndex() const { return boneIndex; }
  const std::string& BoneGUID() const { return boneGUID; }
  platform::gpu::Transform* Transform() const { return bone; }
  const Handle& GetHandle() const { return self_; }

 private:
  int boneIndex = 0;
  std::string boneGUID;
  platform::gpu::Transform* bone = nullptr;
  Handle self_ = std::make_shared<GPUSkinningPlayerJoint*>(this);
};

}  // namespace presentation::skinning

#pragma once
// The baked animation records a GPU-skinned unit plays: bones, clips of frames (one matrix per
// bone per frame), root motion and clip events. The baking tool fills them; the players only
// read them, apart from two caches of inverse matrices.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/math.h"
#include "platform/gpu/mesh.h"

namespace presentation::skinning {

using platform::gpu::Matrix4x4;
using platform::gpu::Quaternion;

enum class GPUSkinningWrapMode : std::int32_t { Once = 0, Loop = 1 };

enum class GPUSKinningCullingMode : std::int32_t {
  AlwaysAnimate = 0,
  CullUpdateTransforms = 1,
  CullCompletely = 2,
};

// Baking-side choices, kept with the records they describe.
enum class GPUSkinningQuality : std::int32_t { Bone1 = 0, Bone2 = 1, Bone4 = 2 };
enum class GPUSkinningShaderType : std::int32_t {
  Unlit = 0,
  StandardSpecular = 1,
  StandardMetallic = 2,
};

struct GPUSkinningBone {
  std::string name;
  std::string guid;
  Matrix4x4 bindpose = Matrix4x4::identity();
  int parentBoneIndex = -1;
  std::vector<int> childrenBonesIndices;
  Matrix4x4 animationMatrix = Matrix4x4::identity();
  // The player makes a joint object that follows this bone.
  bool isExposed = false;

  // The inverse of bindpose, computed at first use and kept.
  const Matrix4x4& BindposeInv();
  bool bindposeInvInit = false;
  Matrix4x4 bindposeInv;
};

struct GPUSkinningFrame {
  std::vector<Matrix4x4> matrices;  // one per bone
  // Direction of this frame's root movement, relative to the object's forward axis, and its
  // length.
  Quaternion rootMotionDeltaPositionQ;
  float rootMotionDeltaPositionL = 0;
  Quaternion rootMotionDeltaRotation;

  // The inverse of the root bone's matrix, computed at the first call and kept: the index of
  // that first call is the one cached. An index outside matrices gives the identity.
  const Matrix4x4& RootMotionInv(int rootBoneIndex);
  bool rootMotionInvInit = false;
  Matrix4x4 rootMotionInv;
};

struct GPUSkinningAnimEvent {
  int frameIndex = 0;
  int eventId = 0;
  // Orders a larger frame index first and never reports two events equal: -1 when this frame
  // index is greater, otherwise 1. Not a strict weak order, so it is never given to a sort.
  int CompareTo(const GPUSkinningAnimEvent& other) const;
};

struct GPUSkinningClip {
  std::string name;
  float length = 0;  // seconds
  int fps = 0;
  GPUSkinningWrapMode wrapMode = GPUSkinningWrapMode::Once;
  std::vector<GPUSkinningFrame> frames;
  // The clip's first pixel row in the matrix texture, handed to the shader with the frame.
  int pixelSegmentation = 0;
  bool rootMotionEnabled = false;
  bool individualDifferenceEnabled = false;
  std::vector<GPUSkinningAnimEvent> events;
};

struct GPUSkinningAnimation {
  std::string guid;
  std::string name;
  std::vector<GPUSkinningBone> bones;
  int rootBoneIndex = 0;
  std::vector<GPUSkinningClip> clips;
  platform::gpu::Bounds bounds;
  int textureWidth = 0;
  int textureHeight = 0;
  std::vector<float> lodDistances;
  std::vector<std::shared_ptr<platform::gpu::Mesh>> lodMeshes;
  float sphereRadius = 1.0f;

  // Why the players cannot use the records ("" when they can): a bone, child, root or matrix
  // index outside its array, or a clip with fewer frames than its length and rate give.
  std::string Problem() const;
};

// The baking tool's entry point; it does its work in the editor, not in the game.
class GPUSkinningSampler {
 public:
  GPUSkinningSampler() = default;
};

}  // namespace presentation::skinning

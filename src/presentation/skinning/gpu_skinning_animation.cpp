/*
 * Computes and caches inverse matrices for bones and frames, and checks a set of baked records for
 * indices and counts that playback relies on. Problem stops at the first mismatch and returns it
 * as text, so one call reports one fault even if the records hold several.
 */
#include "presentation/skinning/gpu_skinning_animation.h"

#include <algorithm>
#include <string>

#include "presentation/skinning/frame_math.h"

namespace presentation::skinning {

const Matrix4x4& GPUSkinningBone::BindposeInv() {
  // A later change to bindpose is not picked up until bindposeInvInit is cleared.
  if (!bindposeInvInit) {
    bindposeInv = bindpose.inverse();
    bindposeInvInit = true;
  }
  return bindposeInv;
}

const Matrix4x4& GPUSkinningFrame::RootMotionInv(int rootBoneIndex) {
  if (!rootMotionInvInit) {
    const bool inside =
        rootBoneIndex >= 0 && static_cast<std::size_t>(rootBoneIndex) < matrices.size();
    // The identity fallback leaves a matrix unchanged when a caller multiplies by it.
    rootMotionInv = inside ? matrices[static_cast<std::size_t>(rootBoneIndex)].inverse()
                           : Matrix4x4::identity();
    rootMotionInvInit = true;
  }
  return rootMotionInv;
}

int GPUSkinningAnimEvent::CompareTo(const GPUSkinningAnimEvent& other) const {
  return frameIndex > other.frameIndex ? -1 : 1;
}

std::string GPUSkinningAnimation::Problem() const {
  const auto boneCount = static_cast<int>(bones.size());
  auto outside = [boneCount](int i) { return i < 0 || i >= boneCount; };
  // With no bones this rejects any root index, 0 included.
  if (outside(rootBoneIndex)) {
    return "root bone " + std::to_string(rootBoneIndex) + " is outside its " +
           std::to_string(boneCount) + " bones";
  }
  for (int b = 0; b < boneCount; ++b) {
    const GPUSkinningBone& bone = bones[static_cast<std::size_t>(b)];
    // -1 marks a bone without a parent, so it passes.
    if (bone.parentBoneIndex != -1 && outside(bone.parentBoneIndex)) {
      return "bone " + std::to_string(b) + " has parent " + std::to_string(bone.parentBoneIndex);
    }
    for (int child : bone.childrenBonesIndices) {
      if (outside(child))
        return "bone " + std::to_string(b) + " has child " + std::to_string(child);
    }
  }
  for (const GPUSkinningClip& clip : clips) {
    // Length 0.5 at 30 fps needs 15 frames. A clip shorter than one frame still needs 1, because
    // the player shows frame 0 of it.
    const std::size_t needed = static_cast<std::size_t>(std::max(frame_math::FrameCount(clip), 1));
    if (clip.frames.size() < needed) {
      return "clip '" + clip.name + "' has " + std::to_string(clip.frames.size()) +
             " frames, needs " + std::to_string(needed);
    }
    for (std::size_t f = 0; f < clip.frames.size(); ++f) {
      // Extra frames beyond the needed count are checked too. Bone indices are used directly on a
      // frame's matrices, so both arrays must have the same length.
      if (clip.frames[f].matrices.size() != bones.size()) {
        return "clip '" + clip.name + "' frame " + std::to_string(f) + " has " +
               std::to_string(clip.frames[f].matrices.size()) + " matrices for " +
               std::to_string(boneCount) + " bones";
      }
    }
  }
  return "";
}

}  // namespace presentation::skinning

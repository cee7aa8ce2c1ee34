/*
 * Builds the matrix texture of a baked skinning animation, writes its bone hierarchy as text, and
 * converts between a clip's normalized time and its frame indices. The functions share no state
 * and work on their arguments alone. Bones refer to each other by index into one list, so both
 * hierarchy walks check an index before using it and are bounded against cycles.
 */
#include "presentation/skinning/gpu_skinning_util.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/digest/md5_text.h"
#include "platform/engine/engine_log.h"
#include "presentation/skinning/frame_math.h"

namespace presentation::skinning {

namespace {

void EngineError(const std::string& text) {
  platform::engine::WriteLog(platform::engine::LogLevel::kError, text);
}

}  // namespace

std::shared_ptr<platform::gpu::Texture2D> GPUSkinningUtil::CreateTexture2D(
    const platform::gpu::TextAsset* textureRawData, const GPUSkinningAnimation* anim) {
  if (textureRawData == nullptr || anim == nullptr) return nullptr;
  std::shared_ptr<platform::gpu::Texture2D> texture;
  try {
    texture = std::make_shared<platform::gpu::Texture2D>(anim->textureWidth, anim->textureHeight,
                                                         platform::gpu::TextureFormat::kRGBAHalf,
                                                         false, true);
    texture->name = kTextureName;
    // Texels hold matrix data, so a filter that blends neighbours would mix unrelated values.
    texture->filterMode = platform::gpu::FilterMode::kPoint;
    texture->LoadRawTextureData(textureRawData->bytes());
  } catch (const std::exception& e) {
    EngineError("GPUSkinning: no matrix texture for animation '" + anim->name + "': " + e.what());
    return nullptr;
  }
  // Comes after the load because it gives up the readable copy that LoadRawTextureData fills.
  texture->Apply(false, true);
  return texture;
}

std::optional<std::string> GPUSkinningUtil::BonesHierarchyTree(const GPUSkinningAnimation* anim) {
  if (anim == nullptr || anim->bones.empty()) return std::nullopt;
  std::string str;
  // A root index outside the bones yields an empty text, not nullopt.
  BonesHierarchy_Internal(*anim, anim->rootBoneIndex, "", str);
  return str;
}

void GPUSkinningUtil::BonesHierarchy_Internal(const GPUSkinningAnimation& anim, int bone,
                                              const std::string& tabs, std::string& str) {
  // Walked with an explicit stack, each entry with its ancestors, so that a cycle in baked
  // data is cut where a bone would become its own descendant (and cannot exhaust the stack).
  struct Entry {
    int index;
    std::string indent;
    std::vector<int> ancestors;
  };
  const std::size_t count = anim.bones.size();
  std::vector<Entry> stack{{bone, tabs, {}}};
  while (!stack.empty()) {
    Entry entry = std::move(stack.back());
    stack.pop_back();
    if (entry.index < 0 || static_cast<std::size_t>(entry.index) >= count) continue;
    // Only the bone's own ancestors count, so a bone listed under two separate parents is written
    // under both.
    if (std::find(entry.ancestors.begin(), entry.ancestors.end(), entry.index) !=
        entry.ancestors.end()) {
      continue;
    }
    const GPUSkinningBone& b = anim.bones[static_cast<std::size_t>(entry.index)];
    str += entry.indent + b.name + "\n";
    // Must precede the pushes below, since each child takes a copy of this list.
    entry.ancestors.push_back(entry.index);
    const auto& children = b.childrenBonesIndices;
    // Pushed in reverse because the stack pops the last entry first; children thus come out in
    // their listed order, each followed by its whole subtree.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
      stack.push_back({*it, entry.indent + "    ", entry.ancestors});
    }
  }
}

std::optional<std::string> GPUSkinningUtil::BoneHierarchyPath(
    const std::vector<GPUSkinningBone>* bones, int boneIndex) {
  if (bones == nullptr || boneIndex < 0 || static_cast<std::size_t>(boneIndex) >= bones->size()) {
    return std::nullopt;
  }
  const GPUSkinningBone* bone = &(*bones)[static_cast<std::size_t>(boneIndex)];
  std::string path = bone->name;
  // At most one step per bone: a longer chain is a cycle.
  for (std::size_t steps = 0; bone->parentBoneIndex != -1 && steps < bones->size(); ++steps) {
    const int parent = bone->parentBoneIndex;
    // Parent -1 marks a root and ends the loop normally; another index outside the list ends it
    // here, keeping the path built so far.
    if (parent < 0 || static_cast<std::size_t>(parent) >= bones->size()) break;
    bone = &(*bones)[static_cast<std::size_t>(parent)];
    path = bone->name + "/" + path;
  }
  return path;
}

std::optional<std::string> GPUSkinningUtil::BoneHierarchyPath(const GPUSkinningAnimation* anim,
                                                              int boneIndex) {
  if (anim == nullptr) return std::nullopt;
  return BoneHierarchyPath(&anim->bones, boneIndex);
}

std::string GPUSkinningUtil::MD5(const std::string& input) {
  return platform::digest::Md5Text::Of(input);
}

int GPUSkinningUtil::NormalizeTimeToFrameIndex(const GPUSkinningClip* clip, float normalizedTime) {
  if (clip == nullptr) return 0;
  // NaN is tested first because std::clamp would pass it through, as comparisons with NaN are
  // false.
  const float t = std::isnan(normalizedTime) ? 0.0f : std::clamp(normalizedTime, 0.0f, 1.0f);
  // The fraction is dropped: with length 1 and fps 30, time 0.5 gives 0.5 * 29 = 14.5, so frame
  // 14, and time 1 gives frame 29.
  return frame_math::TruncToInt(t * (clip->length * static_cast<float>(clip->fps) - 1));
}

float GPUSkinningUtil::FrameIndexToNormalizedTime(const GPUSkinningClip* clip, int frameIndex) {
  if (clip == nullptr) return 0;
  const int n = frame_math::TruncToInt(static_cast<float>(clip->fps) * clip->length);
  if (n <= 1) return 0;  // a single frame (or none) has no span to divide
  // With 30 frames, index 15 gives 15 / 29, about 0.517, and index 29 or above gives 1.
  const int i = std::clamp(frameIndex, 0, n - 1);
  return static_cast<float>(i) / static_cast<float>(n - 1);
}

}  // namespace presentation::skinning

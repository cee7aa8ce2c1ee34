/*
 * Builds a complete skinned unit in memory, so tests need no baked files. The free functions make
 * the clips, animation, raw bytes and material, and the fixture's Unit puts them on a component
 * and ticks the engine once so that the player exists. Bone positions encode frame and bone index,
 * which lets a test read the evaluated frame straight from a joint's position.
 */
#pragma once
// Small baked animations built in code, and a fresh player per test.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/log_capture.h"
#include "platform/engine/player.h"
#include "platform/gpu/material.h"
#include "platform/gpu/mesh.h"
#include "platform/gpu/shader.h"
#include "platform/gpu/text_asset.h"
#include "platform/process/process_state.h"
#include "presentation/skinning/gpu_skinning_animation.h"
#include "presentation/skinning/gpu_skinning_player_mono.h"

namespace skinning_test {

using namespace presentation::skinning;
using platform::gpu::Matrix4x4;
using platform::gpu::Vector3;

// Frame f of a clip moves bone b to (f, b, 0).
inline GPUSkinningClip MakeClip(std::string name, float length, int fps, GPUSkinningWrapMode mode,
                                int frameCount, int bones) {
  GPUSkinningClip clip;
  clip.name = std::move(name);
  clip.length = length;
  clip.fps = fps;
  clip.wrapMode = mode;
  // frameCount is independent of length and fps, so the caller keeps them consistent: 0.55 s at 30
  // fps is 16.5 frames, baked as 16.
  for (int f = 0; f < frameCount; ++f) {
    GPUSkinningFrame frame;
    for (int b = 0; b < bones; ++b) {
      frame.matrices.push_back(
          Matrix4x4::Translate({static_cast<float>(f), static_cast<float>(b), 0}));
    }
    clip.frames.push_back(frame);
  }
  return clip;
}

// Bones root <- hip <- thigh (thigh exposed); clips "idle" (Once, 1 s at 30 fps), "walk" (Loop,
// 1 s at 30 fps) and "death" (Once, 0.5 s).
inline std::shared_ptr<GPUSkinningAnimation> MakeAnimation(std::string guid = "anim-1") {
  auto anim = std::make_shared<GPUSkinningAnimation>();
  anim->guid = std::move(guid);
  anim->name = "unit";
  const char* names[] = {"root", "hip", "thigh"};
  for (int b = 0; b < 3; ++b) {
    GPUSkinningBone bone;
    bone.name = names[b];
    bone.guid = std::string("g-") + names[b];
    // The root gets -1, meaning no parent; each later bone hangs from the one before it.
    bone.parentBoneIndex = b - 1;
    if (b < 2) bone.childrenBonesIndices = {b + 1};
    // Each bone's bind pose differs, so a joint that skips the inverse shows up: the thigh at
    // frame 7 belongs at (7, 2, -2), not (7, 2, 0).
    bone.bindpose = Matrix4x4::Translate({0, 0, static_cast<float>(b)});
    anim->bones.push_back(bone);
  }
  anim->bones[2].isExposed = true;
  anim->clips.push_back(MakeClip("idle", 1.0f, 30, GPUSkinningWrapMode::Once, 30, 3));
  anim->clips.push_back(MakeClip("walk", 1.0f, 30, GPUSkinningWrapMode::Loop, 30, 3));
  // 0.5 s at 30 fps gives 15 frames, 0 to 14. Keep this clip last, as a test removes it with
  // pop_back.
  anim->clips.push_back(MakeClip("death", 0.5f, 30, GPUSkinningWrapMode::Once, 15, 3));
  anim->textureWidth = 4;
  anim->textureHeight = 2;
  return anim;
}

inline std::shared_ptr<platform::gpu::TextAsset> RawData(std::size_t bytes) {
  auto asset = std::make_shared<platform::gpu::TextAsset>();
  asset->name = "matrices";
  asset->data.assign(bytes, 0x11);
  return asset;
}

inline std::shared_ptr<platform::gpu::Material> SourceMaterial() {
  auto shader = std::make_shared<platform::gpu::Shader>(
      "GPUSkinning", 2000,
      std::vector<platform::gpu::ShaderPass>{{"Main", platform::gpu::ShaderTagId("Forward")}});
  return std::make_shared<platform::gpu::Material>(shader);
}

class SkinningTest : public ::testing::Test {
 protected:
  // Member initialisers run before this body, so the engine, log and material already exist when
  // the state is reset.
  SkinningTest() { platform::ProcessState::ResetAllForTests(); }
  ~SkinningTest() override {
    // The capture was built from the engine's log, so it goes before the engine.
    log.reset();
    engine.reset();  // components unregister while the registry is still there
    platform::ProcessState::ResetAllForTests();
  }

  // A unit with the standard assets, started by one frame.
  GPUSkinningPlayerMono& Unit(std::shared_ptr<GPUSkinningAnimation> anim = MakeAnimation(),
                              int clipIndex = 0) {
    auto& mono = engine->CreateObject("unit").AddComponent<GPUSkinningPlayerMono>();
    // The assets must be in place before the tick below, which starts the component.
    mono.anim = std::move(anim);
    mono.mesh = std::make_shared<platform::gpu::Mesh>();
    mono.mtrl = material;
    mono.textureRawData = RawData(64);
    mono.defaultPlayingClipIndex = clipIndex;
    // A zero step starts the component without advancing time, so clips begin at their start.
    engine->Tick(0);
    return mono;
  }

  std::unique_ptr<platform::engine::Player> engine = std::make_unique<platform::engine::Player>();
  // Declared after the engine because its initialiser dereferences it.
  std::unique_ptr<platform::engine::LogCapture> log =
      std::make_unique<platform::engine::LogCapture>(engine->Log());
  std::shared_ptr<platform::gpu::Material> material = SourceMaterial();
};

}  // namespace skinning_test

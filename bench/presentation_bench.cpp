// GPU skinning costs: the per-frame update of a crowd of units, and making a matrix texture
// from its baked bytes against the plain copy of those bytes.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/player.h"
#include "platform/gpu/material.h"
#include "platform/gpu/shader.h"
#include "platform/gpu/text_asset.h"
#include "platform/process/process_state.h"
#include "presentation/skinning/gpu_skinning_player_mono.h"
#include "presentation/skinning/gpu_skinning_util.h"

namespace {

using namespace presentation::skinning;
using platform::gpu::Matrix4x4;

constexpr int kBones = 24;

// Builds one animation of four clips in memory, with identity matrices for all bones. The index
// makes the guid and name distinct, for example "bench-2".
std::shared_ptr<GPUSkinningAnimation> Animation(int index) {
  auto anim = std::make_shared<GPUSkinningAnimation>();
  anim->guid = "bench-" + std::to_string(index);
  anim->name = anim->guid;
  anim->bones.resize(kBones);
  const char* names[] = {"idle", "walk", "attack", "death"};
  for (int c = 0; c < 4; ++c) {
    GPUSkinningClip clip;
    clip.name = names[c];
    clip.length = 1.0f + 0.5f * static_cast<float>(c);
    clip.fps = 30;
    clip.wrapMode = c == 1 ? GPUSkinningWrapMode::Loop : GPUSkinningWrapMode::Once;
    // Lengths of 1.0, 1.5, 2.0 and 2.5 seconds give 30, 45, 60 and 75 frames.
    const int frames = static_cast<int>(clip.length * 30);
    clip.frames.resize(static_cast<std::size_t>(frames));
    for (auto& frame : clip.frames) frame.matrices.assign(kBones, Matrix4x4::identity());
    // One event per clip, placed at its middle frame: walk has 45 frames, so its event gets 22 and
    // 1.
    clip.events = {{frames / 2, c}};
    anim->clips.push_back(std::move(clip));
  }
  // These dimensions must agree with the 256 * 64 * 8 bytes of raw data that the crowd benchmark
  // hands to Init.
  anim->textureWidth = 256;
  anim->textureHeight = 64;
  return anim;
}

// 10,000 visible units of 4 animations, each ticked once per frame at 60 fps.
void BM_CrowdFrameUpdate(benchmark::State& state) {
  platform::ProcessState::ResetAllForTests();
  {
    // The inner block ends the player's life before the closing reset of the process state. The
    // raw pointers in units are used only inside it, while the player exists.
    platform::engine::Player engine;
    auto shader = std::make_shared<platform::gpu::Shader>("GPUSkinning", 2000,
                                                          std::vector<platform::gpu::ShaderPass>{});
    auto material = std::make_shared<platform::gpu::Material>(shader);
    auto raw = std::make_shared<platform::gpu::TextAsset>();
    raw->data.assign(256 * 64 * 8, 0);
    std::vector<std::shared_ptr<GPUSkinningAnimation>> anims;
    for (int a = 0; a < 4; ++a) anims.push_back(Animation(a));
    std::vector<GPUSkinningPlayerMono*> units;
    const auto count = static_cast<int>(state.range(0));
    // The same remainder picks both the clip and the animation, so unit 5 plays clip 1 of
    // animation 1. A quarter of the crowd therefore loops, and the rest play clips marked Once.
    for (int i = 0; i < count; ++i) {
      auto& mono = engine.CreateObject("unit").AddComponent<GPUSkinningPlayerMono>();
      mono.defaultPlayingClipIndex = i % 4;
      mono.Init(anims[static_cast<std::size_t>(i % 4)], std::make_shared<platform::gpu::Mesh>(),
                material, raw);
      mono.ShadowViewStateChanged(true);
      units.push_back(&mono);
    }
    // Every listener holds a reference to this counter, so the units may be updated only while it
    // is in scope.
    int events = 0;
    for (auto* unit : units) {
      unit->Player()->AddAnimEventListener([&events](GPUSkinningPlayer*, int) { ++events; });
    }
    for (auto _ : state) {
      // The update is called directly and not through the player's Tick, which keeps the engine's
      // own frame work out of the figure. At 30 fps a clip advances half a frame per step.
      for (auto* unit : units) unit->OnDUpdate2(1.0f / 60);
    }
    benchmark::DoNotOptimize(events);
    state.SetItemsProcessed(state.iterations() * count);
  }
  platform::ProcessState::ResetAllForTests();
}
BENCHMARK(BM_CrowdFrameUpdate)->Arg(10000)->Unit(benchmark::kMillisecond);

std::vector<std::uint8_t> TextureBytes(int width, int height) {
  // Eight bytes per pixel. Both sides are widened before multiplying, so the product is computed
  // in size_t and not in int.
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) *
                                  static_cast<std::size_t>(height) * 8);
  // The cast keeps the low eight bits: byte 37 becomes 259 - 256 = 3. As 7 is odd, all 256 values
  // occur before the pattern repeats.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

void BM_CreateMatrixTexture(benchmark::State& state) {
  GPUSkinningAnimation anim;
  anim.textureWidth = static_cast<int>(state.range(0));
  anim.textureHeight = static_cast<int>(state.range(0));
  platform::gpu::TextAsset raw;
  raw.data = TextureBytes(anim.textureWidth, anim.textureHeight);
  for (auto _ : state) {
    // The texture handle is dropped at the end of each pass, so its release is timed along with
    // its creation.
    auto texture = GPUSkinningUtil::CreateTexture2D(&raw, &anim);
    benchmark::DoNotOptimize(texture.get());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(raw.data.size()));
}
BENCHMARK(BM_CreateMatrixTexture)->Arg(256)->Arg(1024);

// What the texture's creation is measured against: one copy of its bytes into a new buffer.
void BM_MemcpyTextureBytes(benchmark::State& state) {
  const auto side = static_cast<int>(state.range(0));
  const std::vector<std::uint8_t> bytes = TextureBytes(side, side);
  for (auto _ : state) {
    // The buffer is left uninitialised, so no zero fill is added to the copy's time; allocating
    // and freeing it are still counted.
    auto copy = std::make_unique_for_overwrite<std::uint8_t[]>(bytes.size());
    std::memcpy(copy.get(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.get());
    // Makes the compiler treat the copied bytes as observed, otherwise it could drop the memcpy.
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
}
// The sides match those of the texture benchmark, so the figures pair up over 524,288 and
// 8,388,608 bytes.
BENCHMARK(BM_MemcpyTextureBytes)->Arg(256)->Arg(1024);

}  // namespace

BENCHMARK_MAIN();

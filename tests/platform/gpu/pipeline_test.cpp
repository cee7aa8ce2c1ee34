/*
 * Renders small scenes through a pipeline that records its draws, and compares the record with the
 * expected order. ExtraFeature makes an ExtraPass and enqueues it, and the renderer places that
 * pass among its own draws according to its event. Command buffers are borrowed from a pool shared
 * by the process, so the tests also count the loans that were not returned.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/player.h"
#include "platform/gpu/camera.h"
#include "platform/gpu/command_buffer.h"
#include "platform/gpu/mesh_renderer.h"
#include "platform/gpu/recording_render_pipeline.h"
#include "platform/gpu/scriptable_renderer.h"
#include "platform/process/process_state.h"
#include "support/render_scene.h"

namespace {

using namespace platform::gpu;

class PipelineTest : public ::testing::Test {
 protected:
  // Done before and after each test, because one test here ends with a buffer still on loan, and
  // its count must not reach the next.
  void SetUp() override { platform::ProcessState::ResetAllForTests(); }
  void TearDown() override { platform::ProcessState::ResetAllForTests(); }

  // Each tag is a pass that the unit can be drawn with; the trace shows it as "rock/Forward".
  MeshRenderer& Unit(const std::string& name, int queue, std::vector<std::string> tags,
                     int layer = 0) {
    return testing_support::AddRenderUnit(player, name, queue, tags, layer);
  }

  static std::vector<std::string> Trace(const ScriptableRenderContext& context) {
    return testing_support::RenderTrace(context);
  }

  platform::engine::Player player;
};

// Draws the "Extra" passes of every renderer at its event, inside a profiling scope.
class ExtraPass : public ScriptableRenderPass {
 public:
  explicit ExtraPass(RenderPassEvent event) { renderPassEvent = event; }
  void Execute(ScriptableRenderContext& context, RenderingData& data) override {
    CommandBuffer& cmd = CommandBufferPool::Get();
    ProfilingScope scope(cmd, sampler_);
    // Sends the opening marker ahead of the draws. The Clear that follows keeps the second
    // execution from sending it again.
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    // Thrown between Get and Release, so this buffer stays on loan.
    if (fail) throw std::runtime_error("draw failed");
    context.DrawRenderers(
        data.cullResults,
        CreateDrawingSettings({ShaderTagId("Extra")}, data, SortingCriteria::kRenderQueue),
        FilteringSettings{});
    // Closed by hand so that the end marker is in the buffer before it is executed. At the end of
    // the function it would come after Release, when the buffer refuses writes.
    scope.Close();
    context.ExecuteCommandBuffer(cmd);
    CommandBufferPool::Release(cmd);
  }
  void FrameCleanup(CommandBuffer&) override { ++cleanups; }
  bool fail = false;
  int cleanups = 0;

 private:
  ProfilingSampler sampler_{7, "Extra"};
};

class ExtraFeature : public ScriptableRendererFeature {
 public:
  void Create() override {
    pass = std::make_unique<ExtraPass>(RenderPassEvent::kAfterRenderingOpaques);
  }
  void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override {
    // The renderer gets a reference while the feature keeps ownership, so the feature has to
    // outlive the rendering.
    renderer.EnqueuePass(*pass);
  }
  std::unique_ptr<ExtraPass> pass;
};

TEST_F(PipelineTest, CamerasDrawOpaquesThenInjectedPassesThenTransparents) {
  Unit("glass", 3000, {"Forward", "Extra"});
  Unit("rock", 2000, {"Forward", "Extra"});
  Unit("hidden", 2000, {"Forward"}, 5);
  auto& front = player.CreateObject("front").AddComponent<Camera>();
  front.cullingMask = 1;  // layer 0 only
  // Puts this camera after "back", although it was created first.
  front.depth = 1;
  player.CreateObject("back").AddComponent<Camera>();

  auto feature = std::make_shared<ExtraFeature>();
  auto renderer = std::make_shared<ScriptableRenderer>();
  renderer->AddFeature(feature);
  RecordingRenderPipeline pipeline(renderer);
  ScriptableRenderContext context;
  pipeline.Render(player, context);

  // Inside the markers both rock and glass appear, since the default filter lets either queue
  // through, while hidden has no "Extra" tag. The front camera leaves hidden out altogether, as
  // layer 5 is not in its mask.
  EXPECT_EQ(Trace(context),
            (std::vector<std::string>{"back:rock/Forward", "back:hidden/Forward", "+Extra",
                                      "back:rock/Extra", "back:glass/Extra", "-Extra",
                                      "back:glass/Forward", "submit", "front:rock/Forward",
                                      "+Extra", "front:rock/Extra", "front:glass/Extra", "-Extra",
                                      "front:glass/Forward", "submit"}));
  // One cleanup for each of the two cameras.
  EXPECT_EQ(feature->pass->cleanups, 2);
  EXPECT_EQ(CommandBufferPool::OutstandingCount(), 0);
}

TEST_F(PipelineTest, FilteringSettingsSelectRenderers) {
  auto& a = Unit("a", 2000, {"T"}, 0);
  auto& b = Unit("b", 2600, {"T"}, 31);
  auto& c = Unit("c", 1000, {"T"}, 3);
  b.renderingLayerMask = 2;
  c.motionVectors = true;
  // Filled by hand, so the filters can be tested without a camera.
  CullingResults cull{{&a, &b, &c}};
  // The fields are queue range, layer mask, rendering layer mask and a flag that leaves out
  // renderers with motion vectors. The opaque range drops b at 2600, bit 31 keeps only b,
  // rendering mask 1 drops b with its mask of 2, and the flag drops c.
  struct Row {
    FilteringSettings filtering;
    std::vector<std::string> drawn;
  } rows[] = {
      {FilteringSettings{}, {"c", "a", "b"}},
      {{RenderQueueRange::opaque(), -1, 0xFFFFFFFFu, false}, {"c", "a"}},
      {{RenderQueueRange::all(), 1 << 31, 0xFFFFFFFFu, false}, {"b"}},
      {{RenderQueueRange::all(), -1, 1u, false}, {"c", "a"}},
      {{RenderQueueRange::all(), -1, 0xFFFFFFFFu, true}, {"a", "b"}},
  };
  DrawingSettings drawing;
  drawing.passTags = {ShaderTagId("T")};
  drawing.sortingSettings.criteria = SortingCriteria::kRenderQueue;
  for (const Row& row : rows) {
    // A new context for each row, as draws add up within one.
    ScriptableRenderContext context;
    context.DrawRenderers(cull, drawing, row.filtering);
    std::vector<std::string> drawn;
    for (const auto& d : context.draws()) drawn.push_back(d.renderer->gameObject().Name());
    EXPECT_EQ(drawn, row.drawn);
  }
  // Without a criterion the draws keep the order of the cull results, so a comes first although c
  // has the lowest queue.
  drawing.sortingSettings.criteria = SortingCriteria::kNone;
  ScriptableRenderContext unsorted;
  unsorted.DrawRenderers(cull, drawing, FilteringSettings{});
  ASSERT_EQ(unsorted.draws().size(), 3u);
  EXPECT_EQ(unsorted.draws()[0].renderer, &a);
}

TEST_F(PipelineTest, PooledBuffersRefuseWritesAfterReleaseAndAFailingPassReturnsThePool) {
  CommandBuffer& cmd = CommandBufferPool::Get("x");
  CommandBufferPool::Release(cmd);
  // The pool still owns the buffer, so the reference remains valid, but a late write would end up
  // in the next borrower's commands.
  EXPECT_THROW(cmd.BeginSample("late"), std::logic_error);
  // A second release accepted here could lend one buffer to two borrowers.
  EXPECT_THROW(CommandBufferPool::Release(cmd), std::logic_error);
  CommandBuffer stranger;
  EXPECT_THROW(CommandBufferPool::Release(stranger), std::logic_error);
  EXPECT_EQ(&CommandBufferPool::Get(), &cmd) << "the pool lends its buffers again";
  CommandBufferPool::Release(cmd);

  Unit("rock", 2000, {"Extra"});
  player.CreateObject("cam").AddComponent<Camera>();
  auto feature = std::make_shared<ExtraFeature>();
  auto renderer = std::make_shared<ScriptableRenderer>();
  renderer->AddFeature(feature);
  // The pass is null until Create has run, so this has to come after AddFeature.
  feature->pass->fail = true;
  RecordingRenderPipeline pipeline(renderer);
  ScriptableRenderContext context;
  EXPECT_THROW(pipeline.Render(player, context), std::runtime_error);
  // Only the loan cut short by the throw is left; any other buffer taken during the frame has come
  // back.
  EXPECT_EQ(CommandBufferPool::OutstandingCount(), 1) << "the failing pass's own buffer";
}

}  // namespace

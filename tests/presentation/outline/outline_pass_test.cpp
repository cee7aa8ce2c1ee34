/*
 * Renders small scenes through a recording pipeline with the outline feature added, and compares
 * the ordered trace of draws and profiling marks with the order expected. The units differ in
 * queue, tags and layer, so the trace shows both which passes are picked and how they are sorted.
 * The last test calls the pass directly on a context that throws, to check its cleanup.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/player.h"
#include "platform/gpu/camera.h"
#include "platform/gpu/mesh_renderer.h"
#include "platform/gpu/recording_render_pipeline.h"
#include "platform/process/process_state.h"
#include "presentation/outline/outline_render_pass_feature.h"
#include "support/render_scene.h"

namespace {

using namespace platform::gpu;
using presentation::outline::OutlineRenderPassFeature;

class OutlinePassTest : public ::testing::Test {
 protected:
  OutlinePassTest() {
    // Runs after the members are built, so the reset must leave the player, feature and renderer
    // usable.
    platform::ProcessState::ResetAllForTests();
    renderer->AddFeature(feature);
  }
  ~OutlinePassTest() override { platform::ProcessState::ResetAllForTests(); }

  void Unit(const std::string& name, int queue, std::vector<std::string> tags, int layer) {
    // A single bit away from the default mask: the unit is drawn only because the outline pass
    // filters with all mask bits set.
    testing_support::AddRenderUnit(player, name, queue, tags, layer).renderingLayerMask = 1u << 7;
  }

  static std::vector<std::string> Trace(const ScriptableRenderContext& context) {
    // Submits are left out, so expected lists hold nothing but draws and scope marks.
    return testing_support::RenderTrace(context, testing_support::Submits::kLeftOut);
  }

  platform::engine::Player player;
  std::shared_ptr<OutlineRenderPassFeature> feature = std::make_shared<OutlineRenderPassFeature>();
  std::shared_ptr<ScriptableRenderer> renderer = std::make_shared<ScriptableRenderer>();
};

TEST_F(OutlinePassTest, PassIsConfiguredForOutlineTagsAfterTransparents) {
  const auto& pass = *feature->m_ScriptablePass;
  EXPECT_EQ(pass.passName, "Outline");
  EXPECT_EQ(pass.shaderTagId.name(), "Outline");
  // The tags that are drawn are these two. The plain "Outline" tag is kept apart in shaderTagId
  // and selects no draw.
  ASSERT_EQ(pass.shaderTagIds.size(), 2u);
  EXPECT_EQ(pass.shaderTagIds[0].name(), "Outline2");
  EXPECT_EQ(pass.shaderTagIds[1].name(), "Outline3");
  EXPECT_EQ(static_cast<int>(pass.renderPassEvent), 500);
  EXPECT_EQ(static_cast<int>(OutlineRenderPassFeature::OutlineRenderPass::CustomProfileID::Outline),
            0);
}

// Every camera, every frame: opaque, transparent, then the outline passes in queue order inside
// a balanced profiling scope; a pass tagged only "Outline" is never drawn by it.
TEST_F(OutlinePassTest, EveryCameraDrawsOutlinePassesAfterTransparentsInQueueOrder) {
  // Units are added out of queue order, so the sorted trace cannot come from the order of
  // creation. Layer 31 checks that no layer is masked out.
  Unit("hero", 2450, {"Forward", "Outline3"}, 31);
  Unit("glass", 3000, {"Forward", "Outline2"}, 0);
  Unit("crate", 2000, {"Forward", "Outline2", "Outline3"}, 0);
  Unit("plain", 1000, {"Forward", "Outline"}, 0);
  player.CreateObject("main").AddComponent<Camera>();
  // The higher depth makes this camera render after main.
  player.CreateObject("minimap").AddComponent<Camera>().depth = 1;
  RecordingRenderPipeline pipeline(renderer);
  ScriptableRenderContext context;
  pipeline.Render(player, context);
  // The second frame goes into the same context, so a pass that queued itself twice or kept old
  // state would show up in the trace.
  pipeline.Render(player, context);

  std::vector<std::string> expected;
  for (int frame = 0; frame < 2; ++frame) {
    for (std::string cam : {"main", "minimap"}) {
      for (std::string draw : {"plain/Forward", "crate/Forward", "hero/Forward", "glass/Forward"}) {
        expected.push_back(cam + ":" + draw);
      }
      expected.push_back("+Outline");
      // The crate carries both tags and is drawn once for each, before the hero, whose queue 2450
      // comes after 2000.
      for (std::string draw :
           {"crate/Outline2", "crate/Outline3", "hero/Outline3", "glass/Outline2"}) {
        expected.push_back(cam + ":" + draw);
      }
      expected.push_back("-Outline");
    }
  }
  EXPECT_EQ(Trace(context), expected);
  EXPECT_EQ(renderer->activePasses(),
            std::vector<ScriptableRenderPass*>{feature->m_ScriptablePass.get()});
  // Each command buffer taken from the pool for a camera has been given back.
  EXPECT_EQ(CommandBufferPool::OutstandingCount(), 0);

  // Index 2 is the outline draw of the first camera, after its opaque and transparent draws.
  const DrawingSettings& drawing = context.drawingCalls().at(2);
  EXPECT_EQ(drawing.passTags, feature->m_ScriptablePass->shaderTagIds);
  EXPECT_EQ(static_cast<int>(drawing.sortingSettings.criteria), 2);
  const FilteringSettings& filtering = context.filteringCalls().at(2);
  EXPECT_EQ(filtering.renderQueueRange, RenderQueueRange::all());
  // As a bit mask -1 has every bit set, so all 32 layers pass.
  EXPECT_EQ(filtering.layerMask, -1);
  EXPECT_EQ(filtering.renderingLayerMask, 0xFFFFFFFFu);
  EXPECT_FALSE(filtering.excludeMotionVectorObjects);
}

// Fails every draw but inherits the rest, so the marks around the failed draw are still recorded.
class FailingContext : public ScriptableRenderContext {
 public:
  void DrawRenderers(const CullingResults&, const DrawingSettings&,
                     const FilteringSettings&) override {
    throw std::runtime_error("device lost");
  }
};

TEST_F(OutlinePassTest, AFailedDrawStillClosesTheScopeAndReturnsTheBuffer) {
  RenderingData data;
  data.cameraData.name = "main";
  FailingContext context;
  // The error must reach the caller, yet the scope is closed and the buffer returned on the way
  // out.
  EXPECT_THROW(feature->m_ScriptablePass->Execute(context, data), std::runtime_error);
  EXPECT_EQ(Trace(context), (std::vector<std::string>{"+Outline", "-Outline"}));
  EXPECT_EQ(CommandBufferPool::OutstandingCount(), 0);
}

}  // namespace

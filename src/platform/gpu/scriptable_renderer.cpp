/*
 * Runs one camera's frame by collecting passes from the features, sorting them by event and
 * fitting the two built-in draw stages between them. Enqueued passes are held as raw pointers, so
 * whoever enqueues one must keep it alive through the frame and for as long as activePasses() is
 * read. One pooled command buffer serves the Configure and FrameCleanup calls of all passes.
 */
#include "platform/gpu/scriptable_renderer.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace platform::gpu {

namespace {

// The built-in stages, placed between the events that surround them.
void DrawStage(ScriptableRenderContext& context, const RenderingData& data,
               RenderQueueRange range) {
  DrawingSettings drawing = ScriptableRenderPass::CreateDrawingSettings(
      {ScriptableRenderer::ForwardTag()}, data, SortingCriteria::kRenderQueue);
  FilteringSettings filtering;
  filtering.renderQueueRange = range;
  context.DrawRenderers(data.cullResults, drawing, filtering);
}

}  // namespace

DrawingSettings ScriptableRenderPass::CreateDrawingSettings(const std::vector<ShaderTagId>& tags,
                                                            const RenderingData& renderingData,
                                                            SortingCriteria criteria) {
  DrawingSettings settings;
  settings.passTags = tags;
  settings.sortingSettings.criteria = criteria;
  settings.cameraName = renderingData.cameraData.name;
  return settings;
}

ShaderTagId ScriptableRenderer::ForwardTag() {
  static const ShaderTagId tag("Forward");
  return tag;
}

void ScriptableRenderer::AddFeature(std::shared_ptr<ScriptableRendererFeature> feature) {
  if (feature == nullptr) throw std::invalid_argument("AddFeature: no feature");
  // Create runs before the feature is stored, so one whose Create throws is not added.
  feature->Create();
  features_.push_back(std::move(feature));
}

void ScriptableRenderer::EnqueuePass(ScriptableRenderPass& pass) { active_.push_back(&pass); }

void ScriptableRenderer::RenderCamera(ScriptableRenderContext& context,
                                      RenderingData& renderingData) {
  active_.clear();
  for (const auto& feature : features_) feature->AddRenderPasses(*this, renderingData);

  // Sorts a copy, because activePasses() reports active_ in enqueue order.
  std::vector<ScriptableRenderPass*> ordered = active_;
  std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
    return a->renderPassEvent < b->renderPassEvent;
  });

  CommandBuffer& cmd = CommandBufferPool::Get("Renderer");
  struct Stage {
    RenderPassEvent before{};
    RenderQueueRange range;
    bool done = false;
  } stages[] = {{RenderPassEvent::kAfterRenderingOpaques, RenderQueueRange::opaque()},
                {RenderPassEvent::kAfterRenderingTransparents, RenderQueueRange::transparent()}};
  // A stage runs just before the first pass whose event reaches its threshold, and done keeps it
  // from running twice. With passes at 250, 300 and 450, the opaque stage falls between the first
  // two, and the transparent stage waits for the call after the loop.
  auto runStagesBefore = [&](RenderPassEvent event) {
    for (Stage& stage : stages) {
      if (!stage.done && event >= stage.before) {
        DrawStage(context, renderingData, stage.range);
        stage.done = true;
      }
    }
  };
  try {
    for (ScriptableRenderPass* pass : ordered) {
      runStagesBefore(pass->renderPassEvent);
      pass->Configure(cmd);
      pass->Execute(context, renderingData);
    }
    // kAfterRendering lies beyond both thresholds, so any stage still pending runs now, even when
    // no pass was enqueued.
    runStagesBefore(RenderPassEvent::kAfterRendering);
    // Cleanup waits until every pass has executed, so a later pass can still use what an earlier
    // one set up.
    for (ScriptableRenderPass* pass : ordered) pass->FrameCleanup(cmd);
  } catch (...) {
    // Returns the buffer to the pool before passing the exception on; passes not yet cleaned up
    // get no FrameCleanup in this case.
    CommandBufferPool::Release(cmd);
    throw;
  }
  CommandBufferPool::Release(cmd);
}

}  // namespace platform::gpu

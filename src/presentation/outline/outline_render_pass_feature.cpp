/*
 * Draws tagged shader passes for the visible renderers as one extra render pass. Create builds the
 * pass object, AddRenderPasses queues it, and its Execute records the draw between two profiling
 * markers. Execute borrows a pooled command buffer and returns it on both the normal and the
 * failing path. Create must have run before AddRenderPasses, which dereferences the pass.
 */
#include "presentation/outline/outline_render_pass_feature.h"

#include "platform/gpu/command_buffer.h"

namespace presentation::outline {

using platform::gpu::CommandBuffer;
using platform::gpu::CommandBufferPool;
using platform::gpu::ProfilingSampler;
using platform::gpu::ProfilingScope;

OutlineRenderPassFeature::OutlineRenderPass::OutlineRenderPass()
    : passName("Outline"), shaderTagId("Outline") {
  renderPassEvent = platform::gpu::RenderPassEvent::kAfterRenderingTransparents;
  shaderTagIds.emplace_back("Outline2");
  shaderTagIds.emplace_back("Outline3");
}

void OutlineRenderPassFeature::OutlineRenderPass::Execute(
    platform::gpu::ScriptableRenderContext& context, platform::gpu::RenderingData& renderingData) {
  // Made at the first Execute and shared by later calls, so the marker keeps one identity.
  static const ProfilingSampler sampler(static_cast<std::int32_t>(CustomProfileID::Outline),
                                        "Outline");
  CommandBuffer& cmd = CommandBufferPool::Get();
  // The scope closes, and its end marker is executed, before the buffer goes back to the pool:
  // a marker written into a pooled buffer would never run and would leave the begin unbalanced.
  try {
    ProfilingScope scope(cmd, sampler);
    // Sends the begin marker ahead of the draw, which goes straight to the context and not through
    // cmd. Clearing afterwards keeps the marker from being executed again with the end marker.
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
    const auto drawing = CreateDrawingSettings(shaderTagIds, renderingData,
                                               platform::gpu::SortingCriteria::kRenderQueue);
    platform::gpu::FilteringSettings filtering;
    filtering.renderQueueRange = platform::gpu::RenderQueueRange::all();
    // -1 has all bits set, so no layer is filtered out.
    filtering.layerMask = -1;
    filtering.renderingLayerMask = 0xFFFFFFFFu;
    filtering.excludeMotionVectorObjects = false;
    try {
      context.DrawRenderers(renderingData.cullResults, drawing, filtering);
    } catch (...) {
      // A failed draw still needs its end marker executed here, before the outer handler releases
      // the buffer.
      scope.Close();
      context.ExecuteCommandBuffer(cmd);
      cmd.Clear();
      throw;
    }
    scope.Close();
    context.ExecuteCommandBuffer(cmd);
    cmd.Clear();
  } catch (...) {
    CommandBufferPool::Release(cmd);
    throw;
  }
  CommandBufferPool::Release(cmd);
}

void OutlineRenderPassFeature::Create() {
  m_ScriptablePass = std::make_unique<OutlineRenderPass>();
}

void OutlineRenderPassFeature::AddRenderPasses(platform::gpu::ScriptableRenderer& renderer,
                                               platform::gpu::RenderingData&) {
  // The renderer gets a reference while the feature keeps ownership, so calling Create again
  // destroys the pass queued earlier.
  renderer.EnqueuePass(*m_ScriptablePass);
}

}  // namespace presentation::outline

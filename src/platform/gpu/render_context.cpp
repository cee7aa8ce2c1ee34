/*
 * Turns the calls of render passes into one event log, in which commands, draws and submits keep
 * their relative order. Beside it, the settings of each DrawRenderers call go into two parallel
 * lists, where equal indices belong to the same call. Recorded draws hold raw pointers to
 * renderers and materials, which must outlive any reading through them.
 */
#include "platform/gpu/render_context.h"

#include <algorithm>

#include "platform/engine/game_object.h"
#include "platform/gpu/material.h"
#include "platform/gpu/mesh_renderer.h"

namespace platform::gpu {

namespace {

bool Passes(const MeshRenderer& renderer, const Material& material,
            const FilteringSettings& filtering) {
  // Both queue bounds are inclusive: queue 2500 is still opaque and 2501 is the first transparent
  // one.
  const int queue = material.renderQueue();
  if (queue < filtering.renderQueueRange.lowerBound ||
      queue > filtering.renderQueueRange.upperBound) {
    return false;
  }
  if (renderer.layer < 0 || renderer.layer > 31) return false;
  const auto layerBits = static_cast<std::uint32_t>(filtering.layerMask);
  if (((layerBits >> renderer.layer) & 1u) == 0) return false;
  // One shared bit is enough to pass; a renderer whose mask is 0 is rejected even by the all-ones
  // default.
  if ((filtering.renderingLayerMask & renderer.renderingLayerMask) == 0) return false;
  return !(filtering.excludeMotionVectorObjects && renderer.motionVectors);
}

}  // namespace

void ScriptableRenderContext::ExecuteCommandBuffer(const CommandBuffer& cmd) {
  for (const RenderCommand& command : cmd.commands()) {
    events_.push_back({Event::Kind::kCommand, command, {}});
  }
}

void ScriptableRenderContext::DrawRenderers(const CullingResults& cullResults,
                                            const DrawingSettings& drawing,
                                            const FilteringSettings& filtering) {
  // Recorded before any filtering, so a call that ends up drawing nothing still leaves its
  // settings.
  drawingCalls_.push_back(drawing);
  filteringCalls_.push_back(filtering);
  std::vector<DrawCall> draws;
  for (const MeshRenderer* renderer : cullResults.visibleRenderers) {
    // Culling ran before the passes did, so a renderer may have been disabled or destroyed since
    // it was listed.
    if (renderer == nullptr || renderer->Destroyed() || !renderer->enabled()) continue;
    const Material* material = renderer->sharedMaterial.get();
    if (material == nullptr || material->destroyed()) continue;
    if (!Passes(*renderer, *material, filtering)) continue;
    const auto& passes = material->shader()->passes();
    // Tags form the outer loop, so draws follow the order of the requested tags, not that of the
    // shader's passes. Tags {B, A} on a shader with passes A, B record pass 1, then pass 0.
    for (const ShaderTagId& tag : drawing.passTags) {
      for (std::size_t p = 0; p < passes.size(); ++p) {
        if (passes[p].tag == tag) {
          draws.push_back({drawing.cameraName, renderer, material, static_cast<int>(p), tag.name(),
                           material->renderQueue()});
        }
      }
    }
  }
  // The criteria are tested as bits, and only the render-queue bit has an effect here; without it,
  // draws stay in culling order.
  const auto criteria = static_cast<std::int32_t>(drawing.sortingSettings.criteria);
  if ((criteria & static_cast<std::int32_t>(SortingCriteria::kRenderQueue)) != 0) {
    std::stable_sort(draws.begin(), draws.end(), [](const DrawCall& a, const DrawCall& b) {
      return a.renderQueue < b.renderQueue;
    });
  }
  for (DrawCall& draw : draws) events_.push_back({Event::Kind::kDraw, {}, std::move(draw)});
}

void ScriptableRenderContext::Submit() { events_.push_back({Event::Kind::kSubmit, {}, {}}); }

std::vector<DrawCall> ScriptableRenderContext::draws() const {
  std::vector<DrawCall> out;
  for (const Event& event : events_) {
    if (event.kind == Event::Kind::kDraw) out.push_back(event.draw);
  }
  return out;
}

void ScriptableRenderContext::Clear() {
  events_.clear();
  drawingCalls_.clear();
  filteringCalls_.clear();
}

}  // namespace platform::gpu

/*
 * Gathers the scene's cameras and mesh renderers in a single walk, then hands each camera to the
 * shared renderer with its own fresh frame data. The gathered raw pointers stay in use until the
 * last camera is done, so the components must stay alive for the whole call.
 */
#include "platform/gpu/recording_render_pipeline.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "platform/gpu/camera.h"
#include "platform/gpu/mesh_renderer.h"

namespace platform::gpu {

RecordingRenderPipeline::RecordingRenderPipeline(std::shared_ptr<ScriptableRenderer> renderer)
    : renderer_(std::move(renderer)) {
  if (renderer_ == nullptr) throw std::invalid_argument("a pipeline needs a renderer");
}

void RecordingRenderPipeline::Render(engine::Player& player, ScriptableRenderContext& context) {
  std::vector<Camera*> cameras;
  std::vector<MeshRenderer*> renderers;
  for (engine::GameObject* object : player.Objects()) {
    if (!object->IsActive()) continue;
    for (engine::Component* component : object->Components()) {
      if (!component->enabled() || component->Destroyed()) continue;
      if (auto* camera = dynamic_cast<Camera*>(component)) cameras.push_back(camera);
      if (auto* renderer = dynamic_cast<MeshRenderer*>(component)) renderers.push_back(renderer);
    }
  }
  // Lower depths render first, and equal depths keep the order of the walk: depths 1, 0, 0 render
  // as second, third, first.
  std::stable_sort(cameras.begin(), cameras.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  for (Camera* camera : cameras) {
    RenderingData data;
    data.cameraData = {camera, camera->gameObject().Name()};
    const auto mask = static_cast<std::uint32_t>(camera->cullingMask);
    for (MeshRenderer* renderer : renderers) {
      // The range test must come before the shift, because shifting a 32-bit value by a negative
      // amount or by 32 and more is undefined. Layer 3 under mask 8 gives 8 >> 3 = 1, so it is
      // visible.
      if (renderer->layer >= 0 && renderer->layer <= 31 && ((mask >> renderer->layer) & 1u) != 0) {
        data.cullResults.visibleRenderers.push_back(renderer);
      }
    }
    renderer_->RenderCamera(context, data);
    context.Submit();
  }
}

}  // namespace platform::gpu

#pragma once
// RecordingRenderPipeline: the render loop of the headless player. Each Render draws every
// active, enabled camera of the scene with one renderer into a recording context: it culls the
// scene's renderers for the camera (enabled renderers on active objects whose layer the camera
// sees, in object creation order), then the renderer draws the camera, then the context is
// submitted.
//
//   auto renderer = std::make_shared<ScriptableRenderer>();
//   renderer->AddFeature(std::make_shared<MyFeature>());
//   RecordingRenderPipeline pipeline(renderer);
//   ScriptableRenderContext context;
//   pipeline.Render(player, context);

#include <memory>

#include "platform/engine/player.h"
#include "platform/gpu/render_context.h"
#include "platform/gpu/scriptable_renderer.h"

namespace platform::gpu {

class RecordingRenderPipeline {
 public:
  explicit RecordingRenderPipeline(std::shared_ptr<ScriptableRenderer> renderer);

  void Render(engine::Player& player, ScriptableRenderContext& context);
  ScriptableRenderer& renderer() { return *renderer_; }

 private:
  std::shared_ptr<ScriptableRenderer> renderer_;
};

}  // namespace platform::gpu

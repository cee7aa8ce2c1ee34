#pragma once
// The pipeline's extension points. A ScriptableRenderer draws one camera: it asks each of its
// features to enqueue passes, then runs the built-in opaque and transparent stages and the
// enqueued passes in the order of their injection events (passes of equal events keep their
// enqueue order), then lets every pass clean up.
//
//   class MyFeature : public ScriptableRendererFeature {
//     void Create() override { pass_ = std::make_unique<MyPass>(); }
//     void AddRenderPasses(ScriptableRenderer& r, RenderingData&) override { r.EnqueuePass(*pass_);
//     }
//   };

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/command_buffer.h"
#include "platform/gpu/render_context.h"
#include "platform/gpu/shader.h"

namespace platform::gpu {

// Where a pass is injected; the values are the pipeline's pass event numbers.
enum class RenderPassEvent : std::int32_t {
  kBeforeRendering = 0,
  kBeforeRenderingOpaques = 250,
  kAfterRenderingOpaques = 300,
  kBeforeRenderingTransparents = 450,
  kAfterRenderingTransparents = 500,
  kAfterRendering = 1000,
};

class ScriptableRenderPass {
 public:
  virtual ~ScriptableRenderPass() = default;

  RenderPassEvent renderPassEvent = RenderPassEvent::kAfterRenderingOpaques;

  virtual void FrameCleanup(CommandBuffer& cmd) { static_cast<void>(cmd); }
  virtual void Configure(CommandBuffer& cmd) { static_cast<void>(cmd); }
  virtual void Execute(ScriptableRenderContext& context, RenderingData& renderingData) = 0;

  // Drawing settings for the camera being rendered, over the given pass tags.
  static DrawingSettings CreateDrawingSettings(const std::vector<ShaderTagId>& tags,
                                               const RenderingData& renderingData,
                                               SortingCriteria criteria);
};

class ScriptableRenderer;

class ScriptableRendererFeature {
 public:
  virtual ~ScriptableRendererFeature() = default;
  virtual void Create() = 0;
  virtual void AddRenderPasses(ScriptableRenderer& renderer, RenderingData& renderingData) = 0;
};

class ScriptableRenderer {
 public:
  // The tag of the passes the built-in stages draw.
  static ShaderTagId ForwardTag();

  // Takes the feature and calls its Create.
  void AddFeature(std::shared_ptr<ScriptableRendererFeature> feature);
  void EnqueuePass(ScriptableRenderPass& pass);
  // Draws one camera into the context.
  void RenderCamera(ScriptableRenderContext& context, RenderingData& renderingData);

  // The passes enqueued for the camera rendered last, in enqueue order.
  const std::vector<ScriptableRenderPass*>& activePasses() const { return active_; }

 private:
  std::vector<std::shared_ptr<ScriptableRendererFeature>> features_;
  std::vector<ScriptableRenderPass*> active_;
};

}  // namespace platform::gpu

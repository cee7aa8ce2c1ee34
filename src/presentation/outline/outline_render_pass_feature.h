#pragma once
// OutlineRenderPassFeature: adds one pass to every camera the renderer draws, after the
// transparent geometry, that draws the shader passes tagged "Outline2" and "Outline3" of all
// visible renderers in render-queue order, on every layer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gpu/scriptable_renderer.h"

namespace presentation::outline {

class OutlineRenderPassFeature : public platform::gpu::ScriptableRendererFeature {
 public:
  class OutlineRenderPass : public platform::gpu::ScriptableRenderPass {
   public:
    enum class CustomProfileID : std::int32_t { Outline = 0 };

    OutlineRenderPass();

    void FrameCleanup(platform::gpu::CommandBuffer&) override {}
    void Configure(platform::gpu::CommandBuffer&) override {}
    void Execute(platform::gpu::ScriptableRenderContext& context,
                 platform::gpu::RenderingData& renderingData) override;

    std::string passName;
    // Declared with the pass, but not one of the tags it draws.
    platform::gpu::ShaderTagId shaderTagId;
    std::vector<platform::gpu::ShaderTagId> shaderTagIds;
  };

  void Create() override;
  void AddRenderPasses(platform::gpu::ScriptableRenderer& renderer,
                       platform::gpu::RenderingData& renderingData) override;

  std::unique_ptr<OutlineRenderPass> m_ScriptablePass;
};

}  // namespace presentation::outline

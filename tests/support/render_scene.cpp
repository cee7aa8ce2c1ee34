/*
 * Builds renderers whose shader passes mirror a list of tags, and flattens a context's recorded
 * events into strings, in recording order, that a test can compare in one assertion.
 */
#include "support/render_scene.h"

#include <memory>

#include "platform/engine/game_object.h"
#include "platform/gpu/command_buffer.h"
#include "platform/gpu/material.h"
#include "platform/gpu/shader.h"

namespace testing_support {

using namespace platform::gpu;

MeshRenderer& AddRenderUnit(platform::engine::Player& player, const std::string& name, int queue,
                            const std::vector<std::string>& tags, int layer) {
  std::vector<ShaderPass> passes;
  // The tag serves as both the pass name and its id; an empty list gives a shader without passes.
  for (const auto& tag : tags) passes.push_back({tag, ShaderTagId(tag)});
  auto& renderer = player.CreateObject(name).AddComponent<MeshRenderer>();
  // Each call makes its own shader and material, so changing one unit's leaves the others alone.
  renderer.sharedMaterial =
      std::make_shared<Material>(std::make_shared<Shader>(name, queue, passes));
  renderer.layer = layer;
  return renderer;
}

std::vector<std::string> RenderTrace(const ScriptableRenderContext& context, Submits submits) {
  using Kind = ScriptableRenderContext::Event::Kind;
  std::vector<std::string> out;
  for (const auto& e : context.events()) {
    if (e.kind == Kind::kDraw) {
      out.push_back(e.draw.camera + ":" + e.draw.renderer->gameObject().Name() + "/" +
                    e.draw.passTag);
    } else if (e.kind == Kind::kCommand) {
      // Any command other than kBeginSample gets "-".
      out.push_back((e.command.kind == RenderCommand::Kind::kBeginSample ? "+" : "-") +
                    e.command.name);
    } else if (submits == Submits::kShown) {
      out.push_back("submit");
    }
  }
  return out;
}

}  // namespace testing_support

#pragma once
// Scenes and traces for the render tests: a unit is a renderer whose shader has one pass per
// tag, and a trace is what a context recorded, one short text per event.
//
//   AddRenderUnit(player, "rock", 2000, {"Forward", "Extra"});
//   pipeline.Render(player, context);
//   EXPECT_EQ(RenderTrace(context), (std::vector<std::string>{"main:rock/Forward", "submit"}));

#include <string>
#include <vector>

#include "platform/engine/player.h"
#include "platform/gpu/mesh_renderer.h"
#include "platform/gpu/render_context.h"

namespace testing_support {

// A renderer on a new object named name, in a layer, whose material's shader (named after the
// object, in queue) has one pass per tag, each pass named after its tag.
platform::gpu::MeshRenderer& AddRenderUnit(platform::engine::Player& player,
                                           const std::string& name, int queue,
                                           const std::vector<std::string>& tags, int layer = 0);

enum class Submits { kShown, kLeftOut };

// "camera:object/tag" per draw, "+name"/"-name" per profiling marker, and "submit" per submit
// unless they are left out.
std::vector<std::string> RenderTrace(const platform::gpu::ScriptableRenderContext& context,
                                     Submits submits = Submits::kShown);

}  // namespace testing_support

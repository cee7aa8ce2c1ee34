#pragma once
// The sample game: a game code module compiled into the launcher program, standing for the
// gameplay code a real content server publishes. Its root object "KeepNode" says in the
// terminal that the game is running and calls a few SDK facades, as a game's first frame
// would.
//
//   sample_game::Register(std::cout, [] { ...the game runs... });  // before the launch
//   std::string image = sample_game::ModuleImage();   // published as "SData/logo_36_ct.bytes"
//
// The hot-code runtime loads the module only from exactly ModuleImage()'s bytes; loading it
// registers the template KeepNodeTemplate, which the catalogue's "PrefabsN/KeepNode.prefab"
// names. Main thread only.

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.h"

namespace sample_game {

inline constexpr std::string_view kModuleName = "sample-game";
inline constexpr std::string_view kKeepNodeTemplate = "sample-game/KeepNode";

// The module image, and the images of the five metadata files ("WWW1.bytes" ...).
std::string ModuleImage();
std::vector<std::string> MetadataImages();

// Registers the module and the ahead-of-time assemblies its metadata is for with the hot-code
// runtime. out is where the game writes; onRunning runs once the root object has started.
void Register(std::ostream& out, std::function<void()> onRunning);

// The game's component on its root object.
class GameMain : public platform::engine::Component {
 public:
  GameMain(std::ostream& out, std::function<void()> onRunning)
      : out_(out), onRunning_(std::move(onRunning)) {}
  void Start() override;

 private:
  std::ostream& out_;
  std::function<void()> onRunning_;
};

}  // namespace sample_game

/*
 * Supplies the small game that the launcher loads: module image, metadata images and root object.
 * Register announces the assemblies and the module to HotCodeRuntime; the module's entry function
 * adds a template to the current player, and an object made from it carries GameMain, whose Start
 * reports that the game runs. ModuleImage serves both the published file and the registration, so
 * the two agree.
 */
#include "sample_game/sample_game.h"

#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"
#include "platform/hotcode/hot_code_runtime.h"
#include "platform/process/stored_call.h"
#include "sdk/core/velmo_event_report.h"
#include "sdk/core/velmo_tool.h"

namespace sample_game {

namespace {

using platform::hotcode::HotCodeRuntime;

// One list feeds both MetadataImages and Register, so images and registered names match. Its order
// also sets the file numbers in the sample: "sample.base" becomes WWW1.bytes.
const std::vector<std::string>& AotAssemblies() {
  static const std::vector<std::string> names{"sample.base", "sample.collections", "sample.text",
                                              "sample.tasks", "sample.ui"};
  return names;
}

}  // namespace

std::string ModuleImage() {
  return HotCodeRuntime::ModuleImage(kModuleName, "root object: PrefabsN/KeepNode.prefab\n");
}

std::vector<std::string> MetadataImages() {
  std::vector<std::string> images;
  for (const std::string& name : AotAssemblies()) {
    images.push_back(HotCodeRuntime::MetadataImage(name));
  }
  return images;
}

void Register(std::ostream& out, std::function<void()> onRunning) {
  for (const std::string& name : AotAssemblies()) HotCodeRuntime::RegisterAotAssembly(name);
  // The stream is captured by reference down to GameMain, so it must outlive the game; the
  // callback is held by value.
  HotCodeRuntime::RegisterGameModule(
      {std::string(kModuleName), ModuleImage(), [&out, onRunning = std::move(onRunning)] {
         platform::engine::Player::Current().Resources().AddTemplate(
             std::string(kKeepNodeTemplate),
             [&out, onRunning](platform::engine::Player& player) -> platform::engine::GameObject& {
               platform::engine::GameObject& root = player.CreateObject("KeepNode");
               player.DontDestroyOnLoad(root);
               root.AddComponent<GameMain>(out, onRunning);
               return root;
             });
       }});
}

void GameMain::Start() {
  out_ << "The game is running." << std::endl;
  out_ << "  platform " << sdk::core::VelmoTool::platform() << ", device "
       << sdk::core::VelmoTool::deviceModel() << ", language "
       << sdk::core::VelmoTool::deviceLanguage() << std::endl;
  sdk::core::VelmoEventReport::reportLevel(1);
  out_ << "  reported level 1 to event reporting" << std::endl;
  // Called last, so the output and the level report come before the callback.
  platform::CallStored(onRunning_);
}

}  // namespace sample_game

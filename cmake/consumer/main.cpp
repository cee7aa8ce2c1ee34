// A game's first steps with the shell: the engine player, the native side (simulated on a
// desktop), one native call through a facade and its answer.

#include <cstdio>
#include <string>

#include "host/sdk_host.h"
#include "platform/engine/player.h"
#include "sdk/core/velmo_tool.h"

int main() {
  platform::engine::Player player;
  auto native = host::SdkHost::Install();
  native->ScriptKeyed("VelmoTool", "trn_deviceModel", R"({"code":1,"result":"Desktop"})");

  const std::string model = sdk::core::VelmoTool::deviceModel();
  player.Tick(1.0 / 60.0);
  std::printf("device model: %s\n", model.c_str());
  return model == "Desktop" ? 0 : 1;
}

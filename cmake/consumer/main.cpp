// A game's first steps with the shell: the headless player runs a frame, and the core SDK
// facade names the display language it sends to the native SDK.

#include <cstdio>
#include <string>

#include "platform/engine/player.h"
#include "sdk/core/velmo_sdk.h"

int main() {
  platform::engine::Player player;
  player.Tick(1.0 / 60.0);
  const std::string code =
      sdk::core::VelmoSDK::getAppLanguageCodeString(sdk::core::VelmoAppLanguage::TraditionalCH);
  std::printf("frames: %lld, language code: %s\n", static_cast<long long>(player.FrameCount()),
              code.c_str());
  return player.FrameCount() == 1 && code == "zh-TW" ? 0 : 1;
}

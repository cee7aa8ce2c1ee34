#pragma once
// LauncherTest: the bridge fixture plus what the launcher stands on: a fresh simulated device
// in a temporary folder, the device-tools plug-in, and the player's preference store opened on
// the device's data folder. Process-wide launcher state starts from its defaults.

#include <memory>
#include <string>

#include "host/device_tools_plugin.h"
#include "support/bridge_test.h"
#include "support/temp_device.h"

namespace launcher_testing {

class LauncherTest : public testing_support::BridgeTest {
 protected:
  void SetUp() override {
    BridgeTest::SetUp();
    device = std::make_unique<testing_support::TempDevice>();
    tools = host::DeviceToolsPlugin::Install();
    player->Prefs().Open(device->device.PreferencesFile());
  }
  void TearDown() override {
    BridgeTest::TearDown();
    tools.reset();
    device.reset();
  }

  std::unique_ptr<testing_support::TempDevice> device;
  std::shared_ptr<host::DeviceToolsPlugin> tools;
};

}  // namespace launcher_testing

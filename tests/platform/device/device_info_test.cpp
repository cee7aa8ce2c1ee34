/*
 * Checks that a reset of the process state also restores the shared DeviceInfo instance: graphics
 * and screen size are changed, and after the reset both read as defaults again.
 */
#include "platform/device/device_info.h"

#include <gtest/gtest.h>

#include "platform/process/process_state.h"

namespace {

using platform::device::DeviceInfo;

TEST(DeviceInfoTest, ATestResetPutsTheDefaultsBack) {
  platform::ProcessState::ResetAllForTests();
  // Kept as a copy, so the later SetGraphics can't change what the final comparison uses.
  const platform::device::GraphicsDevice defaults = DeviceInfo::Instance().Graphics();
  DeviceInfo::Instance().SetGraphics({"Quillon Q7", "OpenGL ES 3.1 Q7", "Quillon Labs"});
  DeviceInfo::Instance().SetScreenSize(720, 1280);
  EXPECT_EQ(DeviceInfo::Instance().Graphics().vendor, "Quillon Labs");

  platform::ProcessState::ResetAllForTests();
  EXPECT_EQ(DeviceInfo::Instance().Graphics().name, defaults.name);
  EXPECT_EQ(DeviceInfo::Instance().Graphics().vendor, defaults.vendor);
  EXPECT_EQ(DeviceInfo::Instance().ScreenWidth(), 1080);
  EXPECT_EQ(DeviceInfo::Instance().ScreenHeight(), 1920);
}

}  // namespace

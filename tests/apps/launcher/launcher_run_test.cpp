#include "launcher/launcher_run.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/java/java_object.h"
#include "platform/process/process_state.h"
#include "support/temp_device.h"

namespace launcher_app {
namespace {

namespace fs = std::filesystem;

// Each run is one launch of the program: its own player and process-wide state, the device
// folder kept between runs of one test.
class LauncherRunTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    platform::ProcessState::ResetAllForTests();
    platform::java::ClassRegistry::Instance().Clear();
    platform::io::Device::Uninstall();
  }
  int Run(LauncherOptions options, const std::string& input = "") {
    options.device = folder.path();
    std::istringstream in(input);
    out.str("");
    const int code = RunLauncher(options, out, in);
    Clean();
    return code;
  }

  testing_support::TempFolder folder;
  std::ostringstream out;
};

TEST_F(LauncherRunTest, TheBuiltInSampleUpdatesAndRunsTheGame) {
  EXPECT_EQ(Run({}), kGameRunning) << out.str();
  const std::string first = out.str();
  EXPECT_NE(first.find("Resource Update"), std::string::npos) << first;
  EXPECT_NE(first.find("MB/"), std::string::npos) << first;
  EXPECT_NE(first.find("The game is running."), std::string::npos) << first;
  const fs::path bundle = folder.path() / "data" / "bundle";
  EXPECT_TRUE(platform::io::IsFile(bundle / "levels" / "level1-copy.bundle"));
  EXPECT_TRUE(platform::io::IsFile(bundle / "levels" / "level1.bundle"));

  // The store is up to date now: the next launch enters the game without an update.
  EXPECT_EQ(Run({}), kGameRunning) << out.str();
  EXPECT_EQ(out.str().find("Resource Update"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("The game is running."), std::string::npos);
}

TEST_F(LauncherRunTest, DialogsEndTheRunWithTheirCodes) {
  platform::io::CreateFolders(folder.path() / "package");
  LauncherOptions options;
  options.versionUrls = {"http://127.0.0.1:9/version.json"};
  options.package = folder.path() / "package" / "base.apk";
  EXPECT_EQ(Run(options), kSetupError);
  EXPECT_NE(out.str().find("No package at "), std::string::npos) << out.str();

  // Any package does: the start-up version request fails first.
  platform::io::WriteFile(options.package, "PK");
  EXPECT_EQ(Run(options), kQuitAtDialog) << out.str();
  EXPECT_NE(out.str().find("Error code 1020"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("+-- quit"), std::string::npos) << out.str();

  options.dialog = DialogAnswer::kConfirm;
  options.dialogLimit = 2;
  EXPECT_EQ(Run(options), kDialogLimit) << out.str();
  EXPECT_NE(out.str().find("Giving up after 2 dialogs."), std::string::npos) << out.str();

  // Asked on a terminal: an unknown answer asks again, then quit.
  options.interactive = true;
  EXPECT_EQ(Run(options, "x\nq\n"), kQuitAtDialog) << out.str();
  EXPECT_NE(out.str().find("Please answer c (confirm) or q (quit)."), std::string::npos);
}

}  // namespace
}  // namespace launcher_app

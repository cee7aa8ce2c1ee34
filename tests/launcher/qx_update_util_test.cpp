// Update steps 1 to 4: which store is in force, the copy decision, dialog 1006 and the restart.
#include "launcher/qx_update_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "launcher/main_io_utils.h"
#include "launcher/runtime_settings.h"
#include "platform/io/file_ops.h"
#include "platform/ui/ui_elements.h"
#include "update_chain_fixture.h"

namespace launcher {
namespace {

using launcher_testing::ResourceSet;

// Starts the update at step 1 directly, without the entry component, and follows it through the
// log and the version label until the game is entered.
class UpdateStepsTest : public launcher_testing::UpdateChainTest {
 protected:
  void SetUp() override {
    UpdateChainTest::SetUp();
    RuntimeSettings::ApplyUpdate = false;  // step 5 enters the game at once
  }
  // Counts whole-line matches, so a test can tell a step that ran twice from one that ran once.
  std::size_t Logged(const std::string& line) const {
    const std::vector<std::string> infos = Infos();
    return static_cast<std::size_t>(std::count(infos.begin(), infos.end(), line));
  }
  std::string Label() const {
    return player->Find("Main/MainCanvas/Version")->GetComponent<platform::ui::Text>()->text;
  }
};

TEST_F(UpdateStepsTest, BigVersionsDecideWhetherThePackageIsCopied) {
  // The first two version numbers decide. 1.2.0 against a local 1.2.7 keeps the local store; 1.3.0
  // against 1.2.7 copies, and so does 1.2.0 against a newer local 1.3.0. A missing or unreadable
  // local file also copies. The label can differ from the version in force: "S 1.2.7" while 1.3.0
  // is in force.
  struct Case {
    const char* packaged;
    std::optional<std::string> local;  // the local Version file
    bool copies;
    const char* inForce;
    const char* label;
  } cases[] = {
      {"1.2.0", std::nullopt, true, "1.2.0", "S 1.2.0"},
      {"1.2.0", R"({"v":"1.2.7"})", false, "1.2.7", "M 1.2.7"},
      {"1.3.0", R"({"v":"1.2.7"})", true, "1.3.0", "S 1.2.7"},
      {"1.2.0", R"({"v":"1.3.0"})", true, "1.2.0", "S 1.3.0"},
      {"1.2.0", "not a record", true, "1.2.0", "S -1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.packaged) + " / " + c.local.value_or("none"));
    Kill();
    RuntimeSettings::ApplyUpdate = false;
    // Removes the store of the previous row, whose Version file would otherwise count as this
    // row's local one.
    platform::io::DeleteFolder(device->device.DataFolder() / "bundle");
    WritePackage(ResourceSet{c.packaged, {{"a.txt", "alpha"}}});
    BuildScene(false);
    // Must be written before step 1 starts, as the copy decision depends on it.
    if (c.local) platform::io::WriteFile(MainIoUtils::VersionBundlePath(), *c.local);
    update->Update_Step1();
    ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
    EXPECT_EQ(Logged("Update  StartCopyRes_Step4_1"), c.copies ? 1u : 0u);
    EXPECT_EQ(RuntimeSettings::CurResVersion->MainVersionData.v, c.inForce);
    EXPECT_EQ(RuntimeSettings::NativeResVersion->MainVersionData.v, c.packaged);
    EXPECT_EQ(Label(), c.label);
  }
}

TEST_F(UpdateStepsTest, AnUnreadablePackagedVersionOpensDialog1006UntilItCanBeRead) {
  // This package has a resource but no version record, which is what makes the read fail.
  testing_support::ZipBuilder()
      .AddStored("assets/bundle/a.txt", "alpha")
      .Write(device->device.PackagePath());
  BuildScene(false);
  update->Update_Step1();
  ASSERT_TRUE(RunUntil([&] { return DialogOpen(1006); }));
  EXPECT_EQ(Errors().back(), "LoadStreamVersionFailed  ");
  WritePackage(ResourceSet{"1.0.0", {{"a.txt", "alpha"}}});
  Confirm();
  ASSERT_TRUE(RunUntil([&] { return Entries() > 0; }));
  // Confirming goes back to step 1 and reads the package again, so the line appears twice: once
  // for the failed try and once for the good one.
  EXPECT_EQ(Logged("Update  Update_Step1"), 2u);
}

TEST_F(UpdateStepsTest, TheRestartWipesTheStoreAndCopiesAgain) {
  const ResourceSet packaged{"1.0.0", {{"a.txt", "alpha"}}};
  WritePackage(packaged);
  BuildScene(false);
  update->Update_Step1();
  ASSERT_TRUE(RunUntil([&] { return Entries() == 1; }));
  platform::io::WriteFile(MainIoUtils::BundlePath() + "stray", "left over");
  update->DelAllResAndUpRes();
  ASSERT_TRUE(RunUntil([&] { return Entries() == 2; }));
  // One copy belongs to the first entry and one to the restart. Had the store survived, its
  // version would match the package and no second copy would be made.
  EXPECT_EQ(Logged("Update  StartCopyRes_Step4_1"), 2u);
  ExpectBundleHolds(packaged);
}

}  // namespace
}  // namespace launcher

/*
 * Checks the player's name-keyed resources and its application settings. Texts can come from a
 * value, a file or a whole folder and are looked up by one name; templates are functions that
 * build objects in the player when instantiated. The last test covers run settings, quit requests
 * and culture.
 */
#include "platform/engine/builtin_resources.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "platform/engine/application.h"
#include "platform/io/file_ops.h"
#include "support/temp_device.h"

namespace platform::engine {
namespace {

using testing_support::EngineTest;

TEST_F(EngineTest, TextAssetsByNameFromValuesFilesAndFolders) {
  ::testing_support::TempFolder temp;
  const auto folder = temp.path() / "resources";
  io::CreateFolders(folder / "PrefabsN");
  io::WriteFile(folder / "Country.json", R"([{"c":"FR"}])");
  io::WriteFile(folder / "Size.txt", " 50 ");
  io::WriteFile(folder / "PrefabsN" / "Note.txt", "deep");
  BuiltinResources& res = player.Resources();
  // The count covers files only, nested ones included: the PrefabsN folder itself adds nothing to
  // the 3.
  EXPECT_EQ(res.AddTextFolder(folder), 3u);
  res.AddText("UrlPath", "{}");
  // Adding a missing file is accepted; only the load reports it, as no value. A missing folder, in
  // contrast, throws when it is added.
  res.AddTextFile("Gone", temp.path() / "never-written");

  EXPECT_EQ(res.LoadText("Country"), R"([{"c":"FR"}])");
  EXPECT_EQ(res.LoadText("Size"), " 50 ");
  EXPECT_EQ(res.LoadText("PrefabsN/Note"), "deep");
  EXPECT_EQ(res.LoadText("UrlPath"), "{}");
  EXPECT_EQ(res.LoadText("Gone"), std::nullopt);
  // Names drop the extension, so the file name in full finds nothing.
  EXPECT_EQ(res.LoadText("Country.json"), std::nullopt);
  // Files are read at each load.
  io::WriteFile(folder / "Size.txt", "70");
  EXPECT_EQ(res.LoadText("Size"), "70");
  io::DeleteFile(folder / "Size.txt");
  EXPECT_EQ(res.LoadText("Size"), std::nullopt);
  res.Remove("UrlPath");
  EXPECT_EQ(res.LoadText("UrlPath"), std::nullopt);
  EXPECT_THROW(res.AddTextFolder(temp.path() / "none"), std::filesystem::filesystem_error);
}

TEST_F(EngineTest, TemplatesBuildAFreshTreeUnderTheParent) {
  BuiltinResources& res = player.Resources();
  int built = 0;
  // The function returns its root unparented; Instantiate attaches it to the requested parent
  // afterwards, or leaves it a root when none is given.
  res.AddTemplate("PrefabsN/ConfirmCommonUI", [&](Player& p) -> GameObject& {
    ++built;
    GameObject& root = p.CreateObject("ConfirmCommonUI");
    GameObject& bg = p.CreateObject("bg");
    bg.SetParent(&root);
    p.CreateObject("confirmtxt").SetParent(&bg);
    return root;
  });
  GameObject& canvas = player.CreateObject("MainCanvas");
  EXPECT_TRUE(res.HasTemplate("PrefabsN/ConfirmCommonUI"));
  GameObject* first = res.Instantiate("PrefabsN/ConfirmCommonUI", &canvas);
  GameObject* second = res.Instantiate("PrefabsN/ConfirmCommonUI", &canvas);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(first->Parent(), &canvas);
  EXPECT_NE(first->FindChild("bg/confirmtxt"), nullptr);
  // With two trees of equal path, the lookup gives the one built first.
  EXPECT_EQ(player.Find("MainCanvas/ConfirmCommonUI/bg/confirmtxt"),
            first->FindChild("bg/confirmtxt"));
  GameObject* root = res.Instantiate("PrefabsN/ConfirmCommonUI");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->Parent(), nullptr);
  EXPECT_EQ(res.Instantiate("PrefabsN/Missing", &canvas), nullptr);
  EXPECT_FALSE(res.HasTemplate("PrefabsN/Missing"));
}

TEST_F(EngineTest, ApplicationFacts) {
  Application& app = player.App();
  EXPECT_TRUE(app.RunInBackground());
  EXPECT_EQ(app.SleepTimeout(), Application::kSystemSetting);
  app.SetRunInBackground(false);
  app.SetSleepTimeout(Application::kNeverSleep);
  EXPECT_FALSE(app.RunInBackground());
  EXPECT_EQ(app.SleepTimeout(), -1);

  EXPECT_FALSE(app.QuitRequested());
  app.Quit(3);
  // The second request is counted, but the exit code of the first one stays.
  app.Quit(0);
  EXPECT_TRUE(app.QuitRequested());
  EXPECT_EQ(app.QuitRequests(), 2);
  EXPECT_EQ(app.ExitCode(), 3);

  app.SetCulture("en-US");
  EXPECT_EQ(app.Culture(), "en-US");
  EXPECT_EQ(std::to_string(3.25), "3.250000");
  // A refused culture must leave the earlier one in place.
  EXPECT_THROW(app.SetCulture("de-DE"), std::invalid_argument);
  EXPECT_EQ(app.Culture(), "en-US");
}

}  // namespace
}  // namespace platform::engine

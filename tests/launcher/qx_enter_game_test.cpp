/*
 * Runs QXEnterGame::StartGame against a simulated package and bundle folder and checks what it
 * logs, loads and shows. The fixture builds the loading screen and registers five metadata
 * assemblies and one game module; a test then writes its files, starts the game and ticks the
 * player until the root object exists or a dialog is open. Metadata comes from the package, while
 * catalogue and module come from the bundle folder, so the two sources can be broken separately.
 * The runtime, the catalogue and the settings are static state shared by the whole process, so a
 * test that changes a setting relies on TearDown to put it back.
 */
#include "launcher/qx_enter_game.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "launcher/launcher_resources.h"
#include "launcher/loading_screen.h"
#include "launcher/main_io_utils.h"
#include "launcher/qx_update_confirm.h"
#include "launcher/qx_update_util.h"
#include "launcher/runtime_settings.h"
#include "launcher_test.h"
#include "platform/catalog/asset_catalog.h"
#include "platform/hotcode/hot_code_runtime.h"
#include "platform/io/file_ops.h"
#include "platform/ui/ui_elements.h"
#include "support/zip_builder.h"

namespace launcher {
namespace {

namespace fs = std::filesystem;
namespace io = platform::io;
using launcher_testing::LauncherTest;
using platform::catalog::AssetCatalog;
using platform::engine::GameObject;
using platform::hotcode::HotCodeRuntime;

// Two addresses are enough to enter the game: the module's bytes, at the path WriteBundle writes
// below the bundle folder, and the root prefab, whose template name must match the one the game
// module registers in SetUp.
constexpr const char* kCatalogue = R"({"catalog":1,"assets":{
    "SData/logo_36_ct.bytes":{"file":"SData/logo_36_ct.bytes"},
    "PrefabsN/KeepNode.prefab":{"template":"test-game/KeepNode"}}})";

class QXEnterGameTest : public LauncherTest {
 protected:
  // The base set-up comes first because the player and its resources are used right after it. The
  // update component sits on the loading screen's root, so destroying that root takes mono with
  // it.
  void SetUp() override {
    LauncherTest::SetUp();
    AddLauncherTexts(player->Resources());
    root = &launcher_app::BuildLoadingScreen(*player);
    mono = &root->AddComponent<QXUpdateUtil>();
    for (int i = 1; i <= 5; ++i) HotCodeRuntime::RegisterAotAssembly("aot" + std::to_string(i));
    // The template is added by the module's callback and not directly here, so KeepNode cannot be
    // created from the catalogue until the module has been loaded. A test that skips the module
    // load has to add the template itself.
    HotCodeRuntime::RegisterGameModule({"test-game", ModuleImage(), [this] {
                                          player->Resources().AddTemplate(
                                              "test-game/KeepNode",
                                              [](platform::engine::Player& p) -> GameObject& {
                                                return p.CreateObject("KeepNode");
                                              });
                                        }});
    bundle = MainIoUtils::BundlePath();
  }
  void TearDown() override {
    // The setting is static and outlives the fixture; without this reset, a test that turns hot
    // code off would change the ones run after it.
    RuntimeSettings::HotCodeEnable = true;
    LauncherTest::TearDown();
  }

  // Built from the same name and code as the module registered in SetUp, so a bundle holding this
  // image is accepted. An image made from other code, such as "patched", is refused as different.
  static std::string ModuleImage() { return HotCodeRuntime::ModuleImage("test-game", "code"); }
  static std::string Metadata(int i) {
    return HotCodeRuntime::MetadataImage("aot" + std::to_string(i));
  }

  // The package holds the metadata files given (name -> content).
  void WritePackage(const std::vector<std::pair<std::string, std::string>>& files) {
    testing_support::ZipBuilder zip;
    // Callers pass bare file names; the prefix puts them where the package keeps its bundle, so
    // "WWW1.bytes" becomes the entry "assets/bundle/WWW1.bytes".
    for (const auto& [name, content] : files) zip.AddDeflated("assets/bundle/" + name, content);
    zip.Write(device->device.PackagePath());
  }
  // File i carries the metadata of assembly i, so WWW3.bytes loads as "aot3". The checks on
  // MetadataLoaded() rely on this pairing.
  void WriteAllMetadata() {
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 1; i <= 5; ++i)
      files.emplace_back("WWW" + std::to_string(i) + ".bytes", Metadata(i));
    WritePackage(files);
  }
  void WriteBundle(const std::string& catalogue, const std::string& module) {
    // The folder has to exist before the two writes below it.
    io::CreateFolders(bundle / "SData");
    io::WriteFile(bundle / "catalog.json", catalogue);
    io::WriteFile(bundle / "SData" / "logo_36_ct.bytes", module);
  }

  // Starts the game over a package whose metadata file WWW<failing>.bytes cannot be loaded:
  // those before it are loaded, no later one is tried, dialog 1008 names it, nothing is entered.
  void ExpectTheLoopStopsWithDialog1008At(int failing) {
    // Catalogue and module are good here, so the dialog can come from nothing but the metadata
    // file.
    WriteBundle(kCatalogue, ModuleImage());
    QXEnterGame::StartGame(*mono);
    ASSERT_TRUE(RunUntil([&] { return !Dialog().empty(); }));
    // Twenty more frames give a loop that wrongly went on the time to log a later file or enter
    // the game before the checks below.
    for (int i = 0; i < 20; ++i) player->Tick(0.02);
    EXPECT_NE(Dialog().find("1008"), std::string::npos) << Dialog();
    const std::string path =
        MainIoUtils::StreamAssetsPath() + "WWW" + std::to_string(failing) + ".bytes";
    EXPECT_EQ(Errors().back(), "Assets LoadError  " + path);
    std::vector<std::string> loaded;
    // Builds the expected list of what came before the failure: for failing = 3 it is aot1 and
    // aot2.
    for (int i = 1; i < failing; ++i) loaded.push_back("aot" + std::to_string(i));
    EXPECT_EQ(HotCodeRuntime::MetadataLoaded(), loaded);
    // The name of the file after the failing one must not occur in any info line: for failing = 2
    // the search is for "WWW3".
    const std::string next = "WWW" + std::to_string(failing + 1);
    const std::vector<std::string> lines = Infos();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [&](const std::string& l) { return l.find(next) != std::string::npos; }),
        0);
    // The catalogue step follows the metadata loop, so a stopped loop must leave the catalogue
    // uninitialised.
    EXPECT_FALSE(AssetCatalog::Initialized());
    EXPECT_FALSE(Entered());
  }

  // Ticks until done() or a bound of wall time (the package is read on the web worker).
  bool RunUntil(const std::function<bool()>& done) {
    // The limit is real time, not game time, because the worker thread does not advance with Tick.
    // The condition is tested before the first tick, so one that already holds costs no frame. On
    // timeout the result is false, which fails the caller's ASSERT_TRUE instead of hanging the
    // run; the short sleep lets the worker get on.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      player->Tick(0.02);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // KeepNode is the object made from the root prefab, the last thing the routine creates, so its
  // presence stands for a finished start.
  bool Entered() { return player->Find("KeepNode") != nullptr; }
  // The message of the open dialog; "" when none is open.
  std::string Dialog() {
    for (GameObject* obj : player->Objects()) {
      // A destroyed dialog can still be in the object list, so it is skipped; otherwise a closed
      // dialog's message would be reported as open.
      if (!obj->Destroyed() && obj->GetComponent<QXUpdateConfirm>() != nullptr) {
        return obj->FindChild("bg/confirmtxt")->GetComponent<platform::ui::Text>()->text;
      }
    }
    return "";
  }
  // Drops whatever was logged before the first line equal to the given one. If that line is
  // missing, the result is empty, so a comparison with the expected list fails plainly.
  std::vector<std::string> InfosFrom(const std::string& first) {
    std::vector<std::string> lines = Infos();
    const auto start = std::find(lines.begin(), lines.end(), first);
    return {start, lines.end()};
  }

  GameObject* root = nullptr;
  QXUpdateUtil* mono = nullptr;
  fs::path bundle;
};

TEST_F(QXEnterGameTest, LoadsMetadataCatalogueModuleAndRootObjectInOrder) {
  WriteAllMetadata();
  WriteBundle(kCatalogue, ModuleImage());
  QXEnterGame::StartGame(*mono);
  // The funnel event goes out before the routine's first line.
  ASSERT_FALSE(Keyed().empty());
  EXPECT_NE(Keyed().back().text.find("1010210"), std::string::npos) << Keyed().back().text;
  EXPECT_EQ(
      player->Find("Main/MainCanvas/ProgressNode/tips")->GetComponent<platform::ui::Text>()->text,
      "Loading Local Assets(does not consume any data)");
  ASSERT_TRUE(RunUntil([&] { return Entered(); }));

  const std::string catalogue = MainIoUtils::BundlePath() + "/catalog.json";
  std::vector<std::string> lines = InfosFrom("EnterGame ");
  // Only the routine's own lines: the byte fetches log nothing of their own here.
  std::erase_if(lines, [](const std::string& l) { return l.starts_with(" MainUpdate  LoadWeb"); });
  // The order is the point of this list. The catalogue pair is expected twice: once before the
  // module is looked up by its address, and again after the module has been loaded, ahead of the
  // root object.
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "EnterGame ",
                       "MainApp   LoadAOT5 5",
                       "LoadMetadataForAOTAssembly:WWW1.bytes. mode:SuperSet ret:OK",
                       "LoadMetadataForAOTAssembly:WWW2.bytes. mode:SuperSet ret:OK",
                       "LoadMetadataForAOTAssembly:WWW3.bytes. mode:SuperSet ret:OK",
                       "LoadMetadataForAOTAssembly:WWW4.bytes. mode:SuperSet ret:OK",
                       "LoadMetadataForAOTAssembly:WWW5.bytes. mode:SuperSet ret:OK",
                       "ReloadCatalogue  catalog path " + catalogue,
                       "ReloadCatalogue  load downloaded catalog " + catalogue,
                       " MainUpdate Main LoadGameDLL LoadGameDLL  ",
                       "SData/logo_36_ct.bytes",
                       " MainUpdate Main Load sdcard bundlePath ",
                       " MainUpdate Main Load Game Ended",
                       "ReloadCatalogue  catalog path " + catalogue,
                       "ReloadCatalogue  load downloaded catalog " + catalogue,
                   }));
  EXPECT_EQ(HotCodeRuntime::MetadataLoaded(),
            (std::vector<std::string>{"aot1", "aot2", "aot3", "aot4", "aot5"}));
  EXPECT_TRUE(HotCodeRuntime::IsLoaded("test-game"));
  // The catalogue was loaded twice but is listed once, so the second load must replace the first
  // and not add to it.
  EXPECT_EQ(AssetCatalog::Locations(), std::vector<fs::path>{catalogue});
  EXPECT_EQ(AssetCatalog::TrackedInstances(), std::vector<std::string>{"KeepNode"});
  EXPECT_EQ(Dialog(), "");
  // The message is evaluated only when the check fails, so Errors()[0] is not read while the list
  // is empty.
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
}

TEST_F(QXEnterGameTest, AMissingMetadataFileStopsTheLoopWithDialog1008) {
  // WWW4 and WWW5 are present and valid, so if neither is loaded it is because the loop stopped at
  // WWW3, not because there was nothing left to load.
  WritePackage({{"WWW1.bytes", Metadata(1)},
                {"WWW2.bytes", Metadata(2)},
                {"WWW4.bytes", Metadata(4)},
                {"WWW5.bytes", Metadata(5)}});
  ExpectTheLoopStopsWithDialog1008At(3);
}

// A real metadata file is a few MiB: a larger entry is refused before it is read.
TEST_F(QXEnterGameTest, AMetadataFileOverItsCapIsNotReadAndOpensDialog1008) {
  // One byte over the cap is the smallest size that must be refused. The zeros deflate to very
  // little, so the package stays small although the entry's unpacked size is over the limit.
  WritePackage({{"WWW1.bytes", Metadata(1)},
                {"WWW2.bytes", std::string(QXEnterGame::MaxMetadataBytes + 1, '\0')},
                {"WWW3.bytes", Metadata(3)},
                {"WWW4.bytes", Metadata(4)},
                {"WWW5.bytes", Metadata(5)}});
  ExpectTheLoopStopsWithDialog1008At(2);
}

TEST_F(QXEnterGameTest, AMetadataResultOtherThanOkIsOnlyLogged) {
  // WWW2 repeats aot1's metadata and WWW3 is no image at all. Both files can be read, so unlike a
  // missing file they do not stop the loop: their results are logged and WWW4 and WWW5 still load,
  // leaving aot1, aot4 and aot5.
  WritePackage({{"WWW1.bytes", Metadata(1)},
                {"WWW2.bytes", Metadata(1)},
                {"WWW3.bytes", "garbage"},
                {"WWW4.bytes", Metadata(4)},
                {"WWW5.bytes", Metadata(5)}});
  WriteBundle(kCatalogue, ModuleImage());
  QXEnterGame::StartGame(*mono);
  ASSERT_TRUE(RunUntil([&] { return Entered(); }));
  const std::vector<std::string> lines = Infos();
  for (const char* line : {"LoadMetadataForAOTAssembly:WWW2.bytes. mode:SuperSet "
                           "ret:HOMOLOGOUS_ASSEMBLY_HAS_LOADED",
                           "LoadMetadataForAOTAssembly:WWW3.bytes. mode:SuperSet ret:BAD_IMAGE"}) {
    EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
  }
  EXPECT_EQ(HotCodeRuntime::MetadataLoaded(), (std::vector<std::string>{"aot1", "aot4", "aot5"}));
}

TEST_F(QXEnterGameTest, HotCodeOffSkipsMetadataAndModule) {
  RuntimeSettings::HotCodeEnable = false;
  // The game's templates are reachable without a module load here.
  player->Resources().AddTemplate(
      "test-game/KeepNode",
      [](platform::engine::Player& p) -> GameObject& { return p.CreateObject("KeepNode"); });
  // The first pass has just the initial catalogue, the second also a downloaded one. The
  // downloaded module is deliberately not an image: entering the game all the same shows that it
  // was not loaded.
  for (const bool downloaded : {false, true}) {
    SCOPED_TRACE(downloaded);
    const fs::path initial = device->device.DataFolder() / "initial.json";
    io::WriteFile(initial, kCatalogue);
    AssetCatalog::SetInitialCatalogue(initial);
    if (downloaded) WriteBundle(kCatalogue, "not a module");
    log->Clear();
    QXEnterGame::StartGame(*mono);
    // One 0.1 s wait, then the catalogue and the root object in the same frame.
    player->Tick(0.09);
    EXPECT_FALSE(Entered());
    player->Tick(0.02);
    ASSERT_TRUE(Entered());
    const std::vector<std::string> lines = Infos();
    // The line is written even with hot code off, so it marks the step being reached and not a
    // module being loaded. The log is cleared in each pass, which keeps the count at 1.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), " MainUpdate Main LoadGameDLL LoadGameDLL  "),
              1);
    // With a downloaded catalogue both reloads find it, hence 2; with none there is nothing to
    // load, hence 0, and the initial catalogue stays the one location.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) {
                              return l.starts_with("ReloadCatalogue  load downloaded catalog ");
                            }),
              downloaded ? 2 : 0);
    EXPECT_EQ(AssetCatalog::Locations(),
              std::vector<fs::path>{
                  downloaded ? fs::path(MainIoUtils::BundlePath() + "/catalog.json") : initial});
    EXPECT_TRUE(HotCodeRuntime::MetadataLoaded().empty());
    EXPECT_FALSE(HotCodeRuntime::IsLoaded("test-game"));
    // Left in place, this object would make Entered() true at the start of the second pass. The
    // tick lets the destruction take effect.
    player->Destroy(*player->Find("KeepNode"));
    player->Tick(0.02);
  }
}

TEST_F(QXEnterGameTest, CatalogueModuleOrRootFailuresOpenDialog1007WithTheStoreRestart) {
  // Each row breaks one thing and leaves the rest good: a catalogue that is not complete JSON, a
  // module with other code, and catalogues lacking the module's or the root's entry. The expected
  // reason shows which step refused it.
  struct Case {
    const char* name;
    std::string catalogue;
    std::string module;
    const char* error;  // start of the reason after "EnterGame failed: "
  } cases[] = {
      {"unreadable catalogue", "{", ModuleImage(), "catalogue "},
      {"foreign module", kCatalogue, HotCodeRuntime::ModuleImage("test-game", "patched"),
       "the image of game module \"test-game\" differs"},
      {"no module entry", R"({"catalog":1,"assets":{
          "PrefabsN/KeepNode.prefab":{"template":"test-game/KeepNode"}}})",
       ModuleImage(), "no asset at address \"SData/logo_36_ct.bytes\""},
      {"no root entry", R"({"catalog":1,"assets":{
          "SData/logo_36_ct.bytes":{"file":"SData/logo_36_ct.bytes"}}})",
       ModuleImage(), "no asset at address \"PrefabsN/KeepNode.prefab\""},
  };
  // The metadata is good for every row, so the routine gets past the loop and fails at the
  // catalogue, the module or the root object.
  WriteAllMetadata();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBundle(c.catalogue, c.module);
    // A file the game start has no use for; its disappearance after the confirmation shows that
    // the whole store was wiped.
    io::WriteFile(bundle / "marker", "x");
    log->Clear();
    QXEnterGame::StartGame(*mono);
    ASSERT_TRUE(RunUntil([&] { return !Dialog().empty(); }));
    EXPECT_NE(Dialog().find("1007"), std::string::npos) << Dialog();
    const std::vector<std::string> errors = Errors();
    // Exactly two errors are expected, in this order: the specific reason, then the general
    // failure line. The log was cleared before the start, so earlier rows do not count.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(errors[0].starts_with(std::string("EnterGame failed: ") + c.error)) << errors[0];
    EXPECT_EQ(errors[1], "EnterGameFailed  ");
    EXPECT_FALSE(Entered());
    // Confirm wipes the store and starts the update over.
    for (GameObject* obj : player->Objects()) {
      if (auto* dialog = obj->GetComponent<QXUpdateConfirm>(); dialog && !obj->Destroyed()) {
        player->Tick(0.02);  // the dialog's buttons are wired at its start
        dialog->OnConfirm();
      }
    }
    EXPECT_FALSE(io::Exists(bundle / "marker"));
    // The restarted update is not this test's: its loading screen goes, and with it the
    // requests it started (they deliver nothing), so no later case sees its dialogs.
    player->Destroy(*root);
    player->Tick(0.02);
    // mono went with the old root, so both pointers must be renewed before the next row calls
    // StartGame.
    root = &launcher_app::BuildLoadingScreen(*player);
    mono = &root->AddComponent<QXUpdateUtil>();
  }
}

}  // namespace
}  // namespace launcher

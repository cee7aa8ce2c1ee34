/*
 * Checks how a JSON catalogue maps addresses to files or object templates, and which catalogues
 * are refused. AssetCatalog is static, so the fixture resets the process state around each test
 * and a test calls Initialize before loading a catalogue. Loaded catalogues are kept in order and
 * searched from the first, and both asset calls go through that search. Faults arrive as
 * CatalogError, and their texts are part of what is checked.
 */
#include "platform/catalog/asset_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"
#include "platform/io/file_ops.h"
#include "platform/process/process_state.h"
#include "support/temp_device.h"

namespace platform::catalog {
namespace {

namespace fs = std::filesystem;
namespace io = platform::io;

class AssetCatalogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Catalogues are process-wide, so whatever an earlier test loaded must go before this one
    // starts.
    ProcessState::ResetAllForTests();
    player = std::make_unique<engine::Player>();
    player->Resources().AddTemplate("game/Root", [](engine::Player& p) -> engine::GameObject& {
      return p.CreateObject("Root");
    });
    io::CreateFolders(folder.path() / "bundle" / "SData");
    io::WriteFile(folder.path() / "bundle" / "SData" / "code.bytes", "CODE");
  }
  void TearDown() override {
    // The player is destroyed before the process state is reset, the reverse of the set-up order.
    player.reset();
    ProcessState::ResetAllForTests();
  }
  // Writes into the bundle folder, where code.bytes lies too; file entries in a catalogue are
  // relative to that folder. An existing file of the same name is replaced.
  fs::path Write(const std::string& name, const std::string& text) {
    const fs::path path = folder.path() / "bundle" / name;
    io::WriteFile(path, text);
    return path;
  }
  static std::string Text(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
  }

  testing_support::TempFolder folder;
  std::unique_ptr<engine::Player> player;
};

// The address logo.bytes points to code.bytes, so a load that used the address as a path would
// find no file.
constexpr const char* kCatalogue = R"({"catalog":1,"assets":{
    "SData/logo.bytes":{"file":"SData/code.bytes"},
    "PrefabsN/Root.prefab":{"template":"game/Root"}}})";

TEST_F(AssetCatalogTest, ServesFilesAndTemplatesFromTheLoadedCatalogue) {
  // Nothing is initialised yet, and the call reports this as a CatalogError like other faults.
  EXPECT_THROW(AssetCatalog::LoadTextAsset("SData/logo.bytes"), CatalogError);
  AssetCatalog::Initialize();
  EXPECT_TRUE(AssetCatalog::Locations().empty());
  // A doubled separator, as the bundle path gives it, reaches the same file.
  const fs::path path = Write("catalog.json", kCatalogue);
  AssetCatalog::LoadContentCatalog(folder.path().string() + "/bundle//catalog.json");
  EXPECT_EQ(Text(AssetCatalog::LoadTextAsset("SData/logo.bytes")), "CODE");
  engine::GameObject& root = AssetCatalog::Instantiate("PrefabsN/Root.prefab");
  EXPECT_EQ(root.Name(), "Root");
  EXPECT_EQ(root.Parent(), nullptr);
  // Objects made through the catalogue are recorded by name.
  EXPECT_EQ(AssetCatalog::TrackedInstances(), std::vector<std::string>{"Root"});

  struct Case {
    const char* address;
    bool asText;
    const char* error;
  } faults[] = {
      {"PrefabsN/Root.prefab", true, "the asset at \"PrefabsN/Root.prefab\" is no text asset"},
      {"SData/logo.bytes", false, "the asset at \"SData/logo.bytes\" is no object template"},
      {"none", true, "no asset at address \"none\""},
  };
  for (const Case& c : faults) {
    try {
      if (c.asText) {
        AssetCatalog::LoadTextAsset(c.address);
      } else {
        AssetCatalog::Instantiate(c.address);
      }
      // Reached only if the call did not throw, so a missing error counts as a failure too.
      ADD_FAILURE() << c.address;
    } catch (const CatalogError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
  }
  // Clearing drops the loaded catalogue, so an address that worked above is unknown again.
  AssetCatalog::ClearResourceLocators();
  EXPECT_THROW(AssetCatalog::LoadTextAsset("SData/logo.bytes"), CatalogError);
}

TEST_F(AssetCatalogTest, InitialCatalogueAndSearchOrder) {
  const fs::path initial = Write("initial.json", R"({"catalog":1,"assets":{
      "a":{"file":"SData/code.bytes"},"b":{"template":"game/Root"}}})");
  Write("SData/other.bytes", "OTHER");
  const fs::path later = Write("later.json", R"({"catalog":1,"assets":{
      "a":{"file":"SData/other.bytes"},"c":{"file":"SData/other.bytes"}}})");
  AssetCatalog::SetInitialCatalogue(initial);
  AssetCatalog::Initialize();
  AssetCatalog::LoadContentCatalog(later);
  EXPECT_EQ(AssetCatalog::Locations(), (std::vector<fs::path>{initial, later}));
  // Both catalogues define "a", and the one loaded first wins. "c" exists only in the later one,
  // so the search goes on when the first has no entry.
  EXPECT_EQ(Text(AssetCatalog::LoadTextAsset("a")), "CODE");
  EXPECT_EQ(Text(AssetCatalog::LoadTextAsset("c")), "OTHER");
  // Initialising again starts over from the initial catalogue.
  AssetCatalog::Initialize();
  EXPECT_EQ(AssetCatalog::Locations(), std::vector<fs::path>{initial});
}

TEST_F(AssetCatalogTest, RefusesBrokenAndHostileCatalogues) {
  const fs::path outside = folder.path() / "secret";
  // The file exists, so the refusals below come from where it lies and not from its absence.
  io::WriteFile(outside, "SECRET");
  // The link itself is inside the bundle but its target is not, so comparing the written path
  // alone would accept it.
  fs::create_symlink(outside, folder.path() / "bundle" / "link");
  struct Case {
    const char* text;
    const char* error;  // after "catalogue <path>: "
  } cases[] = {
      {"{", "invalid JSON"},
      {R"({"assets":{}})", "not a catalogue of format 1"},
      {R"({"catalog":2,"assets":{}})", "not a catalogue of format 1"},
      {R"({"catalog":1})", "\"assets\" must be an object"},
      {R"({"catalog":1,"assets":{"a":"x"}})",
       "asset \"a\" must have one text \"file\" or \"template\""},
      {R"({"catalog":1,"assets":{"a":{"file":"x","template":"y"}}})",
       "asset \"a\" must have one text \"file\" or \"template\""},
      {R"({"catalog":1,"assets":{"a":{"file":7}}})",
       "asset \"a\" must have one text \"file\" or \"template\""},
      {R"({"catalog":1,"assets":{"a":{"file":"../secret"}}})", "asset \"a\" names a file outside"},
      {R"({"catalog":1,"assets":{"a":{"file":"/etc/passwd"}}})",
       "asset \"a\" names a file outside"},
      {R"({"catalog":1,"assets":{"a":{"file":"SData\\code.bytes"}}})",
       "asset \"a\" names a file outside"},
      {R"({"catalog":1,"assets":{"a":{"file":"link"}}})", "asset \"a\" names a file outside"},
  };
  AssetCatalog::Initialize();
  for (const Case& c : cases) {
    // Each row overwrites the same file, so the path in the expected message stays the same.
    const fs::path path = Write("catalog.json", c.text);
    try {
      AssetCatalog::LoadContentCatalog(path);
      ADD_FAILURE() << c.text;
    } catch (const CatalogError& e) {
      const std::string prefix = "catalogue " + path.string() + ": ";
      // Only the start is compared, which leaves room for further detail after the listed text.
      EXPECT_TRUE(std::string(e.what()).starts_with(prefix + c.error)) << e.what();
    }
  }
  // A refused catalogue leaves no trace in the list, even after eleven attempts.
  EXPECT_TRUE(AssetCatalog::Locations().empty());
  EXPECT_THROW(AssetCatalog::LoadContentCatalog(folder.path() / "absent.json"), CatalogError);
}

TEST_F(AssetCatalogTest, ATemplateOfNoLoadedModuleFailsToInstantiate) {
  const fs::path path =
      Write("catalog.json", R"({"catalog":1,"assets":{"r":{"template":"unloaded/Root"}}})");
  AssetCatalog::Initialize();
  // Loading succeeds although the template is unknown; the name is resolved only when an object is
  // asked for.
  AssetCatalog::LoadContentCatalog(path);
  try {
    AssetCatalog::Instantiate("r");
    ADD_FAILURE();
  } catch (const CatalogError& e) {
    EXPECT_STREQ(e.what(),
                 "the template \"unloaded/Root\" of \"r\" is not in this program (is its module "
                 "loaded?)");
  }
  // The failed call must not leave an entry for an object that was never made.
  EXPECT_TRUE(AssetCatalog::TrackedInstances().empty());
}

}  // namespace
}  // namespace platform::catalog

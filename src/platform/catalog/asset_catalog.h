#pragma once
// AssetCatalog: the desktop's stand-in for the engine's addressable asset catalogue, which maps
// an address to an asset: a file next to the catalogue (a text asset's bytes) or an object
// template of the program (built-in resources, which loaded game modules add to).
//
// Catalogue files are our own JSON form:
//   {"catalog": 1,
//    "assets": {"SData/logo_36_ct.bytes": {"file": "SData/logo_36_ct.bytes"},
//               "PrefabsN/KeepNode.prefab": {"template": "sample-game/KeepNode"}}}
// A "file" is relative to the catalogue file's folder and must stay inside it (no "..", no
// absolute path, no backslash, no NUL, no link out); a catalogue comes with downloaded content,
// so one that breaks the rule is refused whole.
//
//   AssetCatalog::Initialize();                                 // the initial catalogue, if any
//   AssetCatalog::ClearResourceLocators();
//   AssetCatalog::LoadContentCatalog(bundle / "catalog.json");  // CatalogError when unreadable
//   std::vector<std::uint8_t> dll = AssetCatalog::LoadTextAsset("SData/logo_36_ct.bytes");
//   GameObject& root = AssetCatalog::Instantiate("PrefabsN/KeepNode.prefab");
//
// Each operation finishes before it returns (the engine's "wait until done"). Locations are
// searched in the order they were loaded; the first that has an address serves it.
// Process-wide state; a test reset forgets it. Main thread only.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::engine {
class GameObject;
}

namespace platform::catalog {

class CatalogError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class AssetCatalog {
 public:
  AssetCatalog() = delete;

  // The catalogue file Initialize loads; none (the default) leaves no locations.
  static void SetInitialCatalogue(std::optional<std::filesystem::path> file);

  // Starts the catalogue: its locations become those of the initial catalogue.
  static void Initialize();
  static bool Initialized();
  // Removes every location.
  static void ClearResourceLocators();
  // Adds the locations of the catalogue file at path (after those already there).
  static void LoadContentCatalog(const std::filesystem::path& path);
  // The bytes of the file at address.
  static std::vector<std::uint8_t> LoadTextAsset(std::string_view address);
  // Builds the template at address under parent (a new root object when nullptr), keeping its
  // local placement (not in world space), and keeps its handle among the tracked instances.
  static platform::engine::GameObject& Instantiate(std::string_view address,
                                                   platform::engine::GameObject* parent = nullptr);

  // Catalogue files whose locations are in force, in search order.
  static std::vector<std::filesystem::path> Locations();
  // Names of the objects Instantiate made, in order.
  static std::vector<std::string> TrackedInstances();
};

}  // namespace platform::catalog

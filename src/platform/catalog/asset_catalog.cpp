/*
 * Keeps an ordered list of loaded catalogues and resolves an address to a file or an object
 * template. A catalogue is read and checked in full before it joins the shared state, so a bad one
 * leaves the list as it was. Both loading calls go through one lookup, which refuses to work until
 * Initialize has run. File contents are read anew at each load, while templates are built by the
 * current player's resources and the names of the results recorded.
 */
#include "platform/catalog/asset_catalog.h"

#include <map>
#include <utility>

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"
#include "platform/io/checked_path.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"
#include "platform/json/value.h"
#include "platform/process/process_state.h"

namespace platform::catalog {

namespace {

namespace fs = std::filesystem;
using platform::json::Map;
using platform::json::Value;

// Holds one kind of asset: a set file marks a text asset, an unset one an object template.
// LoadTextAsset and Instantiate tell the kinds apart by file alone.
struct Asset {
  std::optional<fs::path> file;  // checked, inside the catalogue's folder
  std::string templateName;
};

struct Location {
  fs::path catalogue;
  // The transparent comparison lets Find search with a string_view without building a std::string.
  std::map<std::string, Asset, std::less<>> assets;
};

struct State {
  std::optional<fs::path> initial;
  bool initialized = false;
  std::vector<Location> locations;
  std::vector<std::string> tracked;
};

State& TheState() {
  static ProcessWide<State> state;
  return state.Get();
}

// The result points into map, so the parsed document must stay alive while it is used. A missing
// member and one of another type give the same error.
const Map& MapMember(const Map& map, std::string_view key, const std::string& where) {
  const Value* value = map.Find(key);
  if (value == nullptr || value->IfMap() == nullptr) {
    throw CatalogError(where + ": \"" + std::string(key) + "\" must be an object");
  }
  return *value->IfMap();
}

Location ReadCatalogue(const fs::path& path) {
  const std::string where = "catalogue " + path.string();
  Value root;
  try {
    // Read and parse errors alike are turned into CatalogError with the catalogue's path, so
    // callers handle one type.
    root = platform::json::ParseStrict(platform::io::ReadText(path));
  } catch (const std::exception& e) {
    throw CatalogError(where + ": " + e.what());
  }
  const Map* top = root.IfMap();
  const Value* format = top == nullptr ? nullptr : top->Find("catalog");
  // A top level that is no object also ends here, since format is then null; past this check top
  // can be dereferenced.
  if (format == nullptr || !format->IsInt() || format->AsInt() != 1) {
    throw CatalogError(where + ": not a catalogue of format 1");
  }
  Location location{path, {}};
  const fs::path folder = path.parent_path();
  for (const auto& [address, value] : MapMember(*top, "assets", where)) {
    const Map* entry = value.IfMap();
    const std::string* file = nullptr;
    const std::string* templateName = nullptr;
    if (entry != nullptr) {
      if (const Value* f = entry->Find("file")) file = f->IfText();
      if (const Value* t = entry->Find("template")) templateName = t->IfText();
    }
    // Equal nullness means both or neither, so an entry with two texts is refused like an empty
    // one. An entry that is no object leaves both pointers null and fails here too.
    if ((file == nullptr) == (templateName == nullptr)) {
      throw CatalogError(where + ": asset \"" + address +
                         "\" must have one text \"file\" or \"template\"");
    }
    Asset asset;
    if (file != nullptr) {
      // Paths are resolved against the catalogue's own folder, not the working directory. One
      // refused path discards the whole catalogue, including the assets already gathered.
      asset.file = platform::io::ResolveInside(folder, *file);
      if (!asset.file) {
        throw CatalogError(where + ": asset \"" + address + "\" names a file outside " +
                           folder.string());
      }
    } else {
      asset.templateName = *templateName;
    }
    location.assets.insert_or_assign(address, std::move(asset));
  }
  return location;
}

// The reference points into the shared state and lasts only until Initialize or
// ClearResourceLocators drops its location.
const Asset& Find(std::string_view address) {
  State& state = TheState();
  if (!state.initialized) throw CatalogError("the asset catalogue is not initialised");
  for (const Location& location : state.locations) {
    if (const auto found = location.assets.find(address); found != location.assets.end()) {
      return found->second;
    }
  }
  throw CatalogError("no asset at address \"" + std::string(address) + "\"");
}

}  // namespace

void AssetCatalog::SetInitialCatalogue(std::optional<fs::path> file) {
  TheState().initial = std::move(file);
}

void AssetCatalog::Initialize() {
  State& state = TheState();
  std::vector<Location> locations;
  // Reading into a local list first means that a throw here leaves the old locations and flag in
  // place. On success, catalogues added through LoadContentCatalog are dropped as well.
  if (state.initial) locations.push_back(ReadCatalogue(*state.initial));
  state.locations = std::move(locations);
  state.initialized = true;
}

bool AssetCatalog::Initialized() { return TheState().initialized; }

// The initialised flag and the tracked names stay, so new catalogues can be loaded and used
// without another Initialize.
void AssetCatalog::ClearResourceLocators() { TheState().locations.clear(); }

void AssetCatalog::LoadContentCatalog(const fs::path& path) {
  // This does not set the initialised flag: a catalogue loaded before Initialize cannot be
  // searched, and Initialize then replaces it.
  Location location = ReadCatalogue(path);
  TheState().locations.push_back(std::move(location));
}

std::vector<std::uint8_t> AssetCatalog::LoadTextAsset(std::string_view address) {
  const Asset& asset = Find(address);
  if (!asset.file) {
    throw CatalogError("the asset at \"" + std::string(address) + "\" is no text asset");
  }
  try {
    return platform::io::ReadBytes(*asset.file);
  } catch (const platform::io::IoError& e) {
    throw CatalogError("the asset at \"" + std::string(address) + "\": " + e.what());
  }
}

platform::engine::GameObject& AssetCatalog::Instantiate(std::string_view address,
                                                        platform::engine::GameObject* parent) {
  const Asset& asset = Find(address);
  if (asset.file) {
    throw CatalogError("the asset at \"" + std::string(address) + "\" is no object template");
  }
  platform::engine::GameObject* made =
      platform::engine::Player::Current().Resources().Instantiate(asset.templateName, parent);
  // Template names are not checked when a catalogue is read, so an unknown one first shows up
  // here.
  if (made == nullptr) {
    throw CatalogError("the template \"" + asset.templateName + "\" of \"" + std::string(address) +
                       "\" is not in this program (is its module loaded?)");
  }
  // Stores a copy of the name, so the list keeps it even if the object is later renamed.
  TheState().tracked.push_back(made->Name());
  return *made;
}

std::vector<fs::path> AssetCatalog::Locations() {
  std::vector<fs::path> paths;
  for (const Location& location : TheState().locations) paths.push_back(location.catalogue);
  return paths;
}

std::vector<std::string> AssetCatalog::TrackedInstances() { return TheState().tracked; }

}  // namespace platform::catalog

#pragma once
// BuiltinResources: the text assets and object templates the program ships, by name.
//
// Texts are registered as values or as files (read at each load, so a missing file is a missing
// asset); a resources folder registers every file below it under its relative path without the
// extension ("Country.json" is "Country", "PrefabsN/x.txt" is "PrefabsN/x"). Templates are
// builder functions that make a fresh object tree each time.
//
//   auto& res = player.Resources();
//   res.AddTextFolder(resourcesDir);                       // Country, UrlPath, Size, ...
//   std::optional<std::string> size = res.LoadText("Size");   // nullopt: no such asset
//   res.AddTemplate("PrefabsN/ConfirmCommonUI", [](Player& p) -> GameObject& {
//     GameObject& root = p.CreateObject("ConfirmCommonUI");
//     ...children and components...
//     return root;
//   });
//   GameObject* dialog = res.Instantiate("PrefabsN/ConfirmCommonUI", canvasObject);
//
// Main thread only.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace platform::engine {

class GameObject;
class Player;

class BuiltinResources {
 public:
  using Builder = std::function<GameObject&(Player&)>;

  explicit BuiltinResources(Player& player) : player_(player) {}

  void AddText(std::string name, std::string text);
  void AddTextFile(std::string name, std::filesystem::path file);
  // Every regular file below folder; returns how many were registered. Throws
  // std::filesystem::filesystem_error when the folder cannot be listed.
  std::size_t AddTextFolder(const std::filesystem::path& folder);
  // The text, or nullopt when there is no such asset or its file cannot be read.
  std::optional<std::string> LoadText(std::string_view name) const;

  void AddTemplate(std::string name, Builder builder);
  bool HasTemplate(std::string_view name) const;
  // Builds the template and makes it a child of parent (a root when parent is nullptr), keeping
  // its local placement. nullptr when there is no such template. The builder's exceptions
  // reach the caller.
  GameObject* Instantiate(std::string_view name, GameObject* parent = nullptr);

  void Remove(std::string_view name);  // a text or a template

 private:
  Player& player_;
  std::map<std::string, std::variant<std::string, std::filesystem::path>, std::less<>> texts_;
  std::map<std::string, Builder, std::less<>> templates_;
};

}  // namespace platform::engine

/*
 * Stores named texts and object builders in two separate maps. A text is held as a value or as a
 * path that is read at each load, while a builder runs anew for each object requested. Registering
 * a name again replaces the earlier entry in that map.
 */
#include "platform/engine/builtin_resources.h"

#include <system_error>

#include "platform/engine/game_object.h"
#include "platform/engine/player.h"
#include "platform/io/file_ops.h"

namespace platform::engine {

void BuiltinResources::AddText(std::string name, std::string text) {
  texts_.insert_or_assign(std::move(name), std::move(text));
}

void BuiltinResources::AddTextFile(std::string name, std::filesystem::path file) {
  texts_.insert_or_assign(std::move(name), std::move(file));
}

std::size_t BuiltinResources::AddTextFolder(const std::filesystem::path& folder) {
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::filesystem::path relative = entry.path().lexically_relative(folder);
    // Only the last extension goes: "a/b.tar.gz" is registered as "a/b.tar".
    relative.replace_extension();
    // The generic form uses forward slashes on every platform, so names do not depend on the
    // native separator.
    AddTextFile(relative.generic_string(), entry.path());
    ++count;
  }
  return count;
}

std::optional<std::string> BuiltinResources::LoadText(std::string_view name) const {
  auto it = texts_.find(name);
  if (it == texts_.end()) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&it->second)) return *text;
  try {
    return io::ReadText(std::get<std::filesystem::path>(it->second));
  } catch (const io::IoError&) {
    return std::nullopt;
  }
}

void BuiltinResources::AddTemplate(std::string name, Builder builder) {
  templates_.insert_or_assign(std::move(name), std::move(builder));
}

bool BuiltinResources::HasTemplate(std::string_view name) const {
  return templates_.find(name) != templates_.end();
}

GameObject* BuiltinResources::Instantiate(std::string_view name, GameObject* parent) {
  auto it = templates_.find(name);
  // An empty builder counts as a missing template, because calling it would throw
  // std::bad_function_call.
  if (it == templates_.end() || !it->second) return nullptr;
  // A copy: the builder may register templates while it runs.
  Builder builder = it->second;
  GameObject& root = builder(player_);
  // The model keeps no world placement, so re-parenting keeps the local one as it is.
  if (parent) root.SetParent(parent);
  return &root;
}

void BuiltinResources::Remove(std::string_view name) {
  // A text and a template may share a name, and then both go.
  if (auto it = texts_.find(name); it != texts_.end()) texts_.erase(it);
  if (auto it = templates_.find(name); it != templates_.end()) templates_.erase(it);
}

}  // namespace platform::engine

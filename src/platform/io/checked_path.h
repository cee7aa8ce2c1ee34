#pragma once
// Checks for names that come from outside (file lists, package entries, the version service)
// before they become paths. A name is accepted only when it is relative, non-empty, has no ".."
// component, no backslash and no NUL, and, once joined to its folder, stays inside that folder
// (symbolic links included).
//
//   if (!platform::io::IsSafeRelativeName(key)) { ...reject the entry... }
//   std::optional<std::filesystem::path> target = platform::io::ResolveInside(bundle, key);
//   if (!target) { ...reject... }   // else write *target

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform::io {

// The text rules alone: non-empty, not starting with '/', no ".." component (between slashes),
// no '\\', no NUL. "a/./b" and "a//b" pass (they stay inside); "..", "a/../b", "/a", "a\\b" fail.
bool IsSafeRelativeName(std::string_view name);

// folder / name when the name passes IsSafeRelativeName and the deepest existing ancestor of
// the result, with symbolic links resolved, lies inside folder (also resolved). nullopt
// otherwise. The folder itself need not exist yet.
std::optional<std::filesystem::path> ResolveInside(const std::filesystem::path& folder,
                                                   std::string_view name);

}  // namespace platform::io

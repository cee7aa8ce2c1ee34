#pragma once
// The launcher's built-in texts ("Country", "UrlPath", "Size") ship as files in one folder of
// the source tree (resources/launcher); the program registers them with the player's built-in
// resources before the first scene starts.
//
//   launcher::AddLauncherTexts(player.Resources());                 // the shipped folder
//   launcher::AddLauncherTexts(player.Resources(), otherFolder);    // e.g. an installed copy

#include <filesystem>

#include "platform/engine/builtin_resources.h"

namespace launcher {

// The folder the build was made from.
std::filesystem::path LauncherResourcesFolder();

// Registers every file of the folder; returns how many. Throws
// std::filesystem::filesystem_error when the folder cannot be listed.
std::size_t AddLauncherTexts(platform::engine::BuiltinResources& resources,
                             const std::filesystem::path& folder = LauncherResourcesFolder());

}  // namespace launcher

/*
 * Takes the shipped text folder from the build-time macro SHELL_LAUNCHER_RESOURCES and leaves
 * registering its files to BuiltinResources.
 */
#include "launcher/launcher_resources.h"

namespace launcher {

std::filesystem::path LauncherResourcesFolder() { return SHELL_LAUNCHER_RESOURCES; }

std::size_t AddLauncherTexts(platform::engine::BuiltinResources& resources,
                             const std::filesystem::path& folder) {
  return resources.AddTextFolder(folder);
}

}  // namespace launcher

#pragma once
// HotCodeRuntime: the desktop's stand-in for the runtime that loads the game's code module at
// run time, after it has been given the ahead-of-time metadata the module's types need.
//
// Nothing downloaded is ever run as native code here. The program compiles its game modules
// in and registers each with the exact bytes of its module image; loading a module "from
// bytes" finds the registered module named in the image and accepts the bytes only when their
// SHA-256 digest equals that of the registered image. Only then does the module's load action
// (compiled-in code) run, which makes the module's types reachable, for instance by
// registering the object templates that its catalogue entries name.
//
// clang-format off
//   HotCodeRuntime::RegisterAotAssembly("shell.base");
//   HotCodeRuntime::RegisterGameModule({"sample-game", image, [] { ...templates... }});
//   std::int32_t code =
//       HotCodeRuntime::LoadMetadataForAOTAssembly(bytes, HomologousImageMode::SuperSet);
//   HotCodeRuntime::LoadAssembly(moduleBytes);   // HotCodeError unless it matches
// clang-format on
//
// Images are our own small formats, so the content tool and tests can make them:
//   metadata: "shell-aot-metadata 1\n" + assembly name + "\n" + anything;
//   module:   "shell-game-module 1\n" + module name + "\n" + anything.
//
// Process-wide state (registrations and what was loaded); a test reset clears it. Main thread
// only.

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::hotcode {

// The result of one metadata load.
enum class LoadImageErrorCode : std::int32_t {
  OK = 0,
  BAD_IMAGE = 1,                             // not a metadata image
  NOT_IMPLEMENT = 2,                         // a load mode the runtime does not have
  AOT_ASSEMBLY_NOT_FIND = 3,                 // no compiled assembly of that name
  HOMOLOGOUS_ONLY_SUPPORT_AOT_ASSEMBLY = 4,  // the name is a hot-loaded module, not a compiled one
  HOMOLOGOUS_ASSEMBLY_HAS_LOADED = 5,        // metadata for that assembly was given before
};

enum class HomologousImageMode : std::int32_t {
  Consistent = 0,  // the image must be the compiled assembly's own
  SuperSet = 1,    // the image may hold more than the compiled assembly
};

class HotCodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A game code module compiled into the program.
struct GameModule {
  std::string name;
  // The module image as the content tool publishes it; only these exact bytes load the module.
  std::string image;
  // Runs once, when the module is loaded.
  std::function<void()> load;
};

class HotCodeRuntime {
 public:
  HotCodeRuntime() = delete;

  static constexpr std::string_view kMetadataMagic = "shell-aot-metadata 1\n";
  static constexpr std::string_view kModuleMagic = "shell-game-module 1\n";

  // The images of the formats above (the payload may be empty).
  static std::string MetadataImage(std::string_view assembly, std::string_view payload = {});
  static std::string ModuleImage(std::string_view module, std::string_view payload = {});

  // An assembly compiled ahead of time, which metadata may be supplied for.
  static void RegisterAotAssembly(std::string name);
  // Replaces a module registered under the same name.
  static void RegisterGameModule(GameModule module);

  // Supplies metadata for a compiled assembly; the result is a LoadImageErrorCode value.
  static std::int32_t LoadMetadataForAOTAssembly(std::span<const std::uint8_t> bytes,
                                                 HomologousImageMode mode);
  // Loads the module whose image bytes are; throws HotCodeError when the bytes are no module
  // image, name no registered module or differ from its image. Loading a loaded module again
  // does nothing; an exception from its load action reaches the caller, and the module counts
  // as not loaded then.
  static void LoadAssembly(std::span<const std::uint8_t> bytes);

  static bool IsLoaded(std::string_view module);
  // Assemblies metadata was supplied for, in order.
  static std::vector<std::string> MetadataLoaded();
};

}  // namespace platform::hotcode

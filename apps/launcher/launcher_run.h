#pragma once
// The launcher program: one launch of the first scene on the headless player, in real time, on
// a simulated device, drawn in the terminal.
//
//   LauncherOptions options;                  // no setup: the built-in sample
//   int code = RunLauncher(options, std::cout, std::cin);
//
// With no version-service address the program publishes the built-in sample (a packaged
// version in the package, a newer one on an embedded loopback server) and runs against it.
// The sample writes only into folders it made and marked as its own (<device>/server, and
// <device>/package unless a package is named, which is only ever read). The device keeps its
// data folder between runs unless reset, so a second run starts from the store the first one
// left.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "launcher/command_line.h"
#include "launcher/terminal_view.h"

namespace CLI {
class App;
}

namespace launcher_app {

// How a launch ends; the program's exit code.
enum ExitCode : int {
  kGameRunning = 0,   // the game's root object runs
  kSetupError = 1,    // no package, unusable texts, a folder of the user's, a server that fails
  kQuitAtDialog = 2,  // a dialog was answered with quit (or its confirm quits)
  kQuit = 3,          // the application quit without a dialog (terms refused)
  kDialogLimit = 4,   // without a terminal, too many dialogs were answered (a store dialog
                      // that stays open counts each time it is offered)
  kUsageError = kUsageExitCode,  // the command line cannot be read
};

struct LauncherOptions {
  std::vector<std::string> versionUrls;  // empty: the built-in sample
  std::filesystem::path device;          // the device folder
  std::filesystem::path package;         // the installed package; empty: <device>/package/base.apk
  std::string packageType = "EN";
  // The folder of the built-in texts ("Country", "UrlPath", "Size"); empty: DefaultTextsFolder().
  std::filesystem::path texts;
  bool reset = false;  // start from an empty data folder
  DialogAnswer dialog = DialogAnswer::kQuit;
  int dialogLimit = 10;
  bool verbose = false;  // echo the engine log
  // The debugging channel: off without a port (0: any free port), on this address.
  std::optional<std::int32_t> debugPort;
  std::string debugAddress = "127.0.0.1";
  bool interactive = false;
  bool inPlace = false;
};

// The flags of the program, bound to options.
void AddLauncherFlags(CLI::App& app, LauncherOptions& options);

// The device folder when none is given: below the build tree for a program run from it, else
// in the user's state folder ($XDG_STATE_HOME, or ~/.local/state).
std::filesystem::path DefaultDeviceFolder();

// The built-in texts of a program at executable: <prefix>/share/velmo/launcher for one installed
// as <prefix>/bin/launcher, else the folder the build was made from.
std::filesystem::path DefaultTextsFolder(const std::filesystem::path& executable);

// The file that marks a folder as made by the built-in sample, which may then replace it.
inline constexpr const char* kSampleMark = ".launcher-sample";

int RunLauncher(const LauncherOptions& options, std::ostream& out, std::istream& in);

}  // namespace launcher_app

/*
 * Sets up a simulated device, assembles the launcher on the engine's player and ticks it in real
 * time until an exit code is due. AddLauncherFlags fills a LauncherOptions, which RunLauncher only
 * reads. RunLauncher refuses unusable folders before it deletes or writes anything, prepares the
 * sample when no address was given, then installs the device, settings, native host and hooks
 * before it builds the scene. The frame loop learns the outcome from three places: the running
 * flag the game sets, the player's quit request and the view's count of dialogs shown.
 */
#include "launcher/launcher_run.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "host/device_tools_plugin.h"
#include "host/sdk_host.h"
#include "launcher/content_server.h"
#include "launcher/content_tool.h"
#include "launcher/debug_channel.h"
#include "launcher/game_entry.h"
#include "launcher/launcher_resources.h"
#include "launcher/loading_screen.h"
#include "launcher/qx_enter_game.h"
#include "launcher/runtime_settings.h"
#include "launcher/sample_content.h"
#include "platform/engine/player.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/json/value.h"
#include "sample_game/sample_game.h"
#include "sdk/core/native_cb_key.h"
#include "sdk/debugger/debugger_settings.h"

namespace launcher_app {

namespace {

namespace fs = std::filesystem;
namespace io = platform::io;
using Clock = std::chrono::steady_clock;

// The keys must match the names --package-type accepts in AddLauncherFlags: RunLauncher looks the
// option up with at(), which throws for a name missing here.
const std::map<std::string, launcher::PackageType> kPackageTypes{
    {"EN", launcher::PackageType::EN},     {"EA", launcher::PackageType::EA},
    {"SEA", launcher::PackageType::SEA},   {"CN", launcher::PackageType::CN},
    {"CNVX", launcher::PackageType::CNVX}, {"CNDB", launcher::PackageType::CNDB}};

// The native SDK answers as on a phone: initialisations call back on the next frame.
void AnswerLikeAPhone(host::SdkHost& host) {
  // Builds one handler per callback key. The handler replies at once with code 1 and queues the
  // keyed callback for the next frame, so the caller gets its reply before the callback arrives.
  const auto callBack = [&host](std::int32_t key) {
    return [&host, key](const host::Envelope&) -> std::optional<std::string> {
      host.PostKeyed(key, platform::json::Map{}, host::Delivery::kNextFrame);
      return R"({"code":1})";
    };
  };
  using Keys = sdk::core::NativeCBKey::VELMOSDK;
  host.OnKeyed("VelmoSDK", "trn_registerSdkInitCallback", callBack(Keys::InitCallback));
  host.OnKeyed("VelmoSDK", "trn_initThirdSDKs", callBack(Keys::InitThirdSDKCallback));
  host.ScriptKeyed("VelmoTool", "trn_deviceLanguage", R"({"code":1,"result":"en"})");
  host.ScriptKeyed("VelmoTool", "trn_deviceModel", R"({"code":1,"result":"Desktop"})");
  host.ScriptKeyed("VelmoTool", "trn_platfom", R"({"code":1,"result":"android"})");
}

// The built-in sample writes a folder only when it makes it now (and marks it first) or made
// and marked it before; anything else is the user's and stays untouched.
bool SampleMayWrite(const fs::path& folder) {
  std::error_code error;
  // Looks at the entry itself and does not follow a link: a symbolic link named like the folder is
  // not a directory here and is refused, even when it points to a marked one.
  const fs::file_status status = fs::symlink_status(folder, error);
  if (!fs::exists(status)) return true;
  return fs::is_directory(status) && io::IsFile(folder / kSampleMark);
}

void MarkForSample(const fs::path& folder) {
  io::CreateFolders(folder);
  // The mark goes in before any content. A run that is cut short therefore leaves a folder the
  // next run still recognises as its own and may replace.
  io::WriteFile(folder / kSampleMark,
                "Made by the launcher's built-in sample, which replaces this folder on every "
                "run.\n");
}

std::string NotTheSamples(const fs::path& what) {
  return "The built-in sample writes only into folders it made: " + what.string() +
         " holds files it did not make. Name another --device, or move them away yourself.";
}

// Where the built-in sample would write and does not own; "" when it owns every place.
std::string SampleRefusal(const fs::path& deviceFolder, bool writesPackage) {
  const fs::path site = deviceFolder / "server";
  if (!SampleMayWrite(site)) return NotTheSamples(site);
  const fs::path packageFolder = deviceFolder / "package";
  const fs::path packageFile = packageFolder / "base.apk";
  // The package folder is judged less strictly than the server folder, which is deleted as a
  // whole. Here only base.apk is overwritten, so other files of the user do no harm, and an
  // unmarked folder is refused only when it already holds that file.
  if (writesPackage && io::Exists(packageFile) && !io::IsFile(packageFolder / kSampleMark)) {
    return NotTheSamples(packageFile);
  }
  return "";
}

// The built-in sample on the device and its embedded server; returns the version address.
// Its remote content goes to <device>/server, replaced on every run; its package to
// <device>/package/base.apk unless the user named a package, which is only ever read.
std::string PrepareSample(const fs::path& deviceFolder, bool writesPackage,
                          std::unique_ptr<ContentServer>& server) {
  // Call only after SampleRefusal has returned "", since the server folder is deleted without
  // another look. The folder must then exist before the server starts, because a mount point has
  // to be a directory.
  const fs::path site = deviceFolder / "server";
  io::DeleteFolder(site);
  MarkForSample(site);
  server = std::make_unique<ContentServer>(site);
  const ContentSet remote = SampleRemote();
  // The server starts before there is content because the port is known only once it is bound, and
  // the version record must carry it. The path /cdn/<version> matches the folder published below,
  // as the server maps its root to the site folder.
  const std::string base = server->Url("/cdn/" + remote.version);
  PublishContent(remote, base, site / "cdn" / remote.version, site / "version.json");
  if (writesPackage) {
    MarkForSample(deviceFolder / "package");
    WritePackage(SamplePackaged(), "", deviceFolder / "package" / "base.apk", SampleMetadata());
  }
  return server->Url("/version.json");
}

// The built-in texts are read from the user's folder when one is named: bound what is read.
constexpr std::uintmax_t kMaxTextFile = 1 << 20;

std::string TextsRefusal(const fs::path& folder) {
  if (!io::IsDirectory(folder)) return "No folder of built-in texts at " + folder.string();
  // Each name found is struck off, so what remains is exactly what to report, in alphabetical
  // order.
  std::set<std::string> missing{"Country", "Size", "UrlPath"};
  std::error_code error;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder, error)) {
    if (!entry.is_regular_file()) continue;
    // The limit holds for files at every depth, not just the three required ones. Exactly 1048576
    // bytes still passes.
    if (entry.file_size() > kMaxTextFile) {
      return "The built-in text " + entry.path().string() + " is larger than 1 MiB";
    }
    // A required text counts only directly in the folder, and without its extension: "Size" and
    // "Size.txt" both satisfy "Size", while "old/Size.txt" does not.
    if (!entry.path().lexically_relative(folder).has_parent_path()) {
      missing.erase(entry.path().stem().string());
    }
  }
  if (error) return "Cannot list the built-in texts in " + folder.string();
  if (missing.empty()) return "";
  std::string names;
  for (const std::string& name : missing) names += " \"" + name + "\"";
  return "The folder of built-in texts " + folder.string() + " lacks" + names;
}

fs::path ThisProgram() {
  std::error_code error;
  fs::path self = fs::read_symlink("/proc/self/exe", error);
  // An empty path stands for an unknown program. Below then finds no relation to the build folder,
  // so the default device folder falls back to the user's state folder.
  return error ? fs::path() : self;
}

// True when inner is folder or below it (both absolute and normal).
bool Below(const fs::path& folder, const fs::path& inner) {
  const fs::path relative = inner.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

fs::path DefaultDeviceFolder() {
  const fs::path buildTree = fs::path(SHELL_BUILD_DIR);
  // A program run from its build tree keeps its device there, apart from the device of an
  // installed copy.
  if (Below(buildTree, ThisProgram())) return buildTree / "launcher-device";
  // Only an absolute value is used; a relative one would make the device folder depend on the
  // directory the program was started from. HOME is held to the same rule, with /tmp in its place
  // when it is unset or relative.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state != nullptr && *state == '/') {
    return fs::path(state) / "velmo" / "launcher-device";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home != nullptr && *home == '/' ? home : "/tmp") / ".local" / "state" / "velmo" /
         "launcher-device";
}

fs::path DefaultTextsFolder(const fs::path& executable) {
  // Found relative to the program, so an installed tree can be moved as a whole. When that folder
  // is absent, as in a build tree, the launcher's own resources folder is used.
  fs::path installed = (executable.parent_path() / SHELL_TEXTS_FROM_PROGRAM).lexically_normal();
  if (io::IsDirectory(installed)) return installed;
  return launcher::LauncherResourcesFolder();
}

// The setup a user needs without reading code; the README carries the same text.
constexpr const char* kSetupHelp = R"(
What each mode writes and removes:
  Built-in sample (no --version-url): writes and replaces <device>/server (its content server)
    and, without --package, <device>/package/base.apk; both only when they are absent or were
    made by the sample (it marks them with a file named .launcher-sample) and refuses with exit
    code 1 otherwise.
  With --version-url: writes nothing outside <device>/data.
  Always: the launcher's store is <device>/data (bundle/, prefs.json); --reset removes it first.
  --package and --texts are only read, never written.

What a published version must hold for the game to be entered (launcher-content makes each):
  catalog.json            the asset catalogue, naming "SData/logo_36_ct.bytes" (the game module)
                          and "PrefabsN/KeepNode.prefab" (the game's root object): a file of
                          --resources, published and listed in FileList
  SData/logo_36_ct.bytes  the game module: a file of --resources (this build runs only the
                          modules compiled into it, such as the sample game's)
  WWW1.bytes..WWW5.bytes  the ahead-of-time metadata (each at most 64 MiB), in the package
                          only: --packaged-only
  FileList, VersionTemp   the file list and version record, written by the tool into the
                          content folder and the package; version.json beside the folder is
                          the version service's answer.

Addresses: the version record, the file list and the resource files are fetched only over
https, or plain http to a loopback host (localhost, 127.x.x.x, [::1]): anything on the way can
read and change plain http, and a changed file list or record would install whatever it names
on every device. Other schemes are refused.

Built-in texts (--texts names a folder holding all three, each at most 1 MiB):
  Size     the free megabytes the first-run copy needs      Country  countries and server zones
  UrlPath  the content and version-service hosts of the game

Dialogs ("Error code N"; quit ends the run with exit code 2, confirm does as listed):
  1001  first-run copy or its check failed       wipe the store and copy again
  1003  too little free space for the downloads  check the space again
  1005  wiping the local bundle folder failed    wipe again
  1006  packaged version file unreadable         start the update again
  1007  entering the game failed (catalogue,     wipe the store and start again
        game module or root object)
  1008  ahead-of-time metadata unreadable        confirm quits too
  1009  file list request failed (not a 404)     request it again
  1010  every version-service address failed    ask again
  1011  local file list or a download missing   wipe the store and start again
  1012  downloads still fail after the retries   download the failed files again
  1020  version service failed at start-up      ask again
  (1002 and 1004 exist, but no step raises them.)
  Notice  a store update: confirm opens the store and the dialog stays open, so it is offered
          again (counted by --dialog-limit); the forced update's other button quits, the
          optional update's cancels and enters the game.

Exit codes:
  0   the game runs
  1   setup error: no package, unusable --texts, a folder the sample did not make, a content
      server or debug channel that cannot start
  2   quit at a dialog (or a dialog whose confirm quits)
  3   the application quit without a dialog (terms refused)
  4   without a terminal, --dialog-limit dialogs were answered (a store dialog that stays open
      counts each time it is offered)
  64  the command line cannot be read (unknown flag, bad value))";

// The flags keep references to options and write into it while the command line is parsed, so
// options must outlive the app. Defaults shown in the help are read from options at this point, so
// set any other default before calling.
void AddLauncherFlags(CLI::App& app, LauncherOptions& options) {
  app.description(
      "Runs the launcher's start-up on a simulated device: version request, first-run copy, "
      "resource update and entering the game. With no version-service address it runs the "
      "built-in sample against an embedded loopback server.");
  app.footer(kSetupHelp);
  app.add_option("--version-url", options.versionUrls,
                 "Version-service address (repeatable; tried 0.1 s apart, first answer wins). "
                 "Any static web server can serve the record and the content.");
  app.add_option("--device", options.device,
                 "Device folder (package/ and data/ below it; default " +
                     DefaultDeviceFolder().string() + ")");
  app.add_option("--package", options.package,
                 "Installed package (zip) to use instead of <device>/package/base.apk; only read");
  app.add_option("--texts", options.texts,
                 "Folder of the built-in texts (Country, UrlPath, Size; only read; default " +
                     DefaultTextsFolder(ThisProgram()).string() + ")");
  app.add_option("--package-type", options.packageType, "Package type")
      ->check(CLI::IsMember({"EN", "EA", "SEA", "CN", "CNVX", "CNDB"}))
      ->capture_default_str();
  app.add_flag("--reset", options.reset, "Start from an empty data folder (a fresh install)");
  app.add_option_function<std::string>(
         "--dialog",
         [&options](const std::string& answer) {
           // The check below lets only two words through, so whatever is not "confirm" is "quit".
           // The default text given there only feeds the help; the value used without the flag is
           // the one already in options.
           options.dialog = answer == "confirm" ? DialogAnswer::kConfirm : DialogAnswer::kQuit;
         },
         "Answer to every dialog when standard input is no terminal (a terminal is asked); a "
         "dialog that stays open is offered again")
      ->check(CLI::IsMember({"confirm", "quit"}))
      ->default_str("quit");
  app.add_option("--dialog-limit", options.dialogLimit,
                 "Dialogs answered without a terminal before giving up (exit code 4), every "
                 "offer of one that stays open counted")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_flag("--verbose", options.verbose, "Echo the engine log to standard error");
  // The callback runs only when the flag is given, so an unset debugPort means off and stays
  // distinct from port 0, which means any free port. The pointer is kept so that --debug-address
  // can require this flag.
  auto* port =
      app.add_option_function<std::int32_t>(
             "--debug-port", [&options](const std::int32_t& value) { options.debugPort = value; },
             "Switch the debugging channel on, listening on this port (0: any free "
             "one). Whoever connects drives the native SDK: off without this flag")
          ->check(CLI::Range(0, 65535));
  app.add_option("--debug-address", options.debugAddress,
                 "Local address the debugging channel listens on (not 0.0.0.0 or ::). Any "
                 "local process can then drive the native SDK")
      ->check(sdk::debugger::DebuggerSettings::ListenAddressProblem)
      ->needs(port)
      ->capture_default_str();
}

int RunLauncher(const LauncherOptions& options, std::ostream& out, std::istream& in) {
  const fs::path deviceFolder = options.device.empty() ? DefaultDeviceFolder() : options.device;
  const fs::path texts = options.texts.empty() ? DefaultTextsFolder(ThisProgram()) : options.texts;
  // This check and the sample's come before the reset below, so a refused run leaves the device
  // folder as it was, even with --reset.
  if (const std::string refusal = TextsRefusal(texts); !refusal.empty()) {
    out << refusal << '\n';
    return kSetupError;
  }
  const bool sample = options.versionUrls.empty();
  if (sample) {
    if (const std::string refusal = SampleRefusal(deviceFolder, options.package.empty());
        !refusal.empty()) {
      out << refusal << '\n';
      return kSetupError;
    }
  }
  // Removes the launcher's store only. The sample's server and package folders are handled by
  // PrepareSample, and a package the user named is not touched.
  if (options.reset) io::DeleteFolder(deviceFolder / "data");
  io::Device device = io::Device::Layout(deviceFolder);
  const fs::path packageFile = options.package.empty() ? device.PackagePath() : options.package;
  // Declared before the player and so destroyed after it: the content server still answers while
  // the player's objects are torn down.
  std::unique_ptr<ContentServer> server;
  std::vector<std::string> versionUrls = options.versionUrls;
  if (sample) {
    versionUrls.push_back(PrepareSample(deviceFolder, options.package.empty(), server));
    out << "Built-in sample: version service " << versionUrls.front() << '\n';
  }
  // Comes after PrepareSample, which in a sample run without --package has just written this file.
  if (!io::IsFile(packageFile)) {
    out << "No package at " << packageFile.string() << '\n';
    return kSetupError;
  }
  // Must come before the preferences are opened below, because they take their path from the
  // current device. The package may be the user's file, while the data folder is always the
  // simulated device's.
  io::Device::Install(io::Device(packageFile, device.DataFolder()));

  launcher::RuntimeSettings::VersionURL = versionUrls;
  launcher::RuntimeSettings::PackageType = kPackageTypes.at(options.packageType);

  // The game writes through the view and reports through running: both outlive the player,
  // whose objects hold them.
  TerminalView view(
      out, in,
      {.interactive = options.interactive, .inPlace = options.inPlace, .preset = options.dialog});
  bool running = false;
  platform::engine::Player player;
  player.Log().SetEcho(options.verbose);
  player.Prefs().Open(io::Device::Current().PreferencesFile());
  // The scripted answers are in place before the scene is built, so the first native call a
  // component makes already finds them. The local pointers keep the host and tools alive until the
  // function returns.
  std::shared_ptr<host::SdkHost> host = host::SdkHost::Install();
  AnswerLikeAPhone(*host);
  std::shared_ptr<host::DeviceToolsPlugin> tools = host::DeviceToolsPlugin::Install();
  launcher::AddLauncherTexts(player.Resources(), texts);

  // The game reports only through this flag, which the loop reads after each Tick and Draw.
  sample_game::Register(view.Others(), [&running] { running = true; });
  launcher::GameEntry::SetHook(
      [](launcher::QXBaseMono& monoUtils) { launcher::QXEnterGame::StartGame(monoUtils); });
  if (options.debugPort && StartDebugChannel(player, options, out) == nullptr) {
    return kSetupError;
  }
  platform::engine::GameObject& root = BuildLoadingScreen(player);
  AddLauncherComponents(root);

  // Real time: one frame about every 16 ms, each given the time that really passed.
  Clock::time_point last = Clock::now();
  for (;;) {
    // Sleeps at least this long, often a little more, so the time handed to Tick is measured and
    // not assumed to be 16 ms.
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    const Clock::time_point now = Clock::now();
    player.Tick(std::chrono::duration<double>(now - last).count());
    last = now;
    // Read after Tick and before Draw, to tell whether this very frame showed a dialog. With two
    // shown before and three after, a quit counts as given at a dialog; with two and two, the
    // application quit by itself.
    const std::size_t dialogsBefore = view.DialogsShown();
    view.Draw(player);
    // Checked first, so a game that has been entered wins over a quit request or a reached limit
    // in the same frame.
    if (running) {
      view.Finish();
      return kGameRunning;
    }
    if (player.App().QuitRequested()) {
      view.Finish();
      if (view.DialogsShown() > dialogsBefore) {
        out << "Quit at a dialog.\n";
        return kQuitAtDialog;
      }
      out << "The application quit.\n";
      return kQuit;
    }
    // Comes after the quit check: with a limit of 1 and the answer "quit", a quit requested by the
    // end of that frame ends the run as a quit at a dialog, not as giving up. At a terminal there
    // is no limit, as a person answers.
    if (!options.interactive &&
        view.DialogsShown() >= static_cast<std::size_t>(options.dialogLimit)) {
      view.Finish();
      out << "Giving up after " << options.dialogLimit << " dialogs.\n";
      return kDialogLimit;
    }
  }
}

}  // namespace launcher_app

#include "launcher/launcher_run.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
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

const std::map<std::string, launcher::PackageType> kPackageTypes{
    {"EN", launcher::PackageType::EN},     {"EA", launcher::PackageType::EA},
    {"SEA", launcher::PackageType::SEA},   {"CN", launcher::PackageType::CN},
    {"CNVX", launcher::PackageType::CNVX}, {"CNDB", launcher::PackageType::CNDB}};

// The native SDK answers as on a phone: initialisations call back on the next frame.
void AnswerLikeAPhone(host::SdkHost& host) {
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

// The built-in sample on the device and its embedded server; returns the version address.
std::string PrepareSample(const fs::path& deviceFolder, const fs::path& packageFile,
                          std::unique_ptr<ContentServer>& server) {
  const fs::path site = deviceFolder / "server";
  io::DeleteFolder(site);
  io::CreateFolders(site);
  server = std::make_unique<ContentServer>(site);
  const ContentSet remote = SampleRemote();
  const std::string base = server->Url("/cdn/" + remote.version);
  PublishContent(remote, base, site / "cdn" / remote.version, site / "version.json");
  WritePackage(SamplePackaged(), "", packageFile, SampleMetadata());
  return server->Url("/version.json");
}

}  // namespace

fs::path DefaultDeviceFolder() { return fs::path(SHELL_BUILD_DIR) / "launcher-device"; }

void AddLauncherFlags(CLI::App& app, LauncherOptions& options) {
  app.description(
      "Runs the launcher's start-up on a simulated device: version request, first-run copy, "
      "resource update and entering the game. With no version-service address it runs the "
      "built-in sample against an embedded loopback server.\n"
      "Exit codes: 0 the game runs, 1 setup error (also a debug channel that cannot listen), 2 "
      "quit at a dialog, 3 the application quit, "
      "4 too many dialogs confirmed without a terminal.");
  app.add_option("--version-url", options.versionUrls,
                 "Version-service address (repeatable; tried 0.1 s apart, first answer wins). "
                 "Any static web server can serve the record and the content.");
  app.add_option("--device", options.device,
                 "Device folder (package/ and data/ below it; default " +
                     DefaultDeviceFolder().string() + ")");
  app.add_option("--package", options.package,
                 "Installed package (zip) to use instead of <device>/package/base.apk");
  app.add_option("--package-type", options.packageType, "Package type")
      ->check(CLI::IsMember({"EN", "EA", "SEA", "CN", "CNVX", "CNDB"}))
      ->capture_default_str();
  app.add_flag("--reset", options.reset, "Start from an empty data folder (a fresh install)");
  app.add_option_function<std::string>(
         "--dialog",
         [&options](const std::string& answer) {
           options.dialog = answer == "confirm" ? DialogAnswer::kConfirm : DialogAnswer::kQuit;
         },
         "Answer to every dialog when standard input is no terminal (a terminal is asked)")
      ->check(CLI::IsMember({"confirm", "quit"}))
      ->default_str("quit");
  app.add_option("--dialog-limit", options.dialogLimit,
                 "Dialogs answered without a terminal before giving up (exit code 4)")
      ->check(CLI::PositiveNumber)
      ->capture_default_str();
  app.add_flag("--verbose", options.verbose, "Echo the engine log to standard error");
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
  if (options.reset) io::DeleteFolder(deviceFolder / "data");
  io::Device device = io::Device::Layout(deviceFolder);
  const fs::path packageFile = options.package.empty() ? device.PackagePath() : options.package;
  std::unique_ptr<ContentServer> server;
  std::vector<std::string> versionUrls = options.versionUrls;
  if (versionUrls.empty()) {
    versionUrls.push_back(PrepareSample(deviceFolder, packageFile, server));
    out << "Built-in sample: version service " << versionUrls.front() << '\n';
  }
  if (!io::IsFile(packageFile)) {
    out << "No package at " << packageFile.string() << '\n';
    return kSetupError;
  }
  io::Device::Install(io::Device(packageFile, device.DataFolder()));

  launcher::RuntimeSettings::VersionURL = versionUrls;
  launcher::RuntimeSettings::PackageType = kPackageTypes.at(options.packageType);

  platform::engine::Player player;
  player.Log().SetEcho(options.verbose);
  player.Prefs().Open(io::Device::Current().PreferencesFile());
  std::shared_ptr<host::SdkHost> host = host::SdkHost::Install();
  AnswerLikeAPhone(*host);
  std::shared_ptr<host::DeviceToolsPlugin> tools = host::DeviceToolsPlugin::Install();
  launcher::AddLauncherTexts(player.Resources());

  bool running = false;
  sample_game::Register(out, [&running] { running = true; });
  launcher::GameEntry::SetHook(
      [](launcher::QXBaseMono& monoUtils) { launcher::QXEnterGame::StartGame(monoUtils); });

  TerminalView view(
      out, in,
      {.interactive = options.interactive, .inPlace = options.inPlace, .preset = options.dialog});
  if (options.debugPort && StartDebugChannel(player, options, out) == nullptr) {
    return kSetupError;
  }
  platform::engine::GameObject& root = BuildLoadingScreen(player);
  AddLauncherComponents(root);

  // Real time: one frame about every 16 ms, each given the time that really passed.
  Clock::time_point last = Clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    const Clock::time_point now = Clock::now();
    player.Tick(std::chrono::duration<double>(now - last).count());
    last = now;
    const std::size_t dialogsBefore = view.DialogsShown();
    view.Draw(player);
    if (running) {
      view.Finish();
      return kGameRunning;
    }
    if (player.App().QuitRequested()) {
      view.Finish();
      out << "The application quit.\n";
      return view.DialogsShown() > dialogsBefore ? kQuitAtDialog : kQuit;
    }
    if (!options.interactive &&
        view.DialogsShown() >= static_cast<std::size_t>(options.dialogLimit)) {
      view.Finish();
      out << "Giving up after " << options.dialogLimit << " dialogs.\n";
      return kDialogLimit;
    }
  }
}

}  // namespace launcher_app

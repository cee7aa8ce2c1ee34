/*
 * Derives the store's paths, builds the version query address and empties the bundle folder. The
 * path getters return references into one shared Members object, whose construction on first use
 * reads the host tables, asks the current device for its folders and creates the bundle folder.
 * The device must therefore be in place before the first getter runs, and a later change of device
 * does not alter paths already built.
 */
#include "launcher/main_io_utils.h"

#include <optional>

#include "launcher/launcher_log.h"
#include "launcher/runtime_settings.h"
#include "launcher/update_ver.h"
#include "platform/engine/player.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"
#include "platform/process/process_state.h"
#include "platform/web/address_escape.h"

namespace launcher {

namespace {

launcher::MainHttpCfg LoadHttpCfg() {
  std::optional<std::string> text;
  if (auto* player = platform::engine::Player::CurrentOrNull()) {
    text = player->Resources().LoadText("UrlPath");
  }
  // Reached without a text both when there is no current player and when the player has no such
  // text; either way the tables stay empty and the paths in Members are still built.
  if (!text) {
    LogError("UrlPath missing: the built-in text \"UrlPath\" cannot be loaded");
    return {};
  }
  try {
    return launcher::MainHttpCfg::FromJson(*text);
  } catch (const platform::json::JsonError& error) {
    LogError("UrlPath unreadable: " + LogPrefix(error.what()));
    return {};
  }
}

// Set up in the order the store needs them; the bundle folder exists afterwards.
struct Members {
  launcher::MainHttpCfg httpCfg = LoadHttpCfg();
  // Members are initialised in declaration order, and keepNode, fileList, version and updateRecord
  // are built from bundle, so it must stay above them; the same holds for streamAssets and the two
  // members after it. With the data folder "/d", bundle is "/d/bundle/" and version
  // "/d/bundle/Version".
  std::string bundle = platform::io::Device::Current().DataFolder().string() + "/bundle/";
  std::string gameDll = "SData/" + std::string(MainIoUtils::GameDllName);
  std::string keepNode = bundle + "keepnode";
  std::string fileList = bundle + "FileList";
  std::string version = bundle + "Version";
  std::string updateRecord = bundle + "UpdateRecordMMM";
  std::string streamAssets = platform::io::Device::Current().PackagedAssetsAddress() + "/bundle/";
  std::string streamAssetsAbs = streamAssets;
  std::string versionStream = streamAssets + "Version" + std::string(MainIoUtils::VersionTempStr);

  Members() { platform::io::CreateFolders(bundle); }
};

const Members& TheMembers() {
  static platform::ProcessWide<Members> members;
  return members.Get();
}

}  // namespace

const launcher::MainHttpCfg& MainIoUtils::MainHttpCfg() { return TheMembers().httpCfg; }
const std::string& MainIoUtils::BundlePath() { return TheMembers().bundle; }
const std::string& MainIoUtils::GameDLLBundlePath() { return TheMembers().gameDll; }
const std::string& MainIoUtils::KeepNodeBundlePath() { return TheMembers().keepNode; }
const std::string& MainIoUtils::FileListBundlePath() { return TheMembers().fileList; }
const std::string& MainIoUtils::VersionBundlePath() { return TheMembers().version; }
const std::string& MainIoUtils::UpdateRecordPath() { return TheMembers().updateRecord; }
const std::string& MainIoUtils::StreamAssetsPath() { return TheMembers().streamAssets; }
const std::string& MainIoUtils::StreamAssetsAbsPath() { return TheMembers().streamAssetsAbs; }
const std::string& MainIoUtils::VersionStreamPath() { return TheMembers().versionStream; }

std::string MainIoUtils::GetVersionHttpPath(std::string_view url, std::string_view persisVersion) {
  std::string address(url);
  // A url that already carries a query is extended, any other gets its first one: "x?a=1" becomes
  // "x?a=1&p=..." and "x" becomes "x?p=...".
  address += url.find('?') != std::string_view::npos ? "&" : "?";
  address += "p=" + LowerName(RuntimeSettings::Platform);
  address += "&g=" + platform::web::EscapeComponent(RuntimeSettings::g) +
             "&v=" + platform::web::EscapeComponent(persisVersion);
  return address;
}

std::string MainIoUtils::GetVersionHttpPath(std::string_view url, const UpdateVer& maxVersion) {
  return GetVersionHttpPath(url, maxVersion.MainVersionData.v);
}

// The local version, file list, keepnode and update record paths all lie under the bundle folder,
// so whatever is stored there goes with it.
bool MainIoUtils::DelAllScardRes() {
  LogInfo("MainApp  ClearAllBundle  11 ------");
  return RemoveDic(BundlePath());
}

bool MainIoUtils::RemoveDic(const std::string& dicPath) {
  try {
    if (platform::io::Exists(dicPath)) platform::io::DeleteFolder(dicPath);
    // Also creates a folder that was not there to begin with, so success means an existing folder
    // in both cases.
    if (!platform::io::Exists(dicPath)) platform::io::CreateFolders(dicPath);
    return true;
  } catch (const std::exception& error) {
    // The failure may come after the deletion, so false does not mean that the old content is
    // still there.
    LogError(std::string("RemoveDic failed: ") + error.what());
    return false;
  }
}

// Unlike RemoveDic, this catches nothing: an exception from the file operations reaches the
// caller.
void MainIoUtils::PreparePath(const std::string& path) {
  if (!platform::io::Exists(path)) platform::io::CreateFolders(path);
}

}  // namespace launcher

#pragma once
// MainIoUtils: the fixed places of the launcher's local resource store and packaged
// resources, the version query address, and the wipe of the bundle folder.
//
//   std::string version = MainIoUtils::VersionBundlePath();     // <data>/bundle/Version
//   std::string query = MainIoUtils::GetVersionHttpPath(url, "1.0.0");
//   if (!MainIoUtils::DelAllScardRes()) { ...dialog 1005... }
//
// The paths are set on first use from the current device (platform::io::Device) and the
// bundle folder is created then; a process reset forgets them. Main thread only.

#include <string>
#include <string_view>

#include "launcher/main_http_cfg.h"

namespace launcher {

class UpdateVer;

class MainIoUtils {
 public:
  MainIoUtils() = delete;

  static constexpr std::string_view VersionTempStr = "Temp";
  static constexpr std::string_view GameDllName = "logo_36_ct.bytes";
  static constexpr std::string_view SizePath = "Size";
  static constexpr std::string_view HttpFileListName = "FileList";

  static const launcher::MainHttpCfg& MainHttpCfg();
  // The data folder + "/bundle/" (ends with "/").
  static const std::string& BundlePath();
  static const std::string& GameDLLBundlePath();  // "SData/" + GameDllName
  static const std::string& KeepNodeBundlePath();
  static const std::string& FileListBundlePath();
  static const std::string& VersionBundlePath();
  static const std::string& UpdateRecordPath();
  // The packaged-assets address + "/bundle/".
  static const std::string& StreamAssetsPath();
  static const std::string& StreamAssetsAbsPath();
  static const std::string& VersionStreamPath();  // StreamAssetsPath + "Version" + "Temp"

  // url + ("&" or "?") + "p=<platform>&g=<g>&v=<version>", with g and the version
  // percent-encoded (a.b.c versions and plain codes come out unchanged).
  static std::string GetVersionHttpPath(std::string_view url, std::string_view persisVersion);
  static std::string GetVersionHttpPath(std::string_view url, const UpdateVer& maxVersion);

  // Logs "MainApp  ClearAllBundle  11 ------", then RemoveDic on the bundle folder.
  static bool DelAllScardRes();
  // Deletes the folder with everything in it (links inside are removed, not followed) and
  // creates it again; false when any file operation fails.
  static bool RemoveDic(const std::string& dicPath);
  static void PreparePath(const std::string& path);
  static const std::string& GetBundlePath() { return BundlePath(); }
};

}  // namespace launcher

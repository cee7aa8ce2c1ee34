#pragma once
// TarnPluginTools: the bridge to the device-tools Java plug-in (free disk space, memory,
// clipboard, notch, share, restart, packaged assets, network, battery, CPU, safe area, time
// since boot), plus two local operations: the MD5 text the resource checks compare, and a file
// copy.
//
//   std::int64_t freeMb = TarnPluginTools::FreeDiskSize();     // whole MB of the store's disk
//   std::string md5 = TarnPluginTools::MD5("abc");              // 32 lower-case hex digits
//
// The plug-in object and the engine's current activity are obtained once, at the first plug-in
// call, and kept (a process reset forgets them). Plug-in calls are not guarded: a failure on
// the Java side (platform::java::JavaException) reaches the caller. Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/java_object.h"

namespace launcher {

class TarnPluginTools {
 public:
  TarnPluginTools() = delete;

  static constexpr std::string_view PluginClass = "com.tavrin.plugin.tools.TarnPluginTools";

  // The plug-in object and the activity, made on first use. Without the plug-in class (a
  // desktop without the simulated native side) the first call fails with JavaException.
  static platform::java::JavaObject& TQAndroidObject();
  static std::shared_ptr<platform::java::JavaObject> currentActivity();

  static void ShowDialog(const std::string& title, const std::string& message);
  static std::int64_t FreeDiskSize();
  static std::int64_t MemoryUsage();
  static std::int64_t MemoryAvailable();
  static void CopyToClipboard(const std::string& text);
  static std::optional<std::string> PasteFromClipboard();
  static bool IsNotchScreen();
  // Sends {"text":...,"url":...} (JSON-escaped, other characters as they are), the image bytes
  // and their count (0 without an image).
  static void SystemShare(const std::optional<std::string>& text,
                          const std::optional<std::string>& url,
                          const std::optional<std::vector<std::uint8_t>>& image);
  static void Restart();
  static bool AssetFileExist(const std::string& srcPath);
  // Not sent when either path is empty.
  static void CopyAssetsFile(const std::string& srcFile, const std::string& destFile);
  static std::int32_t GetNetState();
  // 100 for a missing or empty answer; otherwise the answer without its last character (the
  // percent sign) as a number; std::invalid_argument when that is not a number.
  static float GetBatteryLevel();
  static bool CheckAppExist(const std::string& packageName);
  // The answer with one leading blank dropped.
  static std::optional<std::string> GetCPUInfo();
  static std::int32_t GetOffsetSafeArea();
  static std::int64_t GetElapsedRealtime();

  // The MD5 text of a UTF-8 text. Well-formed UTF-8 is hashed as it is; anything a UTF-16 text
  // cannot hold (stray bytes, lone surrogates kept in their 3-byte form) becomes U+FFFD, and a
  // surrogate pair kept as two 3-byte forms becomes its code point.
  static std::string MD5(std::string_view str);
  // The MD5 text of a UTF-16 text: a lone surrogate becomes U+FFFD.
  static std::string MD5(std::u16string_view str);
  // Creates the destination folder (an error there reaches the caller), then copies, replacing
  // an existing file; a failed copy writes an engine warning and gives false.
  static bool CopyFile(const std::string& srcPath, const std::string& destFile);
  static std::string GetPhoneIdentifier(bool readImei);
  static void TryHideStatusBar(bool hidden);
  static bool StatusBarHidden(bool hidden);
  static std::int32_t GetIOSDeviceGeneration() { return 0; }
};

}  // namespace launcher

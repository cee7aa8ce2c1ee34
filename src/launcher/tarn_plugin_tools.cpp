#include "launcher/tarn_plugin_tools.h"

#include <filesystem>
#include <stdexcept>
#include <utility>

#include "launcher/file_check_rule.h"
#include "launcher/file_read.h"
#include "launcher/launcher_log.h"
#include "launcher/text_pieces.h"
#include "platform/digest/md5_text.h"
#include "platform/engine/application.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"
#include "platform/json/value.h"
#include "platform/process/process_state.h"

namespace launcher {

namespace {

using platform::java::Arg;

struct PluginObjects {
  std::shared_ptr<platform::java::JavaObject> plugin;
  std::shared_ptr<platform::java::JavaObject> activity;

  PluginObjects() {
    auto& registry = platform::java::ClassRegistry::Instance();
    plugin = registry.NewObject(TarnPluginTools::PluginClass);
    activity = registry.GetStaticField(platform::engine::Application::kPlayerJavaClass,
                                       platform::engine::Application::kCurrentActivityField);
  }
};

PluginObjects& Objects() {
  static platform::ProcessWide<PluginObjects> objects;
  return objects.Get();
}

platform::java::JavaObject& Plugin() { return *Objects().plugin; }
Arg Activity() { return Arg(Objects().activity); }

// The UTF-16 text a UTF-8 string stands for, read leniently: invalid bytes become U+FFFD,
// 3-byte surrogate forms become their code units (so pairs pair up again, and the file check
// rule's transcoder turns a lone one into U+FFFD).
std::u16string ToUtf16(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  std::size_t i = 0;
  const auto cont = [&](std::size_t at) {
    return at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80;
  };
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    char32_t code = 0xFFFD;
    std::size_t length = 1;
    if (b0 < 0x80) {
      code = b0;
    } else if (b0 >= 0xC2 && b0 < 0xE0 && cont(i + 1)) {
      code = (char32_t{b0} & 0x1F) << 6 | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      length = 2;
    } else if (b0 >= 0xE0 && b0 < 0xF0 && cont(i + 1) && cont(i + 2)) {
      const char32_t c = (char32_t{b0} & 0x0F) << 12 |
                         (char32_t{static_cast<unsigned char>(text[i + 1])} & 0x3F) << 6 |
                         (static_cast<unsigned char>(text[i + 2]) & 0x3F);
      if (c >= 0x800) {
        code = c;
        length = 3;
      }
    } else if (b0 >= 0xF0 && b0 < 0xF5 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
      const char32_t c = (char32_t{b0} & 0x07) << 18 |
                         (char32_t{static_cast<unsigned char>(text[i + 1])} & 0x3F) << 12 |
                         (char32_t{static_cast<unsigned char>(text[i + 2])} & 0x3F) << 6 |
                         (static_cast<unsigned char>(text[i + 3]) & 0x3F);
      if (c >= 0x10000 && c <= 0x10FFFF) {
        code = c;
        length = 4;
      }
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return units;
}

}  // namespace

platform::java::JavaObject& TarnPluginTools::TQAndroidObject() { return Plugin(); }

std::shared_ptr<platform::java::JavaObject> TarnPluginTools::currentActivity() {
  return Objects().activity;
}

void TarnPluginTools::ShowDialog(const std::string& title, const std::string& message) {
  Plugin().CallVoid("showMessageBox", {Activity(), title, message});
}

std::int64_t TarnPluginTools::FreeDiskSize() { return Plugin().CallLong("getFreeDiskSpace", {}); }

std::int64_t TarnPluginTools::MemoryUsage() {
  return Plugin().CallLong("getMemorySize", {Activity()});
}

std::int64_t TarnPluginTools::MemoryAvailable() {
  return Plugin().CallLong("getMemoryAvailable", {Activity()});
}

void TarnPluginTools::CopyToClipboard(const std::string& text) {
  // The plug-in tells whether the copy worked; nothing here has a use for it.
  static_cast<void>(Plugin().CallBool("copyToClipboard", {Activity(), text}));
}

std::optional<std::string> TarnPluginTools::PasteFromClipboard() {
  return Plugin().CallText("pasteFromClipboard", {Activity()});
}

bool TarnPluginTools::IsNotchScreen() {
  return Plugin().CallBool("hasNotchInScreen", {Activity()});
}

void TarnPluginTools::SystemShare(const std::optional<std::string>& text,
                                  const std::optional<std::string>& url,
                                  const std::optional<std::vector<std::uint8_t>>& image) {
  platform::json::Map fields;
  fields.Set("text", platform::json::Value(text.value_or("")));
  fields.Set("url", platform::json::Value(url.value_or("")));
  const std::string content =
      platform::json::WriteCompact(platform::json::Value(std::move(fields)));
  // A null byte array has no Java form in the interop; an empty array stands for it, with the
  // length 0 telling the plug-in there is no image.
  const std::vector<std::uint8_t> bytes = image.value_or(std::vector<std::uint8_t>{});
  const auto length = static_cast<std::int32_t>(bytes.size());
  Plugin().CallVoid("shareBySystem", {Activity(), content, bytes, length});
}

void TarnPluginTools::Restart() { Plugin().CallVoid("restartApp", {Activity()}); }

bool TarnPluginTools::AssetFileExist(const std::string& srcPath) {
  return Plugin().CallBool("checkAssetsFileExist", {Activity(), srcPath});
}

void TarnPluginTools::CopyAssetsFile(const std::string& srcFile, const std::string& destFile) {
  if (srcFile.empty() || destFile.empty()) return;
  Plugin().CallVoid("copyAssetsFile", {Activity(), srcFile, destFile});
}

std::int32_t TarnPluginTools::GetNetState() {
  return Plugin().CallInt("getNetState", {Activity()});
}

float TarnPluginTools::GetBatteryLevel() {
  const std::optional<std::string> level = Plugin().CallText("getBatteryLevel", {});
  if (!level || level->empty()) return 100;
  const std::string number = level->substr(0, level->size() - 1);
  std::size_t used = 0;
  float value = 0;
  try {
    value = std::stof(number, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (number.empty() || used != number.size()) {
    throw std::invalid_argument("GetBatteryLevel: \"" + *level + "\" is not a battery level");
  }
  return value;
}

bool TarnPluginTools::CheckAppExist(const std::string& packageName) {
  return Plugin().CallBool("appIsInstall", {Activity(), packageName});
}

std::optional<std::string> TarnPluginTools::GetCPUInfo() {
  std::optional<std::string> info = Plugin().CallText("getCpuInfo", {});
  if (info && !info->empty() && info->front() == ' ') info->erase(0, 1);
  return info;
}

std::int32_t TarnPluginTools::GetOffsetSafeArea() {
  return Plugin().CallInt("getOffsetSafeArea", {Activity()});
}

std::int64_t TarnPluginTools::GetElapsedRealtime() {
  return Plugin().CallLong("getElapsedRealtime", {});
}

std::string TarnPluginTools::MD5(std::string_view str) {
  // Well-formed UTF-8 comes back from its UTF-16 form unchanged; anything else comes back
  // repaired, as the game's own strings would be.
  return MD5(std::u16string_view(ToUtf16(str)));
}

std::string TarnPluginTools::MD5(std::u16string_view str) {
  // In memory a UTF-16 text on this little-endian machine is its UTF-16LE bytes.
  return FileCheckMd5(reinterpret_cast<const std::uint8_t*>(str.data()), str.size() * 2);
}

bool TarnPluginTools::CopyFile(const std::string& srcPath, const std::string& destFile) {
  const std::filesystem::path folder = std::filesystem::path(destFile).parent_path();
  if (!folder.empty() && !platform::io::IsDirectory(folder)) platform::io::CreateFolders(folder);
  try {
    platform::io::CopyFile(srcPath, destFile);
    return true;
  } catch (const std::exception& error) {
    LogWarning(error.what());
    return false;
  }
}

std::string TarnPluginTools::GetPhoneIdentifier(bool readImei) {
  static_cast<void>(readImei);
  // The engine's identifier of this installation: on this desktop stand-in, derived from the
  // machine's identifier (hashed, so the raw one never leaves the machine through the game).
  // A machine without the file has no identifier to give, which is no error.
  const std::filesystem::path file = "/etc/machine-id";
  if (!platform::io::IsFile(file)) return "";
  const std::optional<std::string> text = ReadFileLogged("GetPhoneIdentifier", file);
  const std::string machine(Trim(text.value_or("")));
  return machine.empty() ? "" : platform::digest::Md5Text::Of("device:" + machine);
}

void TarnPluginTools::TryHideStatusBar(bool hidden) {
  static_cast<void>(hidden);
  Objects();
}

bool TarnPluginTools::StatusBarHidden(bool hidden) {
  TryHideStatusBar(hidden);
  return IsNotchScreen();
}

}  // namespace launcher

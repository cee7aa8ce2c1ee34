/*
 * Turns a white-list reply into a stored flag, picks the package file to read resources from, and
 * passes launch events to the SDK. LoadData and IsHotUser meet only in the player's preferences,
 * under IsQAKey, so IsHotUser does not look at respond and both need a current player.
 */
#include "launcher/main_utils.h"

#include <fmt/core.h>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "launcher/launcher_log.h"
#include "launcher/runtime_settings.h"
#include "launcher/tarn_plugin_tools.h"
#include "platform/engine/player.h"
#include "platform/io/device.h"
#include "platform/io/file_ops.h"
#include "platform/json/strict_json.h"
#include "platform/process/process_state.h"
#include "sdk/core/velmo_event_report.h"

namespace launcher {

void MainHotList::LoadData(const std::string& data, const std::string& account) {
  auto& prefs = platform::engine::Player::Current().Prefs();
  // Cleared before parsing, so each early return below leaves the flag at 0 and IsHotUser answers
  // false.
  prefs.SetInt(std::string(IsQAKey), 0);
  try {
    respond = platform::json::FromValue<MainHotListRespond>(platform::json::ParseStrict(data));
  } catch (const platform::json::JsonError& error) {
    // A throw happens before the assignment, so respond would otherwise still hold the reply of an
    // earlier call.
    respond.reset();
    LogError(
        fmt::format("load hot list 22 error {} data {}", LogPrefix(error.what()), LogPrefix(data)));
    return;
  }
  // The field defaults to -1, so a reply without a code counts as failed too.
  if (respond->code != 0) {
    LogError(fmt::format("load hot 11 list failed {} data {}", respond->code, LogPrefix(data)));
    respond.reset();
    return;
  }
  if (!respond->data) {
    respond.reset();
    LogError(
        fmt::format("load hot list 22 error {} data {}", "the reply has no data", LogPrefix(data)));
    return;
  }
  const auto& names = respond->data->nameList;
  // The account must equal a listed name exactly, including case; an empty list gives 0.
  const bool listed = std::find(names.begin(), names.end(), account) != names.end();
  prefs.SetInt(std::string(IsQAKey), listed ? 1 : 0);
  prefs.Save();
}

bool MainHotList::IsHotUser() {
  return platform::engine::Player::Current().Prefs().GetInt(IsQAKey, 0) > 0;
}

std::string MainUtils::StreamAssetsPath() {
  return platform::io::Device::Current().PackagedAssetsAddress();
}

std::string MainUtils::StreamAssetsAbsPath() { return StreamAssetsPath(); }

MainHotList& MainUtils::TheMainHotList() {
  static platform::ProcessWide<MainHotList> list;
  return list.Get();
}

std::string MainUtils::GetAppDataPath() {
  std::string path = platform::io::Device::Current().PackagePath().string();
  LogInfo(" MainUpdate ==== appDataPath 11 = " + LogPrefix(path));
  const std::string folder = std::filesystem::path(path).parent_path().string();
  // There is no break, so a later name wins: with "/split_base_assets.apk" and "/tarnAssets.apk"
  // both present, the result is the second. The folder is fixed before the loop, so changing path
  // does not move the search.
  for (const char* name : {"/split_base_assets.apk", "/tarnAssets.apk", "/split_tarnAssets.apk"}) {
    const std::string candidate = folder + name;
    if (platform::io::IsFile(candidate)) path = candidate;
  }
  LogInfo(" MainUpdate ==== appDataPath 22 = " + LogPrefix(path));
  return path;
}

std::int64_t MainUtils::FreeDiskSize() { return TarnPluginTools::FreeDiskSize(); }

void MainUtils::VLMReportEvent(std::string_view eventName,
                               const std::optional<platform::json::Map>& parameters) {
  if (!RuntimeSettings::UseSDK) return;
  // Every funnel report sits in front of real work, which must not wait on a report.
  LoggingNativeFailure("VLMReportEvent " + std::string(eventName), [&] {
    // LoggingNativeFailure calls the lambda before it returns, so the arguments captured by
    // reference are still alive here.
    sdk::core::VelmoEventReport::VLMReportEvent(std::string(eventName),
                                                parameters.value_or(platform::json::Map{}));
  });
}

void MainUtils::LogEvent(std::string_view eventName, const platform::json::Map& parameters) {
  // The casts only mark the parameters as used; calling this has no effect.
  static_cast<void>(eventName);
  static_cast<void>(parameters);
}

}  // namespace launcher

#pragma once
// MainUtils: the application package the packaged resources are read from, the free disk
// space, and the launch-funnel events.
//
//   MainUtils::VLMReportEvent(FunnelEvent::UpdateStep1);        // "1010160", empty map
//   std::int64_t freeMb = MainUtils::FreeDiskSize();
//   std::string package = MainUtils::GetAppDataPath();          // base or split package
//
// MainHotList reads the tester white-list reply; nothing in the launcher calls it, and the
// game code must not gate anything that matters on it (the flag sits in the preference store,
// which anyone with the device can change).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/json/record.h"
#include "platform/json/value.h"

namespace launcher {

// The launch-funnel event names, reported with an empty parameter map.
struct FunnelEvent {
  static constexpr std::string_view Created = "1010101";            // entry component created
  static constexpr std::string_view FirstInstall = "1010110";       // first launch after install
  static constexpr std::string_view SdkStart = "1010120";           // SDK start begins
  static constexpr std::string_view SdkInitialised = "1010130";     // SDK init callback arrived
  static constexpr std::string_view SdkInitialisedAck = "1010140";  // right after 1010130
  static constexpr std::string_view FurtherSdks = "1010150";        // further-SDK start finished
  static constexpr std::string_view UpdateStep1 = "1010160";        // update step 1 begins
  static constexpr std::string_view CopyPackaged = "1010170";       // packaged resources copied
  static constexpr std::string_view RemoteVersion = "1010180";      // remote version request sent
  static constexpr std::string_view StoreUpdate = "1010190";        // forced store update
  static constexpr std::string_view ResourceUpdate = "1010200";     // resource update
  static constexpr std::string_view EnterGame = "1010210";          // the game is entered
};

struct MainHotListData {
  std::vector<std::string> nameList;

  static constexpr auto Fields() {
    return std::tuple{platform::json::Field("nameList", &MainHotListData::nameList)};
  }
};

struct MainHotListRespond {
  std::int32_t code = -1;
  std::string msg;
  std::string payload;
  std::optional<MainHotListData> data;

  static constexpr auto Fields() {
    using platform::json::Field;
    using R = MainHotListRespond;
    return std::tuple{Field("code", &R::code), Field("msg", &R::msg), Field("payload", &R::payload),
                      Field("data", &R::data)};
  }
};

class MainHotList {
 public:
  static constexpr std::string_view IsQAKey = "IsQAAccount";

  // The last good reply (none after a failed one).
  std::optional<MainHotListRespond> respond;

  void LoadData(const std::string& data, const std::string& account);
  static bool IsHotUser();
};

class MainUtils {
 public:
  MainUtils() = delete;

  // The packaged-assets address without suffix.
  static std::string StreamAssetsPath();
  static std::string StreamAssetsAbsPath();
  static MainHotList& TheMainHotList();

  // The base package, or the last of the split packages beside it that exists, in the order
  // "/split_base_assets.apk", "/tarnAssets.apk", "/split_tarnAssets.apk".
  static std::string GetAppDataPath();
  // Free space of the store's disk in whole MB, as the device-tools plug-in reports it.
  static std::int64_t FreeDiskSize();
  // Sent to event reporting when UseSDK is on, with an empty map when none is given; dropped
  // otherwise. Never fails toward the caller: a native side that cannot take the report
  // writes one error line ("VLMReportEvent <name> <reason>") and the caller goes on.
  static void VLMReportEvent(std::string_view eventName,
                             const std::optional<platform::json::Map>& parameters = std::nullopt);
  static void LogEvent(std::string_view eventName, const platform::json::Map& parameters);
};

}  // namespace launcher

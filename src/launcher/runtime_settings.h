#pragma once
// RuntimeSettings: the launcher's process-wide configuration and run state.
//
// Compiled-in defaults, changed while the launcher starts: the version records of the update
// chain, the switches for SDK use, updating and hot-code loading, the version-service
// addresses, and the player's country and server zone, which alone outlive the process (in
// the preference store). The game code reads the results once it runs.
//
//   RuntimeSettings::SyncCountry(answer.MainVersionData.country);   // country, then zone
//   if (RuntimeSettings::CNChannel()) { ...Chinese button captions... }
//
// Main thread only. A process reset (platform::ProcessState) puts every member back to its
// default.

#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "launcher/update_ver.h"
#include "launcher/versions.h"
#include "platform/json/record.h"

namespace launcher {

enum class PackageType : std::int32_t { EN = 1, EA = 2, SEA = 3, CN = 4, CNVX = 5, CNDB = 6 };
enum class PackageChannel : std::int32_t { Normal = 1, HuaWei = 2 };
enum class RuntimePlatformType : std::int32_t {
  Current = 0,
  Win = 1,
  OSX = 2,
  Android = 3,
  iOS = 4,
  WP = 5
};

// The platform's name as the version service expects it ("android", "ios", ...).
std::string LowerName(RuntimePlatformType platform);

// One row of the built-in text "Country".
struct CountryData {
  std::int32_t id = 0;    // not read
  std::int32_t prop = 0;  // priority: the higher wins
  std::int32_t zone = 0;
  std::string country;
  std::string country2;
  std::string lang;  // comma-separated language codes
  std::string pack;  // the game code the row belongs to

  static constexpr auto Fields() {
    using platform::json::Field;
    using R = CountryData;
    return std::tuple{
        Field("id", &R::id),           Field("prop", &R::prop),         Field("zone", &R::zone),
        Field("country", &R::country), Field("country2", &R::country2), Field("lang", &R::lang),
        Field("pack", &R::pack)};
  }
  bool operator==(const CountryData&) const = default;
};

// The three version-service addresses, asked in this order.
std::vector<std::string> DefaultVersionUrlList();

// The members of RuntimeSettings with their compiled-in defaults, written here alone.
struct RuntimeSettingsValues {
  bool Update = false;
  bool ISCMPEnabled = false;
  Versions Version = Versions::FromString("0.0.3");
  std::string baseVersion = "0.0.1";
  std::string country;
  std::string review;
  std::string countryKey = "country";
  std::string ZoneKey = "ZoneKey";
  RuntimePlatformType Platform = RuntimePlatformType::Android;
  bool IsAudit = false;
  std::string PingJiaAndroidKey = "com.android.vending";
  launcher::PackageType PackageType = launcher::PackageType::EN;
  std::int32_t ServerZoneID = -1;
  std::string g = "vq";
  std::string PingJiaIOSKey = "1000000001";
  std::string appUrl = "com.android.vending";
  PackageChannel Channel = PackageChannel::Normal;
  bool Release = true;
  std::vector<std::string> VersionURL = DefaultVersionUrlList();
  // Shared: the update steps hand the same record on (the packaged record is NativeResVersion
  // and the step's own record at once).
  std::shared_ptr<UpdateVer> RomateResVersion = std::make_shared<UpdateVer>();
  std::shared_ptr<UpdateVer> NativeResVersion = std::make_shared<UpdateVer>();
  std::shared_ptr<UpdateVer> CurResVersion = std::make_shared<UpdateVer>();
  bool UseSDK = true;
  bool ApplyUpdate = true;
  bool HotCodeEnable = true;
};

class RuntimeSettings {
 public:
  RuntimeSettings() = delete;

  static std::vector<std::string> DefaultVersionUrls() { return DefaultVersionUrlList(); }

 private:
  static inline RuntimeSettingsValues values_;

 public:
  // Every member is a name for one field of values_, so RestoreDefaults makes a new set.
  static inline bool& Update = values_.Update;
  static inline bool& ISCMPEnabled = values_.ISCMPEnabled;
  static inline Versions& Version = values_.Version;
  static inline std::string& baseVersion = values_.baseVersion;
  static inline std::string& country = values_.country;
  static inline std::string& review = values_.review;
  static inline std::string& countryKey = values_.countryKey;
  static inline std::string& ZoneKey = values_.ZoneKey;
  static inline RuntimePlatformType& Platform = values_.Platform;
  static inline bool& IsAudit = values_.IsAudit;
  static inline std::string& PingJiaAndroidKey = values_.PingJiaAndroidKey;
  static inline launcher::PackageType& PackageType = values_.PackageType;
  static inline std::int32_t& ServerZoneID = values_.ServerZoneID;
  static inline std::string& g = values_.g;
  static inline std::string& PingJiaIOSKey = values_.PingJiaIOSKey;
  static inline std::string& appUrl = values_.appUrl;
  static inline PackageChannel& Channel = values_.Channel;
  static inline bool& Release = values_.Release;
  static inline std::vector<std::string>& VersionURL = values_.VersionURL;
  static inline std::shared_ptr<UpdateVer>& RomateResVersion = values_.RomateResVersion;
  static inline std::shared_ptr<UpdateVer>& NativeResVersion = values_.NativeResVersion;
  static inline std::shared_ptr<UpdateVer>& CurResVersion = values_.CurResVersion;
  static inline bool& UseSDK = values_.UseSDK;
  static inline bool& ApplyUpdate = values_.ApplyUpdate;
  static inline bool& HotCodeEnable = values_.HotCodeEnable;

  // The stored country wins; with none stored the remote code is stored (even when empty).
  // Then CalcZoneID.
  static void SyncCountry(const std::string& remoteCountryCode);
  static void SetCountry(const std::string& localCountry);
  // Chooses ServerZoneID from the stored zone, or the "Country" table by country, device
  // language or priority, and stores it.
  static void CalcZoneID();
  // CN, CNVX or CNDB (the dialog button captions); texts test PackageType == CN alone.
  static bool CNChannel();
  // The remote version load with the review rule: fills RomateResVersion, takes its country
  // (not stored) and turns review mode on when its review text holds the valid version's v.
  static void LoadRemoteVersion(const std::string& verData, const UpdateVer& AppValidVersion);
  static std::shared_ptr<UpdateVer> GeNativeVerition() { return NativeResVersion; }
  static std::shared_ptr<UpdateVer> GeCurVerition() { return CurResVersion; }

  // The rows of the built-in "Country" text in table order. A missing or unreadable text
  // writes an engine error line and gives no rows.
  static std::vector<CountryData> LoadCountryTable();

  // Every member back to its compiled-in default (also run by a process reset).
  static void RestoreDefaults();
};

}  // namespace launcher
